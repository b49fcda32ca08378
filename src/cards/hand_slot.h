// A hand slot: a card word and the index of the hand picture that shows it.
#pragma once

#include <cstdint>

#include "cards/card_word.h"

namespace vorlan {

struct HandSlot {
  CardWord card = 0;
  int16_t pictureIndex = -1;
};

}  // namespace vorlan
