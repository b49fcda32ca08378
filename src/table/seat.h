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
  int16_t tallyA = 0, tallyB = 0, tallyC = 0;  // hands won, lost, drawn this game
};

struct PlayerInfo {
  std::string nickname;
  std::string faceName;
  uint8_t sex = 0;
  std::string location;
  double number80 = 0;  // points
  double credit = 0;
  double gold = 0;
  double number104 = 0;
  std::string levelName;
  double number128 = 0, number136 = 0, number144 = 0;
  uint32_t counter1 = 0, counter2 = 0, counter3 = 0, counter4 = 0;
  std::string accountName;
  std::string title;
  std::string text210;
  std::string text218;
  double seatWord = 0;
};

}  // namespace vorlan
