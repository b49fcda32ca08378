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
  Frame f = MakeFrame(MsgType::UserInfo);
  f[kSeatByte] = 8;
  WriteGbkText(f, info::kNickname, info::kNicknameLen, kNickAt[position]);
  WriteByteText(f, info::kFace, "m1");
  f[info::kSex] = sex;
  WriteLE64(f, info::kGold, 5000);
  WriteByteText(f, info::kAccount, accounts[position]);
  f[info::kSeatWord] = kBitAt[position];
  return f;
}

// A typed line from the player at `position` (-1: a notice of the server).
inline Frame TypedLine(int position, const std::string& text, bool addressed = false) {
  Frame f = MakeFrame(MsgType::Chat);
  f[kSeatByte] = position < 0 ? 0 : kBitAt[position];
  f[chat::kAddressed] = addressed ? 1 : 0;
  WriteGbkText(f, chat::kText, chat::kTextEnd - chat::kText, text);
  return f;
}

// A canned phrase from `position`, as the server relays it.
inline Frame Phrase(int position, int list, int index, bool male = true, int addressee = -1) {
  Frame f = MakeFrame(MsgType::Chat);
  f[kSeatByte] = kBitAt[position];
  f[chat::kCanned] = 1;
  const uint8_t d[7] = {1, static_cast<uint8_t>(male ? 1 : 0), 1, static_cast<uint8_t>(list),
                        static_cast<uint8_t>(index / 100), static_cast<uint8_t>(index / 10 % 10),
                        static_cast<uint8_t>(index % 10)};
  for (int i = 0; i < 7; ++i) f[chat::kClip + i] = d[i];
  if (addressee >= 0) {
    f[chat::kAddressed] = 1;
    f[chat::kAddressee] = kBitAt[addressee];
  }
  return f;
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
