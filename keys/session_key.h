// Session keys, shared by the server and the lobby stand-in: the lobby gives a player the lowercase hex HMAC-SHA256 of the
// account name under the server's secret; the server recomputes and compares
// it in constant time. The secret lives in a file, never in the code, and is
// never logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlan {

// The secret file's bytes without one trailing newline; nullopt when the file
// cannot be read or is empty, with the reason in `error` when given.
std::optional<std::string> ReadSecretFile(const std::string& path, std::string* error = nullptr);

// Lowercase hex HMAC-SHA256 of `account` under `secret` (64 characters).
std::string SessionKeyFor(std::string_view secret, std::string_view account);

// True when `key` is the account's session key; the comparison takes the same
// time wherever the first difference lies.
bool VerifySessionKey(std::string_view secret, std::string_view account, std::string_view key);

}  // namespace vorlan
