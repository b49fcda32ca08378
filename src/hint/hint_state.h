// What the hint engine keeps between presses of the hint button.
#pragma once

#include <cstdint>

namespace vorlan {

struct HintState {
  // Rank-row position where the next following search starts. The play
  // report puts it back to 0 whenever the user is next to act.
  int16_t hintCursor = 0;
  // The fill pre-check for five cards and more: whether the hand's high
  // cards can be completed into a group at all, and from which position.
  bool fillFound = false;
  int16_t fillPos = 0;
};

}  // namespace vorlan
