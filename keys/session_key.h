// Session keys, shared by the server, the lobby stand-in and any other lobby
// (docs/keys.md has the format): a key names the time it was issued and a
// random nonce, under an HMAC-SHA256 of the account name with the server's
// secret. The server refuses a key past its lifetime and a key that has
// already opened a session. The secret lives in a file only its owner can
// read, never in the code, and is never logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan {

// Shortest secret accepted, in bytes.
inline constexpr std::size_t kMinSecretBytes = 32;
// How a key may claim to be issued ahead of the server's clock, in seconds:
// lobby and server need not share a clock to the second.
inline constexpr int64_t kKeyClockSkewSeconds = 30;

// The secret file's bytes without one trailing newline. nullopt, with the
// reason and how to make a good file in `error` when given, when the file
// cannot be read, is not a regular file, may be read or written by group or
// others, or holds fewer than kMinSecretBytes bytes.
std::optional<std::string> ReadSecretFile(const std::string& path, std::string* error = nullptr);

// A new key for `account`, issued at `issuedAt` (Unix seconds), with a nonce
// from the operating system's random source (OpenSSL's RAND_bytes).
// "v1.<issued>.<32 hex nonce>.<64 hex MAC>"; at most 120 characters.
std::string MintSessionKey(std::string_view secret, std::string_view account, int64_t issuedAt);
// The same, issued now.
std::string MintSessionKey(std::string_view secret, std::string_view account);

struct SessionKeyFields {
  int64_t issuedAt = 0;
  std::string nonce;  // 32 lowercase hex digits
};

// The key's fields when it is well formed and its MAC is the account's
// under `secret` (compared in constant time); nullopt for anything else.
// Says nothing about its age: see KeyAgeAcceptable.
std::optional<SessionKeyFields> OpenSessionKey(std::string_view secret, std::string_view account,
                                               std::string_view key);

// Whether a key issued at `issuedAt` may open a session at `now`: not older
// than `lifetimeSeconds`, and not issued more than the clock skew ahead.
bool KeyAgeAcceptable(int64_t issuedAt, int64_t now, int64_t lifetimeSeconds);

// Lowercase hex HMAC-SHA256 of `message` under `secret`.
std::string HmacSha256Hex(std::string_view secret, std::string_view message);

}  // namespace vorlan
