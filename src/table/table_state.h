// The table's own state: who sits where, the hand's flags and the table
// clock's counters. Every per-seat array is indexed by screen position.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "table/seat.h"

namespace vorlan {

struct TableState {
  std::array<SeatRecord, kSeats> seats{};
  std::array<PlayerInfo, kSeats> players{};
  std::array<int32_t, kSeats> seatWealth{};
  std::array<double, kSeats> settlementNumber{};  // per-position number the settlement reads
  bool handRunning = false;
  bool dealSeen = false;
  bool gameStarted = false;
  int16_t playerCount = 0;
  int16_t userInfoCount = 0;
  bool tableReady = false;
  bool tableChangePending = false;
  bool sessionEnded = false;
  int32_t wealthMultiplier = 0;
  uint32_t handNumber = 0;
  bool leaveIsFree = false;
  bool leaveIsFreeHeld = false;

  // The table clock.
  int16_t turnSeconds = 10;
  int16_t countdown = 0;
  bool countdownsEnabled = false;
  bool autoPlay = false;
  bool timeoutAutoPlay = false;
  int16_t timeoutCount = 0;
  int16_t maxTimeouts = 0;
  bool myTurn = false;
  bool mustLead = false;

  // The seat change and its web panel.
  bool randomSeatMode = false;
  bool seatPanelArmed = false;
  bool seatAnimationRunning = false;
  int seatAnimationStep = 0;
  std::string adUrl;
  std::string seatPanelUrl;

  uint8_t ownSeatBit() const { return seats[0].seatBit; }
};

}  // namespace vorlan
