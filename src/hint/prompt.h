// The hint engine (`Prompt`): proposes which hand cards to play, or that the
// user pass when nothing beats the play on the table. Pure: a hand and the
// play to beat in, a proposal out; the play subsystem raises the cards.
//
// It keeps its own, simpler view of a play: a group of one rank in which
// high cards (rank 15 and up: twos, threes, jokers) may stand in for missing
// cards. It does not read the wild mark; a proposal is judged like any
// selection when it is played.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cards/hand_slot.h"
#include "cards/last_play.h"
#include "hint/hint_state.h"

namespace vorlan {

inline constexpr int kRankRowSize = 18;
inline constexpr int16_t kHighRank = 15;
// How far the engine raises a proposed card above the resting row.
inline constexpr int kHintRaise = 20;

enum class PromptOutcome {
  Nothing,  // no proposal and no pass: the hand stays as it was
  Raised,   // the cards of one proposal are raised
  Passed,   // the pass went out and the action buttons are hidden
};

// What the engine proposes: with `Raised`, the hand slots to raise.
struct Proposal {
  PromptOutcome outcome = PromptOutcome::Nothing;
  std::vector<int> slots;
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

// Builds the view of a hand (its first `cardCount` slots, held to 0..9)
// against the last play's cards, of which the first `count` (held to 1..9)
// are read.
PromptView MakePromptView(std::span<const HandSlot> hand, int16_t cardCount,
                          std::span<const int32_t, kMaxPlayCards> lastCards, int16_t count);

// Leading a new trick: the lowest cards of one rank, at most four.
Proposal ProposeLead(std::span<const HandSlot> hand, int16_t cardCount);

// Following the last play of `count` cards. Proposes one group and moves
// `hint.hintCursor` past it, or a pass, or nothing. `ownPlaySent` is the
// play action's flag that the user's play has gone out since the last play
// report.
Proposal ProposeFollow(std::span<const HandSlot> hand, int16_t cardCount, int16_t count,
                       const std::array<int32_t, kMaxPlayCards>& cards, bool ownPlaySent,
                       HintState& hint);

}  // namespace vorlan
