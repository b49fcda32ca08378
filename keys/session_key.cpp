/*
 * Reads the server secret from a file only its owner may read or write, mints session keys, and
 * checks them. MintSessionKey builds the head "v1.<issued>.<nonce>" and appends the HMAC-SHA256
 * hex of the account, a newline and that head. OpenSessionKey splits a key at its first three
 * dots, checks each field's shape, recomputes the MAC over the same MacInput and compares it in
 * constant time. Age is judged apart, by KeyAgeAcceptable.
 */
#include "keys/session_key.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace vorlan {
namespace {

// Every minted key begins with this tag, and OpenSessionKey refuses any other first field.
constexpr std::string_view kVersion = "v1";
// 16 bytes become 32 hex digits, the exact nonce length OpenSessionKey demands.
constexpr std::size_t kNonceBytes = 16;
constexpr char kHex[] = "0123456789abcdef";

// High nibble first, lowercase: the byte 0xA7 becomes "a7", so n bytes give 2n characters.
std::string Hex(const unsigned char* data, std::size_t n) {
  std::string hex;
  hex.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    hex += kHex[data[i] >> 4];
    hex += kHex[data[i] & 0x0F];
  }
  return hex;
}

// Uppercase is refused, so "AB" fails even though it is hex; only Hex's own output passes.
bool IsLowerHex(std::string_view s, std::size_t length) {
  if (s.size() != length) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// What the MAC covers: the account, then the key up to its MAC.
std::string MacInput(std::string_view account, std::string_view keyHead) {
  std::string in;
  in.reserve(account.size() + 1 + keyHead.size());
  in.append(account);
  in += '\n';
  in.append(keyHead);
  return in;
}

std::string HowToMake(const std::string& path) {
  return "; make one with: head -c 32 /dev/urandom > " + path + "; chmod 600 " + path;
}

}  // namespace

std::optional<std::string> ReadSecretFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Checks are made with fstat on this same descriptor, so the file that is checked is the file
  // that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot read the secret file " + path + HowToMake(path));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("the secret file " + path + " is not a regular file" + HowToMake(path));
  }
  // Any group or other permission bit refuses the file: 0600 and 0400 pass, 0640 and 0604 do not.
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::close(fd);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return fail("the secret file " + path + " is open to other users (mode " + mode + "): chmod 600 " + path);
  }
  std::string secret;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
    secret.append(buf, static_cast<std::size_t>(n));
    // Reading stops once more than 1 MiB has been gathered, so at most one more 4096-byte buffer
    // is taken beyond that.
    if (secret.size() > (1u << 20)) break;  // a secret, not a data file
  }
  ::close(fd);
  // Only one trailing newline is removed, so a file ending in two keeps one.
  if (!secret.empty() && secret.back() == '\n') secret.pop_back();
  if (secret.size() < kMinSecretBytes) {
    OPENSSL_cleanse(secret.data(), secret.size());
    return fail("the secret file " + path + " holds " + std::to_string(secret.size()) + " bytes, fewer than " +
                std::to_string(kMinSecretBytes) + HowToMake(path));
  }
  return secret;
}

std::string HmacSha256Hex(std::string_view secret, std::string_view message) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // For SHA-256 `len` comes back as 32, so the hex is 64 characters, the MAC length OpenSessionKey
  // requires.
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &len);
  std::string hex = Hex(mac, len);
  OPENSSL_cleanse(mac, sizeof mac);
  return hex;
}

std::string MintSessionKey(std::string_view secret, std::string_view account, int64_t issuedAt) {
  unsigned char nonce[kNonceBytes];
  // A failed random source throws rather than minting a key with an unfilled nonce.
  if (RAND_bytes(nonce, sizeof nonce) != 1) throw std::runtime_error("the system's random source failed");
  std::string head = std::string(kVersion) + "." + std::to_string(issuedAt) + "." + Hex(nonce, sizeof nonce);
  // The MAC covers exactly the text before the last dot, which is what OpenSessionKey passes as
  // key.substr(0, d3).
  return head + "." + HmacSha256Hex(secret, MacInput(account, head));
}

std::string MintSessionKey(std::string_view secret, std::string_view account) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return MintSessionKey(secret, account, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::optional<SessionKeyFields> OpenSessionKey(std::string_view secret, std::string_view account,
                                               std::string_view key) {
  // v1.<issued>.<nonce>.<mac>
  const std::size_t d1 = key.find('.');
  if (d1 == std::string_view::npos || key.substr(0, d1) != kVersion) return std::nullopt;
  const std::size_t d2 = key.find('.', d1 + 1);
  if (d2 == std::string_view::npos) return std::nullopt;
  const std::size_t d3 = key.find('.', d2 + 1);
  if (d3 == std::string_view::npos) return std::nullopt;
  const std::string_view issued = key.substr(d1 + 1, d2 - d1 - 1);
  const std::string_view nonce = key.substr(d2 + 1, d3 - d2 - 1);
  const std::string_view mac = key.substr(d3 + 1);
  SessionKeyFields fields;
  // A leading zero is refused, so each time has one spelling: "042" fails, "0" passes; 12 digits
  // fit easily in int64_t.
  if (issued.empty() || issued.size() > 12 || (issued[0] == '0' && issued.size() > 1)) return std::nullopt;
  auto [end, ec] = std::from_chars(issued.data(), issued.data() + issued.size(), fields.issuedAt);
  if (ec != std::errc() || end != issued.data() + issued.size() || fields.issuedAt < 0) return std::nullopt;
  // Shapes are checked before any HMAC is computed, and they fix `mac` at 64 characters, the same
  // size as `expected`.
  if (!IsLowerHex(nonce, 2 * kNonceBytes) || !IsLowerHex(mac, 64)) return std::nullopt;
  const std::string expected = HmacSha256Hex(secret, MacInput(account, key.substr(0, d3)));
  if (CRYPTO_memcmp(expected.data(), mac.data(), expected.size()) != 0) return std::nullopt;
  fields.nonce = std::string(nonce);
  return fields;
}

bool KeyAgeAcceptable(int64_t issuedAt, int64_t now, int64_t lifetimeSeconds) {
  // With now 1000, lifetime 600 and skew 30: issuedAt 1030 passes and 1031 fails; issuedAt 400
  // passes and 399 fails.
  return issuedAt <= now + kKeyClockSkewSeconds && now - issuedAt <= lifetimeSeconds;
}

}  // namespace vorlan
