// What the settlement keeps: the hand's results, the tallies' pending
// clear, the score board's header, the prizes and the hero list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/frame.h"
#include "protocol/game.h"
#include "protocol/messages.h"

namespace vorlan {

struct SettlementState {
  std::array<HandResultMsg, kSeats> results;  // last hand result of each position, decoded once
  int16_t resultFramesSeen = 0;
  int32_t roomStake = 0;
  bool clearTalliesPending = false;  // a game ended: the deal empties the tally lists
  std::array<std::string, kSeats> scoreNames;  // score window header per position
  std::array<std::string, kSeats> scoreFaces;  // portrait numbers as text
  std::array<std::string, kSeats> prizeTexts;  // prop plug-in prizes, "|"-separated
  std::array<double, kSeats> prizeGold{};
  int16_t handRecordNumber = 0;
  std::array<double, kSeats> heroTotal{};
  // For every line of the hero window's `Grade`(0..5) and `Num` (entry 6),
  // the hand it was added for.
  std::array<std::vector<int16_t>, kSeats + 1> heroLineHands;
};

}  // namespace vorlan
