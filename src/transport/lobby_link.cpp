/*
 * Reaches the lobby window by its title: checks that it exists, posts messages to it and sends it
 * restore or minimise commands. LobbyHook answers the lobby's messages. It replies to status
 * queries, leaves the table and tears down the session on a leave request, and reopens the
 * connection on a reopen request. It returns true for each lobby message it handles; system
 * commands only update the minimised flag.
 */
#include "transport/lobby_link.h"

#include "table/clock.h"
#include "transport/connection.h"
#include "transport/leave.h"
#include "transport/pump.h"
#include "ui/main_buttons.h"

namespace vorlan {

bool LobbyExists(Table& t) { return t.platform.windows.Exists(t.lobbyWindowTitle); }

void PostToLobby(Table& t, uint32_t message) {
  t.platform.windows.Post(t.lobbyWindowTitle, {message, 0, 0});
}

namespace {
void SysCommandToLobby(Table& t, uint32_t command) {
  // A failed send means the lobby window is gone, so the program ends.
  if (!t.platform.windows.Send(t.lobbyWindowTitle, {kWmSysCommand, command, 0})) {
    EndProgram(t, kExitNoLobby);
  }
}

// What the table does when the lobby (or anyone) leaves it now.
void LeaveIfConnected(Table& t) {
  // Only a connected table sends the leave notice.
  if (t.platform.socket.State() == SocketState::Connected) {
    DisableJob(t, kJobMonitor, true);
    LeaveTable(t);
  }
}
}  // namespace

void ReturnToLobby(Table& t) { SysCommandToLobby(t, kScRestore); }
void MinimizeLobby(Table& t) { SysCommandToLobby(t, kScMinimize); }

bool LobbyHook(Table& t, WindowMessage m) {
  ++t.activity;
  switch (m.message) {
    case kLobbyHandRunning:
      if (LobbyExists(t)) PostToLobby(t, t.handRunning ? kLobbyHandRunning : kLobbyIdle);
      return true;
    case kLobbyConnected:
      if (LobbyExists(t)) {
        // The query is answered in order: awaiting login first, then a running hand; otherwise the
        // table leaves, tears down and reports idle.
        if (t.awaitingLoginReply) {
          PostToLobby(t, kLobbyAwaitingLogin);
        } else if (t.handRunning) {
          PostToLobby(t, kLobbyHandRunning);
        } else {
          LeaveIfConnected(t);
          TeardownSession(t);
          PostToLobby(t, kLobbyIdle);
        }
      }
      return true;
    case kLobbyIdle:
      LeaveIfConnected(t);
      TeardownSession(t);
      return true;
    case kLobbyConnecting:
      OpenConnection(t);
      ResetStartButton(t);
      HideCountdown(t);
      return true;
    default:
      break;
  }
  // The table's minimised flag mirrors restore and minimise commands, and the hook still returns
  // false.
  if (m.message == kWmSysCommand) {
    if (m.wparam == kScRestore) t.window.minimised = false;
    if (m.wparam == kScMinimize) t.window.minimised = true;
  }
  return false;
}

}  // namespace vorlan
