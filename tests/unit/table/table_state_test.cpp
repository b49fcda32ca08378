/*
 * Tests table helpers on their own: seat-to-position mapping, the lowest-wealth rule, clearing
 * hand state, the hand reset and session-token handling in DispatchFrame. Most tests set table
 * fields directly on an unstarted fixture, and only the dispatch test calls Start first.
 */
#include <gtest/gtest.h>

#include "support/table_fixture.h"
#include "table/dispatch.h"
#include "table/seats.h"

namespace vorlan::testing {
namespace {

class TableStateTest : public TableFixture {};

TEST_F(TableStateTest, SeatsMapToPositionsAroundTheUser) {
  struct Case {
    uint8_t own, other;
    int position;
  } cases[] = {
      {8, 32, 2}, {8, 1, 3}, {8, 8, 0}, {1, 32, 5}, {0, 4, 2},  // unknown own seat counts as 0
      {8, 32 | 64, 2},                                          // bits above 5 are masked
  };
  // PositionOf reads the user's own seat bit from seats[0]. For example, own 1 and other 32 gives
  // 5, and a seat equal to the user's own gives 0.
  for (const Case& c : cases) {
    t().table.seats[0].seatBit = c.own;
    EXPECT_EQ(PositionOf(t(), c.other), c.position) << int(c.own) << " " << int(c.other);
  }
}

TEST_F(TableStateTest, LowestWealthIgnoresEmptyAndNegative) {
  // Zero marks an empty seat. The minimum of 3, 2 and 5 is 2, all-empty gives 0, and the negative
  // -4 is skipped, leaving the minimum of 7 and 9.
  t().table.seatWealth = {0, 3, 2, 0, 5, 0};
  EXPECT_EQ(LowestWealth(t()), 2);
  t().table.seatWealth = {};
  EXPECT_EQ(LowestWealth(t()), 0);
  t().table.seatWealth = {-4, 7, 0, 0, 0, 9};
  EXPECT_EQ(LowestWealth(t()), 7);
}

TEST_F(TableStateTest, ClearHandStateKeepsThePlayers) {
  t().table.seats[2].name = "bob";
  t().table.players[2].nickname = "小王";
  t().table.seats[2].cardCount = 5;
  t().table.seats[2].handSlots[3].pictureIndex = 3;
  t().table.userInfoCount = 4;
  t().table.handRunning = true;
  // Card counts, hand slots (reset to -1), userInfoCount and handRunning are cleared, while names
  // and nicknames survive.
  ClearHandState(t());
  EXPECT_EQ(t().table.seats[2].name, "bob");
  EXPECT_EQ(t().table.players[2].nickname, "小王");
  EXPECT_EQ(t().table.seats[2].cardCount, 0);
  EXPECT_EQ(t().table.seats[2].handSlots[3].pictureIndex, -1);
  EXPECT_EQ(t().table.userInfoCount, 0);
  EXPECT_FALSE(t().table.handRunning);
}

// leaveIsFreeHeld decides whether ResetTableForHand keeps leaveIsFree or clears it.
TEST_F(TableStateTest, ResetKeepsLeaveIsFreeOnlyWhenHeld) {
  t().table.leaveIsFree = true;
  t().table.leaveIsFreeHeld = true;
  ResetTableForHand(t());
  EXPECT_TRUE(t().table.leaveIsFree);
  t().table.leaveIsFreeHeld = false;
  ResetTableForHand(t());
  EXPECT_FALSE(t().table.leaveIsFree);
}

TEST_F(TableStateTest, DispatchKeepsTheSessionToken) {
  ASSERT_TRUE(Start());
  // Every dispatched frame, including one of unknown type 77, copies its token into sessionToken.
  // The only exception is ReconnectReply.
  DispatchFrame(t(), Marked(static_cast<MsgType>(77), 0x0102));
  EXPECT_EQ(t().link.sessionToken, 0x0102);
  DispatchFrame(t(), Marked(MsgType::ReconnectReply, 0x0A0B));
  EXPECT_EQ(t().link.sessionToken, 0x0102) << "a reconnect reply keeps the token";
  DispatchFrame(t(), Marked(MsgType::Chat, 0x0304));
  EXPECT_EQ(t().link.sessionToken, 0x0304);
}

}  // namespace
}  // namespace vorlan::testing
