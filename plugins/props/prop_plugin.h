// The reference prop plug-in's object: a small prop store opened by the
// bank button, listed and bought through the server.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "prop_store.h"
#include "props/vorlan_props_abi.h"

namespace vorlan::props {

// One output waiting for `GetSendBuff`.
struct Output {
  int16_t kind = 0;
  std::string text;
  std::vector<uint8_t> frame;
  std::vector<int32_t> geometry;
  std::vector<int32_t> style;
};

class PropPlugin {
 public:
  int32_t Call(const std::string& method, vp_value* args, size_t argc, vp_value* result);

 private:
  bool Initdll(vp_value* args, size_t argc);
  void BankState(int64_t state);
  void KeyDown(int64_t key);
  void Receive(const Frame& f);
  void GiveOutput(vp_value* args, size_t argc);
  void GiveBoxInfo(vp_value* args);
  void GiveScores(vp_value* args);
  void SetUser(vp_value* args, size_t argc);
  void TakePrizes(const Frame& f);

  void Send(const Frame& f);
  void Chat(const std::string& line);
  // The store window as a label; `seconds` 0 keeps it until replaced.
  void ShowStore(const std::vector<std::string>& lines, int seconds);
  void CloseStore();

  std::string account_;
  double scale_ = 1;
  bool storeOpen_ = false;
  std::optional<StoreReply> store_;
  std::string pendingItem_;  // name of the item a buy is waiting for
  std::deque<Output> outputs_;
  Output given_;  // the output last handed over; its memory lives until the next call

  // Players by screen position, and the game's prizes the server announced.
  std::array<std::string, 6> nicknames_;
  std::array<uint8_t, 6> seatBits_{};
  std::array<double, 6> prizeGold_{};
  std::array<std::string, 6> prizeTexts_, prizeNames_, prizeItems_;
  // What GetBaoInfo and GetScoreInfo hand over, alive until the next call.
  std::array<std::vector<int32_t>, 6> geometry_;
  std::vector<int16_t> timing_;
  std::vector<uint8_t> closedBox_, openedBox_;
  std::vector<double> goldOut_;
  std::vector<const char*> textsOut_, namesOut_;
};

}  // namespace vorlan::props
