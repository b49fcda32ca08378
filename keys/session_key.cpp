#include "keys/session_key.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <iterator>

namespace vorlan {

std::optional<std::string> ReadSecretFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the secret file " + path;
    return std::nullopt;
  }
  std::string secret((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!secret.empty() && secret.back() == '\n') secret.pop_back();
  if (secret.empty()) {
    if (error) *error = "the secret file " + path + " is empty";
    return std::nullopt;
  }
  return secret;
}

std::string SessionKeyFor(std::string_view secret, std::string_view account) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(account.data()), account.size(), mac, &len);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    hex += kHex[mac[i] >> 4];
    hex += kHex[mac[i] & 0x0F];
  }
  OPENSSL_cleanse(mac, sizeof mac);
  return hex;
}

bool VerifySessionKey(std::string_view secret, std::string_view account, std::string_view key) {
  const std::string expected = SessionKeyFor(secret, account);
  // The length of a key is no secret; only the content is compared in
  // constant time.
  if (key.size() != expected.size()) return false;
  return CRYPTO_memcmp(expected.data(), key.data(), expected.size()) == 0;
}

}  // namespace vorlan
