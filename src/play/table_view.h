// What the server reports about cards, drawn on the table: our nine cards at
// the deal and every other seat's plays in its area, with the few-cards
// stacks and the finishing places.
#pragma once

#include "app/table.h"
#include "protocol/messages.h"

namespace vorlan {

// Played cards on the table are drawn at this size (design pixels).
inline constexpr double kPlayedCardWidth = 80;
inline constexpr double kPlayedCardHeight = 108;
inline constexpr int kWildFramePicture = 470;

// Left edge of card j of an n-card play of position p, W being the width of
// picture 0 of that position's set: positions 1 and 2 start at their area,
// 0 and 3 centre on it, 4 and 5 end near it.
double PlayedCardLeft(const Table& t, int position, int n, int j, double w);

// Draws our new hand from a deal message.
void ShowDeal(Table& t, const DealMsg& deal);
// Draws another seat's reported play and moves its counters; a report of our
// own play only plays the sound (it was drawn when it was sent).
void ShowReportedPlay(Table& t, const PlayReportMsg& report);
// Hides the cards (and wild-card frames) of the position's last play.
void TakeOffTable(Table& t, int position);
// The position has gone out: it gets the next place and its badge.
void MarkFinished(Table& t, int position);
// The card-back stacks of the side seats 1, 3 and 5: shown while the seat
// still holds cards; their few-cards pictures hidden.
void ShowSideStacks(Table& t);

}  // namespace vorlan
