/*
 * Each call builds a LobbyLink from the table's window set and lobby title; when the lobby can't
 * be found, restored or minimised, the program ends with kExitNoLobby.
 */
#include "app/lobby.h"

namespace vorlan {
namespace {

LobbyLink LinkOf(Table& t) { return LobbyLink(t.platform.windows, t.link.lobbyWindowTitle); }

}  // namespace

bool LobbyExists(Table& t) { return LinkOf(t).Exists(); }
void PostToLobby(Table& t, uint32_t message) { LinkOf(t).Post(message); }

void ReturnToLobby(Table& t) {
  if (!LinkOf(t).Restore()) EndProgram(t, kExitNoLobby);
}

void MinimizeLobby(Table& t) {
  if (!LinkOf(t).Minimize()) EndProgram(t, kExitNoLobby);
}

void BackToLobbyOrEnd(Table& t) {
  if (LobbyExists(t)) {
    t.window.minimised = true;
    ReturnToLobby(t);
  } else {
    EndProgram(t, kExitNoLobby);
  }
}

}  // namespace vorlan
