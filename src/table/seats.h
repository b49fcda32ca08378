// Seats and screen positions, and the resets of the table between hands.
#pragma once

#include "app/table.h"

namespace vorlan {

// Screen position 0..5 of a seat bit: (seat - own seat + 6) mod 6; the own
// seat counts as 0 while it is unknown.
int PositionOf(const Table& t, uint8_t seatBit);
// The smallest positive wealth multiplier of the six positions; 0 when none.
int32_t LowestWealth(const Table& t);
void ClearHandState(Table& t);
void ResetTableForHand(Table& t);
// Empties one position's records and blanks its labels.
void ClearPlayer(Table& t, int position);
// Recomputes each position's play area from the layout.
void ComputePlayAreas(Table& t);

}  // namespace vorlan
