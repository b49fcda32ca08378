// The table's calls to the lobby window. A lobby that has gone away ends the
// program wherever the table needed it.
#pragma once

#include "app/table.h"
#include "transport/lobby_link.h"

namespace vorlan {

bool LobbyExists(Table& t);
void PostToLobby(Table& t, uint32_t message);
// Restores the lobby window; ends the program when it is gone.
void ReturnToLobby(Table& t);
// Minimises the lobby window; ends the program when it is gone.
void MinimizeLobby(Table& t);
// The stay at the table is over: the table minimises and the lobby comes
// back; without a lobby the program ends.
void BackToLobbyOrEnd(Table& t);

}  // namespace vorlan
