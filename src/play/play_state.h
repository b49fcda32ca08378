// What the play interaction keeps during a hand: the resting row of the
// hand, whether the user may act, the play to beat and what lies on the
// table.
#pragma once

#include <array>
#include <cstdint>

#include "cards/last_play.h"
#include "protocol/game.h"

namespace vorlan {

struct PlayState {
  int16_t handCardTop = 565;  // resting top of the hand pictures; higher ones are selected
  bool canAct = false;        // the action buttons act and plays and passes are sent
  bool turnOpen = false;      // the right-click play needs it as well
  bool ownPlaySent = false;   // our play went out since the last play report
  LastPlay lastPlay;          // the play to beat
  // Cards each position has played this hand: its next play uses the table
  // pictures of the hand slots from here on.
  std::array<int16_t, kSeats> playedSoFar{};
  // The pictures of each position's last play that lie on the table.
  struct ShownPlay {
    std::array<int16_t, kHandSize> pictures{};
    int16_t count = 0;
  };
  std::array<ShownPlay, kSeats> shownPlay{};
  int16_t finishCounter = 0;  // seats gone out this hand
};

}  // namespace vorlan
