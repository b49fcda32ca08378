// The table window's per-position widget sets, by screen position 0..5.
// Named once here so the hot paths never build a name.
#pragma once

#include <array>

#include "ui/model/widget_names.h"

namespace vorlan {

inline const char* CardSetName(int position) {
  static constexpr std::array<const char*, 6> kNames = {kCardRow0, kCardRow1, kCardRow2,
                                                        kCardRow3, kCardRow4, kCardRow5};
  return position >= 0 && position < 6 ? kNames[position] : "";
}

inline const char* WildFrameSetName(int position) {
  static constexpr std::array<const char*, 6> kNames = {kWildFrame0, kWildFrame1, kWildFrame2,
                                                        kWildFrame3, kWildFrame4, kWildFrame5};
  return position >= 0 && position < 6 ? kNames[position] : "";
}

// The card-back stacks exist for the side seats 1, 3 and 5.
inline const char* StackName(int position) {
  static constexpr std::array<const char*, 6> kNames = {kCardBackStack0, kCardBackStack1,
                                                        kCardBackStack2, kCardBackStack3,
                                                        kCardBackStack4, kCardBackStack5};
  return position >= 0 && position < 6 ? kNames[position] : "";
}

}  // namespace vorlan
