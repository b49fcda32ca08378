// Which selections form a group: one to nine cards whose natural cards all
// share one rank; wild cards join any group whatever their own rank.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "cards/card_word.h"

namespace vorlan {

// How many of the cards are wild and how many natural.
struct SplitCounts {
  int16_t wildCount = 0;
  int16_t naturalCount = 0;
};

// One classification: the group size (0 = not a group), the cards in the
// order given, and the split counts (both 0 for ten cards or more).
struct GroupResult {
  int32_t groupSize = 0;
  std::array<CardWord, 9> cards{};
  int16_t count = 0;
  int16_t wildCount = 0;
  int16_t naturalCount = 0;
};

// True when fewer than two natural cards are present, or all natural cards
// have the rank of the first. Suits and the wild cards' ranks do not count.
bool NaturalsAlike(std::span<const CardWord> cards, SplitCounts* split = nullptr);

// Any single card is a group; two to nine cards are a group of their count
// when their natural cards are alike; anything else is not a group.
GroupResult ClassifyGroup(std::span<const CardWord> cards);

}  // namespace vorlan
