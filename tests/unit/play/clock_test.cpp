// The turn countdown on the virtual clock: its steps, its colours and
// warning, and what a turn that runs out does.
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "table/clock.h"

namespace vorlan::testing {
namespace {

// Adds two helpers to the play fixture: Seconds turns seconds into the milliseconds that Advance
// takes, and Passes keeps only the sent plays that decode as passes, so a test can count the
// passes that timeouts sent.
class TurnClockTest : public PlayFixture {
 protected:
  // Seconds after the report was dispatched, give or take a pump tick.
  void Seconds(double s) { Advance(static_cast<int64_t>(s * 1000)); }
  // Filters SentPlays by decoded kind; plays of cards are left out, so the size of the result
  // counts the turns that ran out while following.
  std::vector<Frame> Passes() {
    std::vector<Frame> out;
    for (const Frame& f : SentPlays()) {
      if (DecodePlay(f).kind == play::kPass) out.push_back(f);
    }
    return out;
  }
};

// Countdown 8 shows "8" and then drops one step per second. At 5 it turns from green to red, and
// the warning sound plays once for each shown value from 5 down to 0, which is six times. Reaching
// "0" sends nothing yet; only the next second ends the turn. That sends one pass, hides the
// number, disables the countdown job, clears canAct and puts countdown back to turnSeconds.
TEST_F(TurnClockTest, TheCountdownStepsOnceASecondAndTurnsRedWithAWarningFromFive) {
  Deal();
  Play({.actor = 5, .next = 0, .situation = 0, .cards = {MakeCard(3, kClubs)}, .countdown = 8});
  const Widget& number = W("Number");
  EXPECT_EQ(number.caption, "8");
  EXPECT_TRUE(number.visible);
  EXPECT_TRUE(W("Time_Img").visible);
  // Slightly over one second, so that the first step has fired even if the pump tick lands a
  // little late.
  Seconds(1.05);
  EXPECT_EQ(number.caption, "7");
  EXPECT_EQ(number.color, (Color{0, 255, 0}));
  Seconds(1);
  EXPECT_EQ(number.caption, "6");
  EXPECT_EQ(fp.sound.CountOf("music/tishi.wav"), 0);
  Seconds(1);
  EXPECT_EQ(number.caption, "5");
  EXPECT_EQ(number.color, (Color{255, 0, 0}));
  EXPECT_EQ(fp.sound.CountOf("music/tishi.wav"), 1);
  Seconds(5);
  EXPECT_EQ(number.caption, "0");
  EXPECT_EQ(fp.sound.CountOf("music/tishi.wav"), 6);
  EXPECT_TRUE(Passes().empty());
  // One more second: the turn has run out and we pass.
  Seconds(1);
  EXPECT_EQ(Passes().size(), 1u);
  EXPECT_FALSE(number.visible);
  EXPECT_FALSE(t().link.jobs[kJobTurnCountdown].enabled);
  EXPECT_FALSE(t().play.canAct);
  EXPECT_EQ(t().table.countdown, t().table.turnSeconds);
}

// The countdown field of the play sets the starting number: 30 shows "30" and 2 shows "2", but 0
// and 1 both fall back to "20".
TEST_F(TurnClockTest, TheCountdownStartsAtByte255OrAtTwenty) {
  Deal();
  for (auto [byte255, shown] : {std::pair{uint8_t{30}, "30"}, std::pair{uint8_t{1}, "20"},
                                std::pair{uint8_t{0}, "20"}, std::pair{uint8_t{2}, "2"}}) {
    Play({.actor = 5, .next = 1, .countdown = byte255});
    EXPECT_EQ(W("Number").caption, shown);
  }
}

// With the fixture's default login the second timeout in a row switches auto-play on. The first
// timeout only passes. The second, while leading, plays the lowest card, turns on autoPlay and
// timeoutAutoPlay, resets timeoutCount to 0 and minimises the window. After that a turn lasts one
// second and the hint engine chooses the play.
TEST_F(TurnClockTest, TimeoutsSwitchAutoPlayOnAfterMaxTimeouts) {
  // Login byte 10 = 3: two timeouts in a row hand the turns to auto-play.
  Deal();
  Play({.actor = 5, .next = 0, .situation = 0, .cards = {MakeCard(14, kClubs)}});
  // A 20-second countdown needs 20 steps to reach 0 and one more second to run out, so 21.2 s is
  // just past the timeout.
  Seconds(21.2);
  auto first = Passes();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(t().table.timeoutCount, 1);
  EXPECT_FALSE(t().table.autoPlay);

  // The second runs out while we lead: the last (lowest) card goes out.
  fp.socket.ClearSent();
  Play({.actor = 5, .next = 0, .situation = 1});
  EXPECT_TRUE(t().table.mustLead);
  // 20.5 s is still before the 21-second timeout, so nothing may have gone out yet; the extra
  // second then crosses it.
  Seconds(20.5);
  EXPECT_TRUE(SentPlays().empty());
  Seconds(1);
  auto plays = SentPlays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(DecodePlay(plays[0]).kind, play::kPlay);
  EXPECT_EQ(DecodePlay(plays[0]).count, 1);
  EXPECT_EQ(RankOf(DecodePlay(plays[0]).cards[0]), 3);
  // Nine cards were dealt and one went out.
  EXPECT_EQ(t().table.seats[0].cardCount, 8);
  EXPECT_TRUE(t().table.autoPlay);
  EXPECT_TRUE(t().table.timeoutAutoPlay);
  EXPECT_EQ(t().table.timeoutCount, 0);
  EXPECT_TRUE(t().window.minimised);
  ASSERT_FALSE(SysCommands().empty());
  EXPECT_EQ(SysCommands().back(), kScMinimize);

  // From now on our turns last a second and the hint engine plays them.
  fp.socket.ClearSent();
  Play({.actor = 5, .next = 0, .situation = 0, .cards = {MakeCard(6, kClubs)}});
  // One-second turns: 2.2 s covers the step to 0 and the second after it, so the hint engine's
  // play has been sent.
  EXPECT_EQ(t().table.turnSeconds, 1);
  EXPECT_EQ(W("Number").caption, "1");
  Seconds(2.2);
  plays = SentPlays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(DecodePlay(plays[0]).kind, play::kPlay);
  EXPECT_EQ(RankOf(DecodePlay(plays[0]).cards[0]), 7);  // the lowest card that beats the six
  EXPECT_EQ(t().table.seats[0].cardCount, 7);
}

// When auto-play is already on and the last play is an 18 that nothing in the hand beats, the
// timeout sends a pass, the hand keeps all 9 cards and canAct is cleared.
TEST_F(TurnClockTest, AutoPlayPassesWhenNothingBeats) {
  Deal();
  t().table.autoPlay = t().table.timeoutAutoPlay = true;
  Play({.actor = 5, .next = 0, .situation = 0, .cards = {MakeCard(18, 0)}});
  Seconds(2.2);
  auto plays = SentPlays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(DecodePlay(plays[0]).kind, play::kPass);
  EXPECT_EQ(t().table.seats[0].cardCount, 9);
  EXPECT_FALSE(t().play.canAct);
}

// Seat 2's countdown of 3 runs out after about 4 s. The warning, the pass and the timeout count
// are kept for the user's own turn, so this only hides the number and the clock picture and resets
// countdown.
TEST_F(TurnClockTest, ATurnOfAnotherSeatRunningOutOnlyHidesTheCountdown) {
  Deal();
  Play({.actor = 5, .next = 2, .countdown = 3});
  Seconds(4.2);
  EXPECT_EQ(fp.sound.CountOf("music/tishi.wav"), 0) << "the warning is for the user's turn";
  EXPECT_TRUE(SentPlays().empty());
  EXPECT_FALSE(W("Number").visible);
  EXPECT_FALSE(W("Time_Img").visible);
  EXPECT_EQ(t().table.countdown, t().table.turnSeconds);
  EXPECT_EQ(t().table.timeoutCount, 0);
}

// Runs the clock tests with a login that sets no timeout limit.
class NoTimeoutLimitTest : public TurnClockTest {
 protected:
  // A value of 1 gives maxTimeouts 0, which the test checks first; 0 here means timeouts never
  // hand the turns to auto-play.
  NoTimeoutLimitTest() { timeoutsPlusOne_ = 1; }  // login byte 10 = 1: no limit
};

// Four turns of countdown 2 each run out after 3.2 s. Each one sends a pass and timeoutCount
// climbs to 4, but auto-play never starts and the window is never minimised.
TEST_F(NoTimeoutLimitTest, TimeoutsNeverSwitchAutoPlayOn) {
  Deal();
  EXPECT_EQ(t().table.maxTimeouts, 0);
  for (int turn = 0; turn < 4; ++turn) {
    Play({.actor = 5, .next = 0, .situation = 0, .cards = {MakeCard(14, kClubs)}, .countdown = 2});
    Seconds(3.2);
    EXPECT_FALSE(t().table.autoPlay) << turn;
  }
  EXPECT_EQ(Passes().size(), 4u);
  EXPECT_EQ(t().table.timeoutCount, 4);
  EXPECT_FALSE(t().window.minimised);
}

// After one timeout, a play made with the button clears timeoutCount back to 0. It also stops the
// countdown job and hides the number, and hides and disables the first operation button.
TEST_F(TurnClockTest, PlayingStopsTheCountdownAndTheButtonResetsTheTimeouts) {
  Deal();
  Play({.actor = 5, .next = 0, .situation = 0, .cards = {MakeCard(14, kClubs)}});
  Seconds(21.2);
  ASSERT_EQ(t().table.timeoutCount, 1);
  Play({.actor = 5, .next = 0, .situation = 1});
  Raise(MakeCard(3, kSpades));
  PlayButton();
  EXPECT_EQ(t().table.timeoutCount, 0);
  EXPECT_FALSE(t().link.jobs[kJobTurnCountdown].enabled);
  EXPECT_FALSE(W("Number").visible);
  EXPECT_FALSE(W("Operation", 0).visible);
  EXPECT_FALSE(W("Operation", 0).enabled);
}

}  // namespace
}  // namespace vorlan::testing
