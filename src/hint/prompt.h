// The hint engine (`Prompt`): proposes a play by raising hand cards, or
// passes for the user when nothing beats the play on the table.
//
// It keeps its own, simpler view of a play: a group of one rank in which
// high cards (rank 15 and up: twos, threes, jokers) may stand in for missing
// cards. It does not read the wild mark; a proposal is judged like any
// selection when it is played.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "cards/last_play.h"
#include "table/seat.h"
#include "transport/frame.h"

namespace vorlan {

struct Table;

inline constexpr int kRankRowSize = 18;
inline constexpr int16_t kHighRank = 15;
// How far the engine raises a proposed card above the resting row.
inline constexpr int kHintRaise = 20;

enum class PromptOutcome {
  Nothing,  // no proposal and no pass: the hand stays as it was
  Raised,   // the cards of one proposal are raised
  Passed,   // the pass went out and the action buttons are hidden
};

// The working data of one search.
struct PromptView {
  // Ranks in ascending order: position p is hand slot c-1-p; 0 beyond the hand.
  std::array<int16_t, kRankRowSize> rankRow{};
  int16_t c = 0;           // cards in hand
  int16_t lastValue = 0;   // lowest non-zero rank of the play to beat
  int16_t highCount = 0;   // hand cards of rank 15 or more
  int16_t lowestHigh = 0;  // the lowest of them, 0 when there is none
};

// Builds the view of a hand (its cardCount held to 0..9) against the last
// play's cards, of which the first `count` (held to 1..9) are read.
PromptView MakePromptView(const SeatRecord& own, std::span<const int32_t, kMaxPlayCards> lastCards,
                          int16_t count);

// The pass: message type 7 from the user's seat with byte 15 set.
Frame PassFrame(uint8_t ownSeatBit);

// Leading a new trick: raises the lowest cards of one rank, at most four.
PromptOutcome PromptLead(Table& t, int16_t handCardTop);

// Following the last play of `count` cards (`groupSize` is not used). Raises
// one proposal and moves `hintCursor` past it, or passes, or does nothing.
// `ownPlaySent` is the play action's flag that the user's play has gone out
// since the last play report. On `Passed` the caller clears its turn flags,
// so that no action acts until the next play report.
PromptOutcome PromptFollow(Table& t, int16_t groupSize, int16_t count,
                           const std::array<int32_t, kMaxPlayCards>& cards, int16_t handCardTop,
                           bool ownPlaySent);

}  // namespace vorlan
