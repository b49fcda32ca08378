// A table whose own hand is dealt from ranks, with the hint engine pressed
// the way the hint button presses it: lower every card, then lead or follow.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "cards/last_play.h"
#include "play/hint_action.h"
#include "support/table_fixture.h"

namespace vorlan::testing {

class PromptFixture : public TableFixture {
 protected:
  static constexpr int16_t kTop = 565;
  static constexpr uint8_t kOwnSeatBit = 0x04;

  void SetUp() override {
    TableFixture::SetUp();
    t().table.seats[0].seatBit = kOwnSeatBit;
  }

  // Deals cards given in ascending order; slot k shows picture `pictureOf[k]`
  // (slot k's own index when not given).
  void Deal(std::vector<CardWord> ascending, std::vector<int> pictureOf = {}) {
    SeatRecord& own = t().table.seats[0];
    std::reverse(ascending.begin(), ascending.end());
    own.handSlots = {};
    own.cardCount = static_cast<int16_t>(ascending.size());
    for (std::size_t k = 0; k < ascending.size() && k < 9; ++k) {
      int16_t picture =
          pictureOf.empty() ? static_cast<int16_t>(k) : static_cast<int16_t>(pictureOf[k]);
      own.handSlots[k] = {ascending[k], picture};
    }
    LowerAll();
  }
  // Ranks only; equal ranks get different suits.
  void DealRanks(const std::vector<int>& ascending) {
    std::vector<CardWord> cards;
    int suit = 0;
    for (int r : ascending) cards.push_back(MakeCard(static_cast<uint8_t>(r), 1 << (suit++ % 4)));
    Deal(cards);
  }
  void LastPlayRanks(const std::vector<int>& ranks) {
    std::vector<CardWord> cards;
    for (int r : ranks) cards.push_back(MakeCard(static_cast<uint8_t>(r), kClubs, r >= 15));
    RecordLastPlay(t().play.lastPlay, static_cast<int16_t>(cards.size()), cards, 2);
  }

  void LowerAll() {
    for (int k = 0; k < 9; ++k) t().window.w("cardImage0", k).top = kTop;
  }
  // One press of the hint button.
  PromptOutcome Press(bool ownPlaySent = false) {
    LowerAll();
    const LastPlay& lp = t().play.lastPlay;
    if (lp.lastPlayGroupSize == 0) return PromptLead(t(), kTop);
    return PromptFollow(t(), lp.lastPlayGroupSize, lp.lastPlayCardCount, lp.lastPlayCards, kTop,
                        ownPlaySent);
  }

  // The raised cards in hand order (highest first).
  std::vector<CardWord> RaisedCards() {
    std::vector<CardWord> out;
    const SeatRecord& own = t().table.seats[0];
    for (int k = 0; k < std::clamp<int>(own.cardCount, 0, 9); ++k) {
      int picture = own.handSlots[k].pictureIndex;
      if (picture >= 0 && picture < 9 && t().window.w("cardImage0", picture).top < kTop) {
        out.push_back(own.handSlots[k].card);
      }
    }
    return out;
  }
  int RaisedPictureCount() {
    int n = 0;
    for (int k = 0; k < 9; ++k) n += t().window.w("cardImage0", k).top < kTop;
    return n;
  }
  // "8 8 15": the raised ranks, ascending.
  std::string Raised() {
    auto cards = RaisedCards();
    std::string s;
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
      if (!s.empty()) s += ' ';
      s += std::to_string(RankOf(*it));
    }
    return s;
  }
  // Pass frames queued for sending.
  int PassesQueued() { return static_cast<int>(t().link.sendRing.Waiting() / kFrameSize); }
};

}  // namespace vorlan::testing
