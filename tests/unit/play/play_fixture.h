// A seated table for the play tests: the user in seat 0 (bit 1), frames
// delivered through the socket and the pump, clicks through the input routes.
#pragma once

#include <algorithm>
#include <vector>

#include "cards/card_word.h"
#include "support/table_fixture.h"

namespace vorlan::testing {

inline constexpr uint8_t kOwnBit = 1;
// Seat bits of screen positions 0..5 for the user in seat 0.
inline constexpr uint8_t kBitOf[6] = {1, 2, 4, 8, 16, 32};

inline Frame DealFrame(const std::vector<CardWord>& cards, uint32_t handNumber = 7) {
  DealMsg m;
  std::copy_n(cards.begin(), std::min<std::size_t>(cards.size(), kHandSize), m.cards.begin());
  m.handNumber = handNumber;
  return EncodeDeal(m);
}

struct Report {
  int actor = 5;      // screen position that acted
  int next = 0;       // screen position that acts next; -1 for none
  uint8_t situation = 0;
  std::vector<CardWord> cards;  // empty: a pass
  uint8_t countdown = 20;
  int count = -1;     // byte 17 when it should differ from cards.size()
};

inline Frame ReportFrame(const Report& r) {
  PlayReportMsg m;
  m.actorBit = kBitOf[r.actor];
  m.nextBit = r.next >= 0 ? kBitOf[r.next] : 0;
  m.situation = static_cast<Situation>(r.situation);
  m.count = static_cast<uint8_t>(r.count >= 0 ? r.count : static_cast<int>(r.cards.size()));
  m.groupSize = static_cast<uint8_t>(r.cards.size());
  std::copy_n(r.cards.begin(), std::min<std::size_t>(r.cards.size(), kHandSize), m.cards.begin());
  m.countdown = r.countdown;
  return EncodePlayReport(m);
}

// An ordinary hand: nothing wild, ranks 3 to 11.
inline std::vector<CardWord> PlainHand() {
  return {MakeCard(3, kSpades), MakeCard(4, kHearts), MakeCard(5, kClubs),
          MakeCard(6, kDiamonds), MakeCard(7, kSpades), MakeCard(8, kHearts),
          MakeCard(9, kClubs), MakeCard(10, kDiamonds), MakeCard(11, kSpades)};
}

class PlayFixture : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    StartConnected();
    LoginAccepted(timeoutsPlusOne_);
    t().table.seats[0].seatBit = kOwnBit;
    fp.socket.ClearSent();
  }

  // One frame in, dispatched by the pump.
  void Deliver(const Frame& f) {
    Receive(f);
    Tick(2);
  }
  void Deal(const std::vector<CardWord>& cards = PlainHand()) { Deliver(DealFrame(cards)); }
  void Play(const Report& r) { Deliver(ReportFrame(r)); }
  // Our turn to lead a new trick.
  void OurLead() { Play({.actor = 5, .next = 0, .situation = 1}); }

  void Press(const std::string& widget, int index, MouseButton b = MouseButton::Left) {
    MouseEvent e;
    e.kind = MouseEvent::Kind::Press;
    e.button = b;
    t().input.Mouse(t(), "Table", widget, index, e);
  }
  // The hand picture that shows `card`.
  int PictureOf(CardWord card) {
    const SeatRecord& own = t().table.seats[0];
    for (int k = 0; k < own.cardCount; ++k) {
      if (own.handSlots[k].card == card) return own.handSlots[k].pictureIndex;
    }
    ADD_FAILURE() << "card not in hand";
    return 0;
  }
  void Raise(CardWord card) { Press("cardImage0", PictureOf(card)); }
  void PlayButton() { Press("Operation", 0); }

  // Play and pass messages that went out, in order.
  std::vector<Frame> SentPlays() {
    Tick(1);
    std::vector<Frame> out;
    for (const Frame& f : Sent()) {
      if (IsType(f, MsgType::Play)) out.push_back(f);
    }
    return out;
  }
  const Widget& W(const std::string& name, int index = 0) { return t().window.w(name, index); }

  uint8_t timeoutsPlusOne_ = 3;
};

}  // namespace vorlan::testing
