// The calls a subsystem makes up into app/: the lobby window, keep-alive,
// leaving and the teardown. app/ fills them in when the table is made, so a
// subsystem needs none of app/'s orchestration headers to reach them.
#pragma once

#include <cstdint>

namespace vorlan {

struct Table;

struct TableHooks {
  // Posts a window message to the lobby.
  void (*postToLobby)(Table&, uint32_t message) = nullptr;
  // Restores the lobby window; ends the program when it is gone.
  void (*returnToLobby)(Table&) = nullptr;
  // Minimises the table and restores the lobby when there is one; ends the
  // program when there is none.
  void (*backToLobbyOrEnd)(Table&) = nullptr;
  // Minimises the lobby window; ends the program when it is gone.
  void (*minimizeLobby)(Table&) = nullptr;
  void (*startKeepAlive)(Table&) = nullptr;
  void (*stopKeepAlive)(Table&) = nullptr;
  // Sends the leave frame and stops the table's timers.
  void (*leaveTable)(Table&) = nullptr;
  // Closes the connection and empties the table.
  void (*teardownSession)(Table&) = nullptr;
};

}  // namespace vorlan
