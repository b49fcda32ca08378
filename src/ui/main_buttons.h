// The row of main buttons `AnNiu`(0..8).
#pragma once

#include "app/table.h"

namespace vorlan {

// A new wait for readiness: button 2 is not pressed and shows the picture
// its state selects.
void ResetStartButton(Table& t);

}  // namespace vorlan

namespace vorlan {
// One step of the seat-change animation (`TimerShuffle`).
void ShuffleTick(Table& t);
}  // namespace vorlan
