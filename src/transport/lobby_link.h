// The link to the lobby window: posted status messages, the restore and
// minimise system commands, and `LobbyHook`, which answers the lobby.
#pragma once

#include "app/table.h"
#include "platform/window_messages.h"

namespace vorlan {

// Lobby message numbers.
inline constexpr uint32_t kLobbyConnecting = 22;   // out: opening; in: (re)open the connection
inline constexpr uint32_t kLobbyConnected = 771;   // out: TCP up; in: query, leave if idle
inline constexpr uint32_t kLobbyHandRunning = 1125;
inline constexpr uint32_t kLobbyAwaitingLogin = 1126;
inline constexpr uint32_t kLobbyDealt = 1127;
inline constexpr uint32_t kLobbyIdle = 1024;       // out: idle / left; in: leave now

bool LobbyExists(Table& t);
void PostToLobby(Table& t, uint32_t message);
// Restores the lobby window; ends the program when it is gone.
void ReturnToLobby(Table& t);
// Minimises the lobby window; ends the program when it is gone.
void MinimizeLobby(Table& t);

// The table window's message handler. Returns true when the message was one
// of the lobby's; other messages (system commands) go to the window itself.
bool LobbyHook(Table& t, WindowMessage m);

}  // namespace vorlan
