// The treasure-box opening after the last hand of a game: five closed boxes
// per entitled player, a five-second choice, the boxes flying to the centre,
// the gold counted up in a panel and the prizes flying to their seats.
#pragma once

#include <string>

#include "app/table.h"

namespace vorlan {

void StartTreasureRound(Table& t);
// One pump tick of the five-second countdown.
void TreasureCountdownTick(Table& t);
// A click on box image `index`.
void BoxClicked(Table& t, int index);
// `choice` is the user's box, or −1 when only the others' boxes open.
void OpenBoxes(Table& t, int choice);
// One `TimerProp` tick of the count-up.
void PrizeCountUpTick(Table& t);
// The prize panel for `step`: −1 prepares it; `animSteps` is the last.
void PrizeText(Table& t, int step);

// Display columns: two for a double-byte character.
int DisplayWidth(const std::string& text);

}  // namespace vorlan
