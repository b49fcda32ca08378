// A line lost during a hand, on the virtual clock: the attempts, the
// reconnect request, the server's answer and the limit.
#include <gtest/gtest.h>

#include "app/reconnect.h"
#include "protocol/messages.h"
#include "transport/login_frame.h"
#include "unit/play/play_fixture.h"

namespace vorlan::testing {
namespace {

// Both values are stamped into the deal and must come back in the reconnect request built from the
// link.
constexpr uint32_t kHand = 0x01020304;
constexpr uint16_t kToken = 0xABCD;

class ReconnectTest : public PlayFixture {
 protected:
  // A hand under way, the turn ours with its countdown running, and the
  // server's token in the deal.
  void DealtAndOurTurn() {
    Frame deal = DealFrame(PlainHand(), kHand);
    WriteBE16(deal, kTokenOffset, kToken);
    Deliver(deal);
    // The report gives the turn to seat 0 with a 20-second countdown, which makes the turn
    // countdown job run.
    Frame report = ReportFrame({.actor = 5, .next = 0, .situation = 1, .countdown = 20});
    WriteBE16(report, kTokenOffset, kToken);
    Deliver(report);
    ASSERT_TRUE(t().table.handRunning);
    ASSERT_TRUE(t().link.jobs[kJobTurnCountdown].enabled);
  }
  // The line drops; returns when the monitor has seen it.
  int64_t LoseLine() {
    fp.socket.PeerCloses();
    // Two pump ticks are enough for the connection monitor to notice the closed peer and freeze
    // the countdowns.
    Tick(2);
    EXPECT_FALSE(t().table.countdownsEnabled);
    return fp.loop.NowMs();
  }
  // Advances tick by tick until the socket has been opened again.
  int64_t NextConnect(int64_t limitMs) {
    const int before = fp.socket.connects;
    const int64_t end = fp.loop.NowMs() + limitMs;
    while (fp.loop.NowMs() < end && fp.socket.connects == before && !fp.loop.exitCode()) Tick();
    return fp.socket.connects > before ? fp.loop.NowMs() : -1;
  }
  void GiveUpAfterTwentyOneAttempts(bool refuse);
  void Reply(uint8_t result, uint16_t token = 0x1111) {
    // Any result other than 1 means refused. The default token 0x1111 differs from kToken, so
    // tests can see whether the reply's token replaced the session's.
    Frame f = EncodeReconnectReply({result == 1});
    WriteBE16(f, kTokenOffset, token);
    Deliver(f);
  }
};

TEST_F(ReconnectTest, TheFirstAttemptComesThreeSecondsAfterTheLossWithTheRequest) {
  DealtAndOurTurn();
  fp.windows.delivered.clear();
  const int64_t lost = LoseLine();
  const int64_t attempt = NextConnect(5000);
  ASSERT_GT(attempt, 0);
  // The attempt must land within 100 ms either side of one reconnect interval after the loss.
  EXPECT_GE(attempt - lost, kReconnectIntervalMs - 100);
  EXPECT_LE(attempt - lost, kReconnectIntervalMs + 100);
  EXPECT_EQ(TickerLineOf(t(), 0), "正在重新连接服务器...");
  EXPECT_EQ(TickerLineOf(t(), 1), "");

  Tick(4);  // the connect job
  ASSERT_EQ(Sent().size(), 1u);
  // The request carries the reconnect flag, the name and key from kArgs, and kToken and kHand from
  // the deal.
  const Frame expected = *EncodeLogin({true, "alice", "k3y-0123", 0xABCD, 0x01020304});
  EXPECT_EQ(Sent()[0], expected);
  EXPECT_EQ(t().link.loginFrame, expected) << "the login frame stays the request";
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{22, 771}));
  EXPECT_FALSE(t().forms["frmReconnect"].visible) << "the controller is never shown";

  Advance(kReconnectIntervalMs);
  // Two connects: the one at startup and this single reconnect.
  EXPECT_EQ(fp.socket.connects, 2) << "a connected line is not attempted again";
  EXPECT_FALSE(t().timers.reconnect->Enabled());
}

TEST_F(ReconnectTest, AnAcceptedReplyResumesTheFrozenCountdownAndKeepsTheToken) {
  DealtAndOurTurn();
  Advance(2000);
  const int16_t before = t().table.countdown;
  LoseLine();
  // 3500 ms covers the attempt at one interval after the loss, while the countdown is still
  // frozen.
  Advance(3500);
  EXPECT_EQ(t().table.countdown, before) << "frozen while the line is down";

  Reply(1, 0x1111);
  EXPECT_TRUE(t().table.countdownsEnabled);
  EXPECT_TRUE(t().link.reconnected);
  EXPECT_FALSE(t().link.reconnecting);
  EXPECT_EQ(t().link.sessionToken, kToken) << "the reply's token is not the session's";
  EXPECT_EQ(TickerLineOf(t(), 0), "正在重连服务器，请等待...！");
  EXPECT_EQ(TickerLineOf(t(), 1), "");
  // 2100 ms after the accepted reply, at least one countdown second has passed.
  Advance(2100);
  EXPECT_LT(t().table.countdown, before) << "the countdown goes on";
  EXPECT_FALSE(fp.loop.exitCode());
}

TEST_F(ReconnectTest, AReportRepeatedByAServerBackFromARestartIsTakenOnce) {
  DealtAndOurTurn();
  auto stamped = [](Report r) {
    Frame f = ReportFrame(r);
    WriteBE16(f, kTokenOffset, kToken);
    return f;
  };
  const Frame pair = stamped({.actor = 3, .next = 4, .situation = 1,
                              .cards = {MakeCard(6, kHearts), MakeCard(6, kClubs)}});
  const Frame single = stamped({.actor = 4, .next = 5, .cards = {MakeCard(9, kSpades)}});
  Deliver(pair);
  ASSERT_EQ(t().table.seats[3].cardCount, 7);
  // Each delivery of the pair removes two cards from seat 3, so a repeat outside a reconnect
  // counts again.
  Deliver(pair);
  ASSERT_EQ(t().table.seats[3].cardCount, 5) << "without a reconnect, a repeat is a play of its own";
  LoseLine();
  ASSERT_GT(NextConnect(5000), 0);
  Tick(4);
  Reply(1, 0x1111);
  // Right after an accepted reconnect, a frame equal to the last one received before the loss is
  // dropped.
  Deliver(pair);  // the restarted server cannot know the report went out before the stop
  EXPECT_EQ(t().table.seats[3].cardCount, 5) << "a direct repeat was seen already";
  Deliver(single);
  EXPECT_EQ(t().table.seats[4].cardCount, 8);
  // A single from seat 4 came in between, so the same pair is no longer a direct repeat and takes
  // two more cards.
  Deliver(pair);
  EXPECT_EQ(t().table.seats[3].cardCount, 3) << "the same frame after another is new";
}

TEST_F(ReconnectTest, ARefusedReplyRestoresTheLobbyAndEnds) {
  DealtAndOurTurn();
  LoseLine();
  // The extra 300 ms lets the attempt connect and send its request before the refusal arrives.
  Advance(kReconnectIntervalMs + 300);
  fp.windows.delivered.clear();
  Reply(0);
  ASSERT_EQ(fp.dialogs.boxes.size(), 1u);
  EXPECT_EQ(fp.dialogs.boxes[0].first, "重连服务器失败，退出后请重新入座！");
  // Clearing delivered just before the reply leaves the restore as the only system command.
  EXPECT_EQ(SysCommands(), std::vector<uint32_t>{kScRestore});
  EXPECT_EQ(fp.loop.exitCode(), kExitReconnectFailed);
}

// Each attempt starts afresh three seconds after the last, whether the
// connection was refused at once or never completed (then the connect job's
// wait is still running when the next attempt comes); the 22nd tick gives up.
void ReconnectTest::GiveUpAfterTwentyOneAttempts(bool refuse) {
  DealtAndOurTurn();
  fp.socket.refuseConnects = refuse;
  // With acceptConnects false and refuseConnects false, a connect neither succeeds nor fails, so
  // it hangs.
  fp.socket.acceptConnects = false;
  const int first = fp.socket.connects;
  fp.windows.delivered.clear();
  const int64_t lost = LoseLine();
  std::vector<int64_t> attempts;
  // With a 3000 ms interval, giving up takes 22 × 3000 = 66000 ms, under the 70000 ms bound.
  while (!fp.loop.exitCode() && fp.loop.NowMs() - lost < 70000) {
    const int before = fp.socket.connects;
    Tick();
    if (fp.socket.connects > before) attempts.push_back(fp.loop.NowMs());
  }
  EXPECT_EQ(fp.socket.connects - first, kMaxReconnectAttempts);
  // Spacing is checked only for refused attempts. Hanging ones overlap the connect job's wait, so
  // their counted times can shift.
  if (refuse) {
    ASSERT_EQ(attempts.size(), std::size_t{kMaxReconnectAttempts});
    for (std::size_t i = 1; i < attempts.size(); ++i) {
      EXPECT_NEAR(attempts[i] - attempts[i - 1], kReconnectIntervalMs, 50) << i;
    }
  }
  EXPECT_EQ(TickerLineOf(t(), 0), "正在重新连接服务器...") << "a reconnect keeps its line";
  EXPECT_NEAR(fp.loop.NowMs() - lost, 22 * kReconnectIntervalMs, 100);
  ASSERT_EQ(fp.dialogs.boxes.size(), 1u);
  EXPECT_EQ(fp.dialogs.boxes[0].first, "重连失败，请检查您的网络！");
  EXPECT_EQ(SysCommands(), std::vector<uint32_t>{kScRestore});
  EXPECT_EQ(fp.loop.exitCode(), kExitReconnectFailed);
}

TEST_F(ReconnectTest, TwentyOneRefusedAttemptsThenTheClientGivesUp) {
  GiveUpAfterTwentyOneAttempts(/*refuse=*/true);
}

TEST_F(ReconnectTest, TwentyOneHangingAttemptsThenTheClientGivesUp) {
  GiveUpAfterTwentyOneAttempts(/*refuse=*/false);
}

TEST_F(ReconnectTest, ALineLostBetweenHandsIsNotReconnected) {
  // No deal was delivered, so no hand is running when the line drops.
  ASSERT_FALSE(t().table.handRunning);
  const int connects = fp.socket.connects;
  LoseLine();
  Advance(4 * kReconnectIntervalMs);
  EXPECT_EQ(fp.socket.connects, connects);
  EXPECT_FALSE(t().timers.reconnect->Enabled());
  EXPECT_FALSE(t().timers.keepAlive->Enabled()) << "nothing to keep alive";
  EXPECT_EQ(TickerLineOf(t(), 0), "与服务器的连接已断开，请返回大厅重新入座！");
  EXPECT_TRUE(fp.dialogs.boxes.empty());
  EXPECT_FALSE(fp.loop.exitCode());

  // The lobby's "reopen" still works, and logs in afresh.
  fp.socket.ClearSent();
  // Message 22 from the lobby reopens the table, and the connect job sends a fresh login rather
  // than a reconnect request.
  fp.windows.ToTable(22);
  Tick(4);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_TRUE(IsType(Sent()[0], MsgType::Login));
}

TEST_F(ReconnectTest, AFrameCutOffByTheLossIsDroppedAndWholeOnesStay) {
  DealtAndOurTurn();
  // A whole frame and the first 100 bytes of the next arrive, then the line
  // drops before the pump took either.
  Frame whole = MakeFrame(MsgType::ReadyReport);
  // 0x0707 differs from both kToken and 0x1111, so only this frame can set the session token to
  // it.
  WriteBE16(whole, kTokenOffset, 0x0707);
  std::vector<uint8_t> bytes(whole.begin(), whole.end());
  // The 100 bytes of 0x55 are the start of a frame that the loss cuts off and that must be
  // dropped.
  bytes.insert(bytes.end(), 100, 0x55);
  fp.socket.Deliver(bytes);
  fp.socket.PeerCloses();
  Advance(kReconnectIntervalMs + 400);
  // One reconnect after the initial connect, made within the interval plus 400 ms.
  ASSERT_EQ(fp.socket.connects, 2);
  Reply(1, 0x1111);
  Tick(4);
  EXPECT_EQ(t().link.sessionToken, 0x0707) << "the whole frame was dispatched";
  EXPECT_TRUE(t().link.reconnected) << "the reply was read on a frame boundary";
  EXPECT_EQ(TickerLineOf(t(), 0), "正在重连服务器，请等待...！");
}

TEST_F(ReconnectTest, FramesQueuedWhileTheLineIsDownFollowTheRequest) {
  DealtAndOurTurn();
  LoseLine();
  Frame keepAlive = KeepAliveFrame(kOwnBit);
  // A keep-alive sent while the line is down is queued and goes out behind the reconnect request,
  // not ahead of it.
  SendFrame(t().link, keepAlive);
  Advance(kReconnectIntervalMs + 400);
  std::vector<MsgType> types;
  for (const Frame& f : Sent()) types.push_back(TypeOf(f));
  EXPECT_EQ(types, (std::vector<MsgType>{MsgType::ReconnectRequest, MsgType::KeepAlive}));
}

}  // namespace
}  // namespace vorlan::testing
