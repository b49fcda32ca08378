#include <gtest/gtest.h>

#include "protocol/messages.h"
#include "server/wire.h"

namespace vorlan::server {
namespace {

Frame CannedFrom(uint8_t addressed, uint8_t addressee) {
  Frame f = MakeFrame(MsgType::Chat);
  f[chat::kCanned] = 1;
  f[chat::kAddressed] = addressed;
  f[chat::kAddressee] = addressee;
  f[chat::kClicked] = 0x44;  // junk above the six seat bits
  const uint8_t code[] = {1, 1, 1, 1, 0, 0, 3};
  std::copy(std::begin(code), std::end(code), f.begin() + chat::kClip);
  return f;
}

TEST(ChatRelay, AddressedPhrasesKeepTheirAddresseeWhenItIsOneSeat) {
  struct Case {
    uint8_t addressed, addressee;
    uint8_t outAddressed, outAddressee;
  } cases[] = {
      {1, 0x10, 1, 0x10},  // to seat 4
      {1, 0x00, 0, 0},     // no seat: to the table
      {1, 0x30, 0, 0},     // two seats: to the table
      {0, 0x10, 0, 0},     // not addressed: the byte is dropped
  };
  for (const Case& c : cases) {
    auto out = RelayChat(CannedFrom(c.addressed, c.addressee), 1);
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)[kSeatByte], 2);
    EXPECT_EQ((*out)[chat::kAddressed], c.outAddressed) << int{c.addressee};
    EXPECT_EQ((*out)[chat::kAddressee], c.outAddressee) << int{c.addressee};
    EXPECT_EQ((*out)[chat::kClicked], 0x04);
  }
}

TEST(ChatRelay, BotPhrasesCarryTheBotsSex) {
  for (bool male : {true, false}) {
    const Frame f = BuildCannedPhrase(5, male, 2, 17);
    EXPECT_EQ(f[kSeatByte], 0x20);
    EXPECT_EQ(f[chat::kCanned], 1);
    const uint8_t code[] = {1, static_cast<uint8_t>(male ? 1 : 0), 1, 2, 0, 1, 7};
    EXPECT_TRUE(std::equal(std::begin(code), std::end(code), f.begin() + chat::kClip)) << male;
    // What a bot says passes the relay's own checks.
    EXPECT_TRUE(RelayChat(f, 5));
  }
}

}  // namespace
}  // namespace vorlan::server
