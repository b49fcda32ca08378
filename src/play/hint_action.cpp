/*
 * Applies the hint engine's proposals to the own hand. The proposed slots are raised kHintRaise
 * above the given resting row, and a proposed pass is sent at once while the action buttons are
 * hidden.
 */
#include "play/hint_action.h"

#include "protocol/messages.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

void RaiseSlots(Table& t, const std::vector<int>& slots, int16_t handCardTop) {
  const auto& hand = t.table.seats[0].handSlots;
  for (int k : slots) {
    // Slot numbers and picture indices outside the hand are skipped rather than raised.
    if (k < 0 || k >= kHandSize) continue;
    const int picture = hand[k].pictureIndex;
    if (picture < 0 || picture >= kHandSize) continue;
    t.window.w(kCardRow0, picture).top = handCardTop - kHintRaise;
  }
}

void AutoPass(Table& t) {
  // Only the pass frame goes out and the three buttons are hidden. The turn flags are left to the
  // caller.
  Frame f = PassFrame(t.table.ownSeatBit());
  SendFrame(t.link, f);
  for (int k = 0; k < 3; ++k) t.window.w(kActionButton, k).visible = false;
}

}  // namespace

PromptOutcome PromptLead(Table& t, int16_t handCardTop) {
  const SeatRecord& own = t.table.seats[0];
  Proposal p = ProposeLead(own.handSlots, own.cardCount);
  // Only a Raised outcome touches the hand. Every outcome is returned so the caller can react to
  // it.
  if (p.outcome == PromptOutcome::Raised) RaiseSlots(t, p.slots, handCardTop);
  return p.outcome;
}

PromptOutcome PromptFollow(Table& t, int16_t /*groupSize*/, int16_t count,
                           const std::array<int32_t, kMaxPlayCards>& cards, int16_t handCardTop,
                           bool ownPlaySent) {
  const SeatRecord& own = t.table.seats[0];
  Proposal p = ProposeFollow(own.handSlots, own.cardCount, count, cards, ownPlaySent, t.hint);
  if (p.outcome == PromptOutcome::Raised) RaiseSlots(t, p.slots, handCardTop);
  if (p.outcome == PromptOutcome::Passed) AutoPass(t);
  return p.outcome;
}

}  // namespace vorlan
