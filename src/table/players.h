// Players at the table: who sits where, their labels, readiness and gold.
#pragma once

#include <string>

#include "app/table.h"
#include "protocol/messages.h"

namespace vorlan {

// Fills one player-info record from a user-information message.
void ReadPlayerInfo(PlayerInfo& record, const UserInfoMsg& info);
// A gold amount as the labels show it: whole coins, then "金币".
std::string GoldText(double gold);
// Refreshes the portrait and the name, gold and level labels of a position.
void ShowPlayerLabels(Table& t, int position);
// The ready-mark picture for a player's gold.
int ReadyMarkPicture(const Table& t, double gold);
// True when the ready marks of positions 1 to 5 all show.
bool OthersAllReady(const Table& t);
// The table clock's "time of day" for the user-left line: H:M:S without
// leading zeros.
std::string TimeOfDayText();

}  // namespace vorlan
