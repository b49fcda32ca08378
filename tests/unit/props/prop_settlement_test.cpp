// The settlement that waits for the plug-in's prizes, and a close that
// arrives meanwhile.
#include <gtest/gtest.h>

#include "prop_fixture.h"
#include "unit/settlement/settlement_fixture.h"

namespace vorlan::testing {
namespace {

// Each of the six players has a nickname, 1000 gold and seat bit 1 << p, so the results can be
// settled.
class PropSettlementTest : public PropFixture {
 protected:
  void SetUp() override {
    PropFixture::SetUp();
    Ready();
    t().table.seats[0].seatBit = 1;
    for (int p = 0; p < kSeats; ++p) {
      t().table.players[p].nickname = "玩家" + std::to_string(p);
      t().table.players[p].gold = 1000;
      t().table.seats[p].seatBit = static_cast<uint8_t>(1u << p);
    }
  }
  // Six hand results, then enough ticks for the pump to dispatch each of them.
  void SixResults() {
    for (int s = 0; s < kSeats; ++s) {
      Result r;
      r.seat = s;
      Receive(HandResult(r));
    }
    Tick(kSeats + 2);
  }
  bool BoardShown() { return t().forms["Score"].visible; }
};

// With no type 46 frame, settlement calls InitShowEnd and initshownext 0, jumps to stage 2 and
// shows the board.
TEST_F(PropSettlementTest, WithoutPrizeDataTheBoardComesAtOnce) {
  SixResults();
  EXPECT_TRUE(BoardShown());
  EXPECT_EQ(plugin.Count("InitShowEnd"), 1);
  EXPECT_EQ(plugin.Last("initshownext")->numbers, std::vector<int64_t>{0});
  EXPECT_EQ(t().props.propSettlementStage, 2);
}

// While the fake reports incomplete scores, settlement stays at stage 1 and the board waits. The
// first tick that reports 1 moves it to stage 2.
TEST_F(PropSettlementTest, TheBoardWaitsForCompleteScores) {
  plugin.scoreResult = 0;
  Receive(MakeFrame(MsgType::PropScore));
  SixResults();
  EXPECT_FALSE(BoardShown());
  EXPECT_EQ(t().props.propSettlementStage, 1);
  plugin.scoreResult = 1;
  plugin.scoreTexts[0] = "宝箱奖励|金币 50";
  plugin.scoreGold[0] = 50;
  Tick();
  EXPECT_TRUE(BoardShown());
  EXPECT_EQ(t().props.propSettlementStage, 2);
}

// A plug-in that never completes is given up on: the board is still hidden at 5 s and shown by 11
// s.
TEST_F(PropSettlementTest, APluginThatNeverCompletesDoesNotHoldTheBoardForever) {
  plugin.scoreResult = 0;
  Receive(MakeFrame(MsgType::PropScore));
  SixResults();
  Advance(5000);
  EXPECT_FALSE(BoardShown());
  Advance(6000);
  EXPECT_TRUE(BoardShown());
}

// A close requested at stage 1 is only recorded. The plug-in stays ready until the board shows,
// and then InitExit runs and the state is not-tried.
TEST_F(PropSettlementTest, ACloseDuringThePropSettlementWaitsForTheBoard) {
  plugin.scoreResult = 0;
  Receive(MakeFrame(MsgType::PropScore));
  SixResults();
  ASSERT_EQ(t().props.propSettlementStage, 1);
  RequestPropClose(t());
  EXPECT_TRUE(t().props.propCloseDeferred);
  EXPECT_EQ(plugin.Count("InitExit"), 0);
  EXPECT_TRUE(PropsReady(t()));
  plugin.scoreResult = 1;
  Tick();
  EXPECT_TRUE(BoardShown());
  EXPECT_EQ(plugin.Count("InitExit"), 1);
  EXPECT_EQ(State(), kPropStateNotTried);
}

// Closing the plug-in directly releases the board at once.
TEST_F(PropSettlementTest, AClosedPluginLetsAWaitingBoardThrough) {
  plugin.scoreResult = 0;
  Receive(MakeFrame(MsgType::PropScore));
  SixResults();
  ASSERT_FALSE(BoardShown());
  ClosePropPlugin(t(), 1);
  EXPECT_TRUE(BoardShown());
}

}  // namespace
}  // namespace vorlan::testing
