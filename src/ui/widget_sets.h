// The table window's per-position widget sets, by screen position 0..5.
// Named once here so the hot paths never build a name.
#pragma once

#include <array>

namespace vorlan {

inline const char* CardSetName(int position) {
  static constexpr std::array<const char*, 6> kNames = {
      "cardImage0", "cardImage1", "cardImage2", "cardImage3", "cardImage4", "cardImage5"};
  return position >= 0 && position < 6 ? kNames[position] : "";
}

inline const char* WildFrameSetName(int position) {
  static constexpr std::array<const char*, 6> kNames = {
      "imgQbkuang0", "imgQbkuang1", "imgQbkuang2", "imgQbkuang3", "imgQbkuang4", "imgQbkuang5"};
  return position >= 0 && position < 6 ? kNames[position] : "";
}

// The card-back stacks exist for the side seats 1, 3 and 5.
inline const char* StackName(int position) {
  static constexpr std::array<const char*, 6> kNames = {
      "duishouImage0", "duishouImage1", "duishouImage2", "duishouImage3", "duishouImage4",
      "duishouImage5"};
  return position >= 0 && position < 6 ? kNames[position] : "";
}

}  // namespace vorlan
