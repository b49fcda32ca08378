// The server's runtime folder, where its admin socket lives:
// $XDG_RUNTIME_DIR/vorlan-server, or /tmp/vorlan-server-<uid> without the
// variable. Only the server's user may enter it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorlan::server {

// Creates the folder (mode 0700) when missing. nullopt, with the reason in
// `error`, when it cannot be made or when another user owns it or may enter it.
std::optional<std::string> ServerRuntimeDir(std::string* error);

// The admin socket of the server whose game port is `port`, in that folder.
std::string DefaultAdminSocket(const std::string& runtimeDir, uint16_t port);

}  // namespace vorlan::server
