// A connected table with six players for the chat's tests: the user "alice"
// (爱丽丝) in seat 3, so seat s sits at screen position (s + 3) mod 6.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "chat/chat_display.h"
#include "protocol/messages.h"
#include "support/table_fixture.h"
#include "table/handlers.h"

namespace vorlan::testing {

// Seat bits of the players at screen positions 0..5.
inline constexpr uint8_t kBitAt[6] = {8, 16, 32, 1, 2, 4};
inline const char* const kNickAt[6] = {"爱丽丝", "鲍勃", "卡尔", "朵拉", "艾玛", "芬恩"};

inline Frame UserInfoFor(int position, uint8_t sex = 1) {
  static const char* accounts[6] = {"alice", "bob", "carl", "dora", "emma", "finn"};
  UserInfoMsg m;
  m.receiverBit = 8;
  m.nickname = kNickAt[position];
  m.face = "m1";
  m.sex = sex;
  m.gold = 5000;
  m.account = accounts[position];
  m.seatWord = kBitAt[position];
  return EncodeUserInfo(m);
}

// A typed line from the player at `position` (-1: a notice of the server).
inline Frame TypedLine(int position, const std::string& text, bool addressed = false) {
  ChatMsg m;
  m.seatBit = position < 0 ? 0 : kBitAt[position];
  m.addressed = addressed ? 1 : 0;
  m.text = text;
  return EncodeChat(m);
}

// A canned phrase from `position`, as the server relays it.
inline Frame Phrase(int position, int list, int index, bool male = true, int addressee = -1) {
  ChatMsg m;
  m.seatBit = kBitAt[position];
  m.canned = 1;
  m.clip = ClipDigits(male, list, index);
  if (addressee >= 0) {
    m.addressed = 1;
    m.addresseeBit = kBitAt[addressee];
  }
  return EncodeChat(m);
}

class ChatFixture : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    StartConnected();
    LoginAccepted();
    for (int p = 0; p < 6; ++p) OnUserInfo(t(), UserInfoFor(p));
    fp.socket.ClearSent();
    fp.sound.played.clear();
    ClearTicker(t());
  }
  std::vector<std::string>& History() { return t().forms["Talk"].w("Text1").items; }
  std::string& ChatBox() { return t().window.w("Chat").caption; }
  void Show(const Frame& f) { ShowChatMessage(t(), f); }
  // Sends every queued frame and returns the chat frames that left.
  std::vector<Frame> SentChat() {
    Tick(4);
    std::vector<Frame> out;
    for (const Frame& f : Sent()) {
      if (IsType(f, MsgType::Chat)) out.push_back(f);
    }
    return out;
  }
};

}  // namespace vorlan::testing
