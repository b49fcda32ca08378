/*
 * Maps seat bits to screen positions and resets the per-seat records and table widgets between
 * hands or when a player goes. PositionOf turns the seats so that the user's own seat is position
 * 0. ResetTableForHand first recomputes each position's card area through ComputePlayAreas, then
 * hides the hand's cards, marks, clock and stacks. ClearHandState empties the card slots, counts
 * and settlement numbers, and ClearPlayer blanks one position's records and its four labels.
 */
#include "table/seats.h"

#include <string>

#include "props/prop_host.h"
#include "ui/model/widget_names.h"
#include "ui/widget_sets.h"

namespace vorlan {

int PositionOf(const Table& t, uint8_t seatBit) {
  // Only the low six bits count. Example: seat index 2 with own seat 4 gives (2 - 4 + kSeats) %
  // kSeats = 4, and adding kSeats keeps the left side from going negative before the modulo.
  int seat = BitIndex(seatBit & 0x3F);
  int own = BitIndex(t.table.ownSeatBit() & 0x3F);
  return (seat - own + kSeats) % kSeats;
}

int32_t LowestWealth(const Table& t) {
  int32_t lowest = 0;
  for (int32_t w : t.table.seatWealth) {
    // Zero means no value; the first positive entry becomes the lowest. Example: {0, 3, 0, 2, 0,
    // 0} gives 2.
    if (w > 0 && (lowest == 0 || w < lowest)) lowest = w;
  }
  return lowest;
}

void ClearHandState(Table& t) {
  for (int p = 0; p < kSeats; ++p) {
    // A picture index of -1 marks the slot as holding no card.
    for (HandSlot& slot : t.table.seats[p].handSlots) slot.pictureIndex = -1;
    t.table.seats[p].cardCount = 0;
    t.table.settlementNumber[p] = 0;
  }
  t.table.userInfoCount = 0;
  t.table.handRunning = false;
}

void ComputePlayAreas(Table& t) {
  const double sx = t.ui.scaleX, sy = t.ui.scaleY;
  // Positions 0 and 3 take their left edge from the few-cards stack widget, so they follow it; the
  // rest scale fixed coordinates, e.g. 180 * 1.5 = 270 for scaleX 1.5.
  const double fewCardsLeft = t.window.w(kFewCardsStack, 3).left;
  const double areas[kSeats][2] = {
      {fewCardsLeft, 416 * sy},          {180 * sx, 370 * sy}, {180 * sx, 160 * sy},
      {fewCardsLeft + 50 * sx, 130 * sy}, {870 * sx, 160 * sy}, {870 * sx, 360 * sy},
  };
  for (int p = 0; p < kSeats; ++p) {
    t.table.seats[p].playAreaLeft = static_cast<int16_t>(areas[p][0]);
    t.table.seats[p].playAreaTop = static_cast<int16_t>(areas[p][1]);
  }
}

void ResetTableForHand(Table& t) {
  // leaveIsFree outlives the hand only while leaveIsFreeHeld is set.
  if (!t.table.leaveIsFreeHeld) t.table.leaveIsFree = false;
  ComputePlayAreas(t);
  Form& w = t.window;
  for (int i = 0; i < kHandSize; ++i) {
    Widget& own = w.w(kCardRow0, i);
    own.visible = false;
    own.enabled = true;
    // The user's cards are 90 by 120 at scale 1.
    own.width = 90 * t.ui.scaleX;
    own.height = 120 * t.ui.scaleY;
    for (int p = 1; p < kSeats; ++p) w.w(CardSetName(p), i).visible = false;
    for (int p = 0; p < kSeats; ++p) w.w(WildFrameSetName(p), i).visible = false;
  }
  for (int i = 1; i <= 5; ++i) w.w(kFewCardsStack, i).visible = false;
  for (int i = 0; i <= 2; ++i) w.w(kActionButton, i).visible = false;
  w.w(kClockFace).visible = false;
  w.w(kClockNumber).visible = false;
  for (int p = 0; p < kSeats; ++p) {
    w.w(kPassMark, p).visible = false;
    w.w(kFinishBadge, p).visible = false;
  }
  w.w(kDealerHand, 0).visible = false;
  w.w(kDealerHand, 1).visible = false;
  for (int p : kSidePositions) w.w(StackName(p)).visible = false;
  for (auto& seat : t.table.seats) seat.finishPlace = 0;
  t.play.handCardTop = static_cast<int16_t>(565 * t.ui.scaleY);
  t.play.playedSoFar.fill(0);
  t.play.shownPlay.fill({});
  t.play.finishCounter = 0;
  // With no multiplier, the factor label goes back to "1" and it is hidden together with the icon.
  if (t.table.wealthMultiplier == 0) {
    w.w(kWealthFactor).caption = "1";
    w.w(kWealthFactor).visible = false;
    w.w(kWealthIcon).visible = false;
  }
  ClearPropSettlementMarks(t);
}

void ClearPlayer(Table& t, int position) {
  // Out-of-range positions are ignored.
  if (position < 0 || position >= kSeats) return;
  t.table.seats[position].name.clear();
  t.table.seats[position].seatBit = 0;
  t.table.players[position] = PlayerInfo{};
  Form& w = t.window;
  w.w(kPortrait, position).picture = 0;
  w.w(kSeatName, position).caption.clear();
  w.w(kSeatGold, position).caption.clear();
  w.w(kSeatLevel, position).caption.clear();
}

}  // namespace vorlan
