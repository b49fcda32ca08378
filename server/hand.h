// One hand of play at a table: whose turn it is, the play to beat, tricks,
// finishing places. It judges every action and refuses what breaks the
// rules without changing anything; the table turns accepted actions into
// play reports.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/messages.h"
#include "server/game_rules.h"

namespace vorlan::server {

enum class Refusal {
  kNone,
  kHandOver,
  kNotYourTurn,
  kNotHeld,      // a card the player does not hold, or the same card twice
  kNotAGroup,
  kDoesNotBeat,
  kMustLead,     // a pass when leading
};

// An accepted action.
struct Action {
  int actor = -1;
  int next = -1;  // -1 when the hand is over
  Situation situation = Situation::kFollow;
  uint8_t groupSize = 0;
  Cards cards;  // as reported; empty for a pass
  bool actorFinished = false;
};

class Hand {
 public:
  Hand(Deal deal, int leader);

  // The opening report: the leader "acted" with nothing and leads.
  Action Opening() const;

  Refusal Play(int seat, const Cards& claimed, Action* out);
  Refusal Pass(int seat, Action* out);
  // What a player who lets the turn run out does: passes, or plays the lowest
  // card when leading.
  Action TimeOut();

  bool over() const { return finished_ == kSeats; }
  int turn() const { return turn_; }
  const PlayToBeat& last() const { return last_; }
  const Cards& cards(int seat) const { return hands_[seat]; }
  // 1..6 once the seat has gone out (or was left last), 0 before.
  int place(int seat) const { return places_[seat]; }
  int winner() const;

 private:
  int NextActive(int after) const;
  int ActiveCount() const;
  void Finish(int seat);

  std::array<Cards, kSeats> hands_;
  std::array<int, kSeats> places_{};
  int finished_ = 0;
  int turn_;
  int passesInRow_ = 0;
  PlayToBeat last_;
};

}  // namespace vorlan::server
