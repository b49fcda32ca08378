#include <gtest/gtest.h>

#include "protocol/messages.h"
#include "server/wire.h"

namespace vorlan::server {
namespace {

Frame CannedFrom(uint8_t addressed, uint8_t addressee) {
  ChatMsg m;
  m.canned = 1;
  m.addressed = addressed;
  m.addresseeBit = addressee;
  m.clickedBit = 0x44;  // junk above the six seat bits
  m.clip = {1, 1, 1, 1, 0, 0, 3};
  return EncodeChat(m);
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
    const ChatMsg relayed = DecodeChat(*out);
    EXPECT_EQ(relayed.seatBit, 2);
    EXPECT_EQ(relayed.addressed, c.outAddressed) << int{c.addressee};
    EXPECT_EQ(relayed.addresseeBit, c.outAddressee) << int{c.addressee};
    EXPECT_EQ(relayed.clickedBit, 0x04);
  }
}

TEST(ChatRelay, BotPhrasesCarryTheBotsSex) {
  for (bool male : {true, false}) {
    const Frame f = BuildCannedPhrase(5, male, 2, 17);
    const ChatMsg said = DecodeChat(f);
    EXPECT_EQ(said.seatBit, 0x20);
    EXPECT_EQ(said.canned, 1);
    const std::array<uint8_t, 7> code = {1, static_cast<uint8_t>(male ? 1 : 0), 1, 2, 0, 1, 7};
    EXPECT_EQ(said.clip, code) << male;
    // What a bot says passes the relay's own checks.
    EXPECT_TRUE(RelayChat(f, 5));
  }
}

}  // namespace
}  // namespace vorlan::server
