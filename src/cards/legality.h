// Whether a group may be played on the last play, what its wild cards stand
// for and the order its cards go out in. Pure functions over card words, so
// the server judges plays with the very same rules the client checks.
#pragma once

#include <cstdint>
#include <span>

#include "cards/card_word.h"
#include "cards/hand_slot.h"
#include "cards/last_play.h"

namespace vorlan {

// The lowest non-zero rank: starts from card 0's rank (even when that is 0)
// and takes every later non-zero rank below it. Reads only the low byte, so
// it takes card words and last-play entries alike. 0 for no cards.
int16_t PlayKeyOf(std::span<const int32_t> cards);

// Same group size and a strictly higher key. When the sizes match, the own
// key is written to `playKey`; otherwise `playKey` keeps its value.
bool BeatsLastPlay(std::span<const int32_t> own, int32_t ownGroupSize,
                   std::span<const int32_t> last, int32_t lastGroupSize, int16_t& playKey);

// The whole decision on a selection, with what the play goes on to need.
struct PlayJudgement {
  bool legal = false;
  int32_t groupSize = 0;
  int16_t wildCount = 0;
  int16_t naturalCount = 0;
  // The lowest rank of the play: what its wild cards stand for. Over the
  // selection when leading; from the comparison when following.
  int16_t playKey = 0;
};

PlayJudgement JudgePlay(std::span<const CardWord> selection, const LastPlay& last);
bool IsLegalPlay(std::span<const CardWord> selection, const LastPlay& last);

// Wild cards stand for `playKey`, natural cards for nothing.
void AssignStandsFor(std::span<HandSlot> play, int16_t playKey);
void AssignStandsFor(std::span<CardWord> play, int16_t playKey);

// Natural cards first, then wild cards, each by descending rank and suit.
// A play of wild cards only is led by its cards of the key's rank. A single
// card is left alone; each card keeps its picture index.
void OrderPlayCards(std::span<HandSlot> play, int16_t playKey);
void OrderPlayCards(std::span<CardWord> play, int16_t playKey);

}  // namespace vorlan
