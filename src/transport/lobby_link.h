// The lobby's side of the window-message bus: its message numbers, and
// finding, posting to and commanding the lobby window by its title.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_messages.h"

namespace vorlan {

// Lobby message numbers.
inline constexpr uint32_t kLobbyConnecting = 22;   // out: opening; in: (re)open the connection
inline constexpr uint32_t kLobbyConnected = 771;   // out: TCP up; in: query, leave if idle
inline constexpr uint32_t kLobbyHandRunning = 1125;
inline constexpr uint32_t kLobbyAwaitingLogin = 1126;
inline constexpr uint32_t kLobbyDealt = 1127;
inline constexpr uint32_t kLobbyIdle = 1024;       // out: idle / left; in: leave now

class LobbyLink {
 public:
  LobbyLink(WindowMessages& windows, const std::string& title) : windows_(windows), title_(title) {}

  bool Exists() const { return windows_.Exists(title_); }
  void Post(uint32_t message) const { windows_.Post(title_, {message, 0, 0}); }
  // Restore or minimise; false when the lobby window is gone.
  bool Restore() const { return SysCommand(kScRestore); }
  bool Minimize() const { return SysCommand(kScMinimize); }

 private:
  bool SysCommand(uint32_t command) const {
    return windows_.Send(title_, {kWmSysCommand, command, 0});
  }

  WindowMessages& windows_;
  const std::string& title_;
};

}  // namespace vorlan
