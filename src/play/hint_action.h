// The hint engine's proposals applied to the table: the proposed cards are
// raised in the hand, and a proposed pass goes out at once.
#pragma once

#include <array>
#include <cstdint>

#include "app/table.h"
#include "hint/prompt.h"

namespace vorlan {

// Leading a new trick: raises the lowest cards of one rank, at most four.
PromptOutcome PromptLead(Table& t, int16_t handCardTop);

// Following the last play of `count` cards (`groupSize` is not used). Raises
// one proposal, or passes and hides the action buttons, or does nothing. On
// `Passed` the caller clears its turn flags, so that no action acts until
// the next play report.
PromptOutcome PromptFollow(Table& t, int16_t groupSize, int16_t count,
                           const std::array<int32_t, kMaxPlayCards>& cards, int16_t handCardTop,
                           bool ownPlaySent);

}  // namespace vorlan
