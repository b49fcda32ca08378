#include "ui/main_buttons.h"

namespace vorlan {

void ResetStartButton(Table& t) {
  t.startButtonPressed = false;
  // Button pictures: "start" while this is the first wait, "continue" after.
  bool first = t.startButtonFirst && t.handRecordNumber < 1;
  t.window.w("AnNiu", 2).picture = first ? 154 : 156;
}

}  // namespace vorlan

namespace vorlan {
void ShuffleTick(Table& t) {
  ++t.activity;
  t.seatAnimationStep = (t.seatAnimationStep + 1) % 4;
  t.window.w("LblShuffle").caption = kShuffleTexts[t.seatAnimationStep];
}
}  // namespace vorlan
