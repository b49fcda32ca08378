// The table window's per-position widget sets, by screen position 0..5.
// Named once here so the hot paths never build a name.
#pragma once

#include <array>

#include "ui/model/widget_names.h"

namespace vorlan {

// The side positions, whose seats show a stack of card backs.
inline constexpr std::array<int, 3> kSidePositions = {1, 3, 5};

inline const char* CardSetName(int position) {
  return position >= 0 && position < 6 ? kCardRows[position] : "";
}

inline const char* WildFrameSetName(int position) {
  return position >= 0 && position < 6 ? kWildFrames[position] : "";
}

// The card-back stacks exist for the side positions.
inline const char* StackName(int position) {
  return position >= 0 && position < 6 ? kCardBackStacks[position] : "";
}

}  // namespace vorlan
