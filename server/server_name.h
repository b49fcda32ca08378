// The lasting name of a server: what it finds its journaled hands and its
// seat leases under after a restart, while settlement ids stay unique per run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorlan::server {

// The name kept for the server listening on `port` in `folder`
// (name-PORT), drawn and written (owner-only) on first use. nullopt with
// `error` set when the file cannot be read, written, or holds no valid name.
std::optional<std::string> KeptServerName(const std::string& folder, uint16_t port,
                                          std::string* error);

// 64 bits from the system, as 16 hex digits.
std::string DrawRandomName();

}  // namespace vorlan::server
