// The numbered picture store as the logic sees it: which picture number each
// part of the interface shows for which state, and loading a number into a
// widget. The pictures themselves live with the platform.
#pragma once

#include <array>
#include <string_view>

#include "ui/model/widget.h"

namespace vorlan {

struct Table;

// Picture numbers fixed by the store, used outside the tables below.
inline constexpr int kBankPicture = 400;
inline constexpr int kBankHoverPicture = 401;
inline constexpr int kCardBackPicture = 18;

// The picture tables, built once at start-up when the layout scale is known.
// Entries hold picture numbers.
struct PictureTables {
  std::array<int, 2> phraseNormal{};  // `word1`, `word2` at rest
  std::array<int, 2> phraseHover{};   // `word1`, `word2` under the mouse
  // Main buttons: entries 2i / 2i + 1 are the normal and hover pictures of a
  // pair; button 2 has two pairs (entries 4, 5 "start" and 6, 7 "continue").
  std::array<int, 20> mainButtons{};
  // Dialog pictures: 0 first dialog button, 2 second; 4 / 5 a sound switch
  // on / off; 7 / 6 the background switch on / off.
  std::array<int, 8> dialog{};
  // Play buttons: entry 3i normal and 3i + 1 hover of `Operation`(i).
  std::array<int, 15> playButtons{};
  // Pass marks: `imgGuo`(p) shows entry p - 1.
  std::array<int, 5> passMarks{};
  std::array<int, 20> portraits{};  // by portrait number
  // Few-cards pictures: entry i is a stack of i + 1 card backs. One table per
  // display case of the plays on the table; all three hold the same numbers.
  std::array<std::array<int, 5>, 3> fewCards{};
  // Ready marks by gold grade: below 20000, below 60000, 60000 and more.
  std::array<int, 3> readyMarks{};
  std::array<int, 6> placeBadges{};  // entry place - 1
  int handMarker = 0;                // both `shou` pictures
};

// The tables for a layout: `scaleX` 1 is the full layout, anything else
// switches the main buttons to their reduced pictures.
PictureTables BuildPictureTables(double scaleX);
// Fills `t.ui.pictures` for the table's layout.
void BuildPictureTables(Table& t);

// Portrait number 0..19 of a portrait name ("m1".."m10", "w1".."w10").
// Names outside that pattern still give one of the twenty portraits.
int PortraitNumberOf(std::string_view name);

// Puts picture `number` into `w` and returns true; returns false and leaves
// `w` as it was when the store does not hold that number.
bool LoadResourcePicture(Table& t, Widget& w, int number);

}  // namespace vorlan
