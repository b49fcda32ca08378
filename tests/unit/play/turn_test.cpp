// What the deal and the play reports do at table level: whose turn it is,
// the action buttons, pass marks and the turn length.
#include <gtest/gtest.h>

#include "play_fixture.h"

namespace vorlan::testing {
namespace {

class TurnTest : public PlayFixture {};

TEST_F(TurnTest, TheDealReadsTheHandNumberAndBringsAMinimisedTableBack) {
  t().window.minimised = true;
  const Frame deal = DealFrame(PlainHand(), 12345);
  Deliver(deal);
  EXPECT_EQ(t().table.handNumber, 12345u);
  EXPECT_FALSE(t().window.minimised);
  ASSERT_FALSE(SysCommands().empty());
  EXPECT_EQ(SysCommands().back(), kScMinimize);
  EXPECT_EQ(Posted().back(), 1127u);
  EXPECT_FALSE(t().timers.keepAlive->Enabled());

  // Not when timeouts switched auto-play on.
  t().window.minimised = true;
  t().table.timeoutAutoPlay = true;
  Deliver(deal);
  EXPECT_TRUE(t().window.minimised);
}

TEST_F(TurnTest, LeadingShowsPlayAndHintButNoPass) {
  Deal();
  Play({.actor = 5, .next = 0, .situation = 1, .countdown = 1});
  EXPECT_TRUE(t().table.mustLead);
  EXPECT_TRUE(t().table.myTurn);
  EXPECT_TRUE(t().play.canAct);
  EXPECT_TRUE(t().play.turnOpen);
  EXPECT_TRUE(W("Operation", 0).visible && W("Operation", 0).enabled);
  EXPECT_TRUE(W("Operation", 1).visible && W("Operation", 1).enabled);
  EXPECT_FALSE(W("Operation", 2).visible);
  EXPECT_FALSE(W("Operation", 2).enabled);
  EXPECT_EQ(W("Number").caption, "20");
  EXPECT_EQ(t().table.turnSeconds, 25);
  // The countdown sits beside us.
  EXPECT_EQ(W("Time_Img").left, 752);
  EXPECT_EQ(W("Time_Img").top, 528);
  EXPECT_EQ(W("Number").left, 800);
  EXPECT_EQ(W("Number").top, 533);

  // Following: all three buttons, a 15-second turn length.
  Play({.actor = 5, .next = 0, .situation = 0, .cards = {MakeCard(4, kClubs)}});
  EXPECT_FALSE(t().table.mustLead);
  EXPECT_TRUE(W("Operation", 2).visible);
  EXPECT_EQ(t().table.turnSeconds, 15);
}

TEST_F(TurnTest, AnotherSeatsTurnGivesUsNothingToDo) {
  Deal();
  Play({.actor = 1, .next = 3, .situation = 0, .cards = {MakeCard(4, kClubs)}});
  EXPECT_FALSE(t().table.myTurn);
  EXPECT_FALSE(t().play.canAct);
  EXPECT_FALSE(W("Operation", 0).visible);
  EXPECT_EQ(W("Time_Img").left, 390);
  EXPECT_EQ(W("Time_Img").top, 95);
  // The end of the hand names nobody next, which is not our turn either.
  Play({.actor = 3, .next = -1, .situation = 10, .cards = {MakeCard(5, kClubs)}});
  EXPECT_FALSE(t().table.myTurn);
  EXPECT_FALSE(t().play.canAct);
}

TEST_F(TurnTest, PassMarksShowOnlyOnceCardsHaveLeftTheHands) {
  Deal();
  // The very first action of a hand: all 54 cards still held.
  Play({.actor = 2, .next = 3, .situation = 0});
  EXPECT_FALSE(W("imgGuo", 2).visible);
  Play({.actor = 3, .next = 4, .situation = 0, .cards = {MakeCard(4, kClubs)}});
  Play({.actor = 4, .next = 5, .situation = 0});
  EXPECT_TRUE(W("imgGuo", 4).visible);
  EXPECT_EQ(W("imgGuo", 4).picture, t().ui.pictures.passMarks[3]);
  // The next report hides it again.
  Play({.actor = 5, .next = 0, .situation = 0});
  EXPECT_FALSE(W("imgGuo", 4).visible);
  EXPECT_TRUE(W("imgGuo", 5).visible);
}

TEST_F(TurnTest, ANewTrickClearsTheTableAndTheLastPlay) {
  Deal();
  Play({.actor = 3, .next = 4, .situation = 0, .cards = {MakeCard(4, kClubs)}});
  ASSERT_TRUE(W("cardImage3", 0).visible);
  ASSERT_EQ(t().play.lastPlay.lastPlayGroupSize, 1);
  Play({.actor = 4, .next = 3, .situation = 1});
  EXPECT_FALSE(W("cardImage3", 0).visible);
  EXPECT_EQ(t().play.lastPlay.lastPlayGroupSize, 0);
}

TEST_F(TurnTest, AutoPlayMakesEveryTurnOneSecond) {
  Deal();
  t().table.autoPlay = true;
  for (uint8_t situation : {0, 1, 9}) {
    t().table.turnSeconds = 20;
    Play({.actor = 5, .next = 2, .situation = situation});
    EXPECT_EQ(t().table.turnSeconds, 1);
  }
}

}  // namespace
}  // namespace vorlan::testing
