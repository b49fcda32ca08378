// The two per-seat records, indexed by screen position (0 = the user).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cards/hand_slot.h"
#include "protocol/game.h"

namespace vorlan {

struct SeatRecord {
  std::string name;  // account name; empty = no player
  uint8_t seatBit = 0;
  int16_t playAreaLeft = 0, playAreaTop = 0;
  std::array<HandSlot, kHandSize> handSlots{};
  int16_t cardCount = 0;
  int16_t finishPlace = 0;
  // This game's hands, as the score board tallies them.
  int16_t handsWon = 0, handsLost = 0, handsDrawn = 0;
};

// A new game, or a new stay at the table, starts the tallies from nothing.
inline void ClearTallies(SeatRecord& s) { s.handsWon = s.handsLost = s.handsDrawn = 0; }

struct PlayerInfo {
  std::string nickname;
  std::string faceName;
  uint8_t sex = 0;
  std::string location;
  double points = 0;
  double credit = 0;
  double gold = 0;
  std::string levelName;
  // Games over the account's life; the settlement counts wins and losses on.
  uint32_t logins = 0, disconnects = 0, wins = 0, losses = 0;
  std::string accountName;
  std::string title;
};

}  // namespace vorlan
