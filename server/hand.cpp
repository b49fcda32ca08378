/*
 * Carries one hand's rules state from the deal to the last place. Play and Pass check the turn,
 * the cards held and the play to beat, and only then change the seat's cards, the trick and the
 * places, filling an Action for the caller. TimeOut picks one of the two for the seat whose turn
 * it is. Finish hands out places in the order seats go out, and gives the last place to the one
 * seat left, which makes over() true.
 */
#include "server/hand.h"

#include <algorithm>

namespace vorlan::server {

Hand::Hand(Deal deal, int leader) : turn_(leader) {
  for (int s = 0; s < kSeats; ++s) hands_[s] = std::move(deal[s]);
}

Action Hand::Opening() const {
  Action a;
  a.actor = turn_;
  a.next = turn_;
  a.situation = Situation::kNewTrick;
  return a;
}

// Walks the seats after `after` in seat order, wrapping round, and returns the first with no place
// yet. `after` itself is checked last, so a seat still in play can be its own next. Returns -1
// only when every seat has a place.
int Hand::NextActive(int after) const {
  for (int i = 1; i <= kSeats; ++i) {
    int s = (after + i) % kSeats;
    if (places_[s] == 0) return s;
  }
  return -1;
}

int Hand::ActiveCount() const { return kSeats - finished_; }

// Places count up from 1. When kSeats-1 seats are out, the one left gets place kSeats and
// finished_ reaches kSeats, so over() holds at once.
void Hand::Finish(int seat) {
  places_[seat] = ++finished_;
  if (finished_ == kSeats - 1) {
    // The last player holding cards takes the last place; play ends.
    int last = NextActive(seat);
    places_[last] = ++finished_;
  }
}

// Returns 0 while no seat has place 1.
int Hand::winner() const {
  for (int s = 0; s < kSeats; ++s) {
    if (places_[s] == 1) return s;
  }
  return 0;
}

Refusal Hand::Play(int seat, const Cards& claimed, Action* out) {
  if (over()) return Refusal::kHandOver;
  if (seat != turn_) return Refusal::kNotYourTurn;
  if (claimed.empty() || claimed.size() > kHandSize) return Refusal::kNotAGroup;
  // Every claimed card must be a distinct card of the hand, marks and tag
  // included; what the player says a wild card stands for is not trusted.
  Cards& hand = hands_[seat];
  // `used` marks the hand cards already matched, so a card claimed twice needs two matching cards
  // in the hand.
  std::vector<bool> used(hand.size(), false);
  Cards play;
  for (CardWord c : claimed) {
    bool found = false;
    for (std::size_t i = 0; i < hand.size(); ++i) {
      if (!used[i] && Identity(hand[i]) == Identity(c)) {
        used[i] = true;
        play.push_back(hand[i]);
        found = true;
        break;
      }
    }
    if (!found) return Refusal::kNotHeld;
  }
  const PlayJudgement j = Judge(play, last_);
  if (j.groupSize == 0) return Refusal::kNotAGroup;
  if (!j.legal) return Refusal::kDoesNotBeat;
  const auto size = static_cast<uint8_t>(j.groupSize);
  const auto key = static_cast<uint8_t>(j.playKey);

  // The played cards leave the hand only here, after every check passed; each refusal above leaves
  // the hand as it was.
  Cards rest;
  for (std::size_t i = 0; i < hand.size(); ++i) {
    if (!used[i]) rest.push_back(hand[i]);
  }
  hand = std::move(rest);
  Action a;
  a.actor = seat;
  a.groupSize = size;
  a.cards = OrderForReport(play);
  // The play to beat is the play as reported: what the clients judge
  // against, and what a replay of the reports rebuilds.
  last_ = PlayToBeat{size, key, seat, a.cards};
  passesInRow_ = 0;

  if (hand.empty()) {
    Finish(seat);
    a.actorFinished = true;
  }
  if (over()) {
    a.situation = Situation::kHandOver;
    a.next = -1;
  } else {
    a.situation = Situation::kFollow;
    a.next = NextActive(seat);
  }
  turn_ = a.next;
  *out = std::move(a);
  return Refusal::kNone;
}

Refusal Hand::Pass(int seat, Action* out) {
  if (over()) return Refusal::kHandOver;
  if (seat != turn_) return Refusal::kNotYourTurn;
  if (last_.size == 0) return Refusal::kMustLead;
  ++passesInRow_;
  // If the last player is still in, the trick ends once every other active seat has passed in a
  // row, and that player leads again. If they have gone out, all active seats must pass, and the
  // seat after them leads. With six seats and none out, five passes end the trick.
  const bool lastActive = places_[last_.seat] == 0;
  const int needed = lastActive ? ActiveCount() - 1 : ActiveCount();
  Action a;
  a.actor = seat;
  if (passesInRow_ >= needed) {
    a.situation = lastActive ? Situation::kNewTrick : Situation::kAfterFinish;
    a.next = lastActive ? last_.seat : NextActive(last_.seat);
    last_ = PlayToBeat{};
    passesInRow_ = 0;
  } else {
    a.situation = Situation::kFollow;
    a.next = NextActive(seat);
  }
  turn_ = a.next;
  *out = std::move(a);
  return Refusal::kNone;
}

// When leading, the seat plays the lowest card of its hand; otherwise it passes.
Action Hand::TimeOut() {
  Action a;
  if (last_.size == 0) {
    Play(turn_, Cards{LowestCard(hands_[turn_])}, &a);
  } else {
    Pass(turn_, &a);
  }
  return a;
}

}  // namespace vorlan::server
