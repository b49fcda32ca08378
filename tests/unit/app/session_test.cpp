// The lobby's messages, keep-alive, the connection monitor and the teardown.
#include <gtest/gtest.h>

#include "support/table_fixture.h"
#include "app/leave.h"
#include "app/lobby.h"

namespace vorlan::testing {
namespace {

// Each test starts from a table that StartConnected has already connected. ClearRecords and
// SentLeaveFrame let a test look only at what one step produced.
class SessionTest : public TableFixture {
 protected:
  // The base fixture's SetUp runs first so that StartConnected works on a fully prepared fixture.
  void SetUp() override {
    TableFixture::SetUp();
    StartConnected();
  }
  // Empties both the sent-frame record and the delivered-message record, so later checks see only
  // what follows this call.
  void ClearRecords() {
    fp.socket.ClearSent();
    fp.windows.delivered.clear();
  }
  // Matches any TableNotice of kind notice::kStatus whatever its seat bit, so it answers "was a
  // leave frame sent at all".
  bool SentLeaveFrame() {
    for (const Frame& f : Sent()) {
      if (IsType(f, MsgType::TableNotice) && NoticeKindOf(f) == notice::kStatus) return true;
    }
    return false;
  }
};

// The table reads as follows: 1125 is answered with 1125 only while a hand runs and with 1024
// otherwise. 771 is answered with 1126 while a login reply is awaited, whatever the hand, and with
// 1125 when a hand runs and no reply is awaited.
TEST_F(SessionTest, StatusQueriesAreAnswered) {
  struct Case {
    uint32_t query;
    bool awaiting, handRunning;
    uint32_t answer;
  } cases[] = {
      {1125, false, false, 1024}, {1125, false, true, 1125}, {1125, true, false, 1024},
      {771, true, false, 1126},   {771, true, true, 1126},   {771, false, true, 1125},
  };
  for (const Case& c : cases) {
    // Cleared per case so that Posted() holds exactly this case's single answer.
    ClearRecords();
    t().link.awaitingLoginReply = c.awaiting;
    t().table.handRunning = c.handRunning;
    fp.windows.ToTable(c.query);
    EXPECT_EQ(Posted(), std::vector<uint32_t>{c.answer}) << c.query;
    // These queries are answered locally and no case puts a frame on the socket.
    EXPECT_TRUE(Sent().empty());
  }
}

// Unlike the 771 rows above, after LoginAccepted this query takes the leave path: a leave notice
// goes out, the socket closes and 1024 is posted.
TEST_F(SessionTest, IdleQueryLeavesTheTable) {
  LoginAccepted();
  ClearRecords();
  fp.windows.ToTable(771);
  EXPECT_TRUE(SentLeaveFrame());
  EXPECT_EQ(fp.socket.State(), SocketState::Closed);
  EXPECT_EQ(Posted(), std::vector<uint32_t>{1024});
}

TEST_F(SessionTest, LeaveNowSendsTheLeaveFrameBeforeClosing) {
  LoginAccepted();
  // A known seat bit lets the leave frame be compared byte for byte with LeaveFrame(4).
  t().table.seats[0].seatBit = 4;
  ClearRecords();
  int64_t before = fp.loop.NowMs();
  fp.windows.ToTable(1024);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], LeaveFrame(4));
  // The fake loop's clock must move at least 400 ms between sending and closing, which shows the
  // wait ran on the loop.
  EXPECT_GE(fp.loop.NowMs() - before, 400) << "the frame gets time to leave";
  EXPECT_EQ(fp.socket.State(), SocketState::Closed);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(t().table.ownSeatBit(), 0);
  EXPECT_FALSE(t().timers.bong->Enabled());
  EXPECT_FALSE(t().timers.keepAlive->Enabled());
}

// After a reconnect the same leave waits at least 800 ms, twice the wait checked above. LeaveTable
// also clears reconnectAllowed.
TEST_F(SessionTest, LeaveWaitIsLongerAfterAReconnect) {
  t().link.reconnected = true;
  int64_t before = fp.loop.NowMs();
  LeaveTable(t());
  EXPECT_GE(fp.loop.NowMs() - before, 800);
  EXPECT_FALSE(t().link.reconnectAllowed);
}

TEST_F(SessionTest, ReopenConnectsAndLogsInAgain) {
  LoginAccepted();
  fp.windows.ToTable(1024);
  ClearRecords();
  fp.windows.ToTable(22);
  // Two connects in all: the one StartConnected made and the one this message starts.
  EXPECT_EQ(fp.socket.connects, 2);
  // Four pump ticks pass before the posts and the resent login frame are checked.
  Tick(4);
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{22, 771}));
  ASSERT_EQ(Sent().size(), 1u);
  // The login frame kept in link.loginFrame is what gets resent, and it is the only frame.
  EXPECT_EQ(Sent()[0], t().link.loginFrame);
  EXPECT_TRUE(fp.browser.proxy.empty()) << "without a proxy, web pages go direct";
}

TEST_F(SessionTest, SystemCommandsMoveTheTableWindow) {
  fp.windows.ToTable(kWmSysCommand, kScMinimize);
  EXPECT_TRUE(t().window.minimised);
  fp.windows.ToTable(kWmSysCommand, kScRestore);
  EXPECT_FALSE(t().window.minimised);
}

// 320 ticks must span enough time for exactly three keep-alives, each about 5000 ms after the last
// (within 60 ms). The first one carries the seat bit set below.
TEST_F(SessionTest, KeepAliveEveryFiveSecondsBetweenHands) {
  LoginAccepted();
  t().table.seats[0].seatBit = 2;
  t().forms["ChuPai"].Show();
  // Only frames are counted here, so the delivered-message record is left alone.
  fp.socket.ClearSent();
  std::vector<int64_t> times;
  for (int i = 0; i < 16 * 20; ++i) {
    std::size_t before = Sent().size();
    Tick();
    // A tick is recorded once even if it sent more than one frame.
    if (Sent().size() > before) times.push_back(fp.loop.NowMs());
  }
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1] - times[0], 5000, 60);
  EXPECT_NEAR(times[2] - times[1], 5000, 60);
  EXPECT_EQ(Sent()[0], KeepAliveFrame(2));
  // ChuPai was shown before the loop, so its hiding can only come from a keep-alive.
  EXPECT_FALSE(t().forms["ChuPai"].visible) << "a keep-alive hides the illegal-play notice";
}

// On the fixture's table reconnection is allowed, so a peer close stops the countdowns and
// switches the monitor job off. The second table never gets a login reply and keeps polling until
// the lobby window is gone, then exits with kExitNoLobby.
TEST_F(SessionTest, MonitorStartsTheReconnectOnlyWhenAllowed) {
  LoginAccepted();
  ASSERT_TRUE(t().link.reconnectAllowed);
  ASSERT_TRUE(t().table.countdownsEnabled);
  fp.socket.PeerCloses();
  Tick(2);
  EXPECT_FALSE(t().table.countdownsEnabled);
  EXPECT_FALSE(t().link.jobs[kJobMonitor].enabled);

  // A separate fake platform gives a table that, unlike the fixture's, never receives a login
  // reply.
  fake::FakePlatform other;
  other.windows.open.insert(kLobby);
  Table t2(other.platform);
  ASSERT_TRUE(TableStartup(t2, kArgs));
  other.loop.Advance(250);
  other.socket.PeerCloses();
  other.loop.Advance(1000);
  EXPECT_TRUE(t2.link.jobs[kJobMonitor].enabled) << "keeps polling";
  // The exit code is checked as still unset here, so the later exit can only follow from the lobby
  // window vanishing.
  EXPECT_FALSE(other.loop.exitCode());
  other.windows.open.clear();  // the lobby program closes
  other.loop.Advance(100);
  EXPECT_EQ(other.loop.exitCode(), kExitNoLobby);
}

// Each field below is given a non-default value, then TeardownSession must reset every one of
// them, hide the table window and stop the listed job slots.
TEST_F(SessionTest, TeardownEmptiesTheTable) {
  LoginAccepted();
  t().table.seats[0].seatBit = 8;
  t().table.seats[3].name = "bob";
  t().table.players[3].nickname = "小明";
  t().table.seats[3].handsWon = 2;
  t().table.playerCount = 6;
  t().table.seatWealth = {1, 2, 3, 4, 5, 6};
  t().table.dealSeen = true;
  t().link.deferUserLeft = true;
  TeardownSession(t());
  EXPECT_EQ(t().table.ownSeatBit(), 0);
  EXPECT_TRUE(t().table.seats[3].name.empty());
  EXPECT_TRUE(t().table.players[3].nickname.empty());
  EXPECT_EQ(t().table.seats[3].handsWon, 0);
  EXPECT_EQ(t().table.seats[0].name, "") << "the own position is emptied too";
  EXPECT_EQ(t().table.playerCount, 0);
  EXPECT_EQ(t().table.seatWealth, (std::array<int32_t, 6>{}));
  EXPECT_FALSE(t().table.dealSeen);
  EXPECT_FALSE(t().link.deferUserLeft);
  EXPECT_TRUE(t().window.minimised);
  // Only these job slots are checked; slots 4 and 8 are not asserted either way.
  for (int slot : {0, 1, 2, 3, 5, 6, 7, 9}) EXPECT_FALSE(t().link.jobs[slot].enabled) << slot;
  EXPECT_EQ(t().window.w("lbwealth").caption, "0");
  EXPECT_EQ(TickerLineOf(t(), 0), "");
}

class LoginReplyTest : public SessionTest {
 protected:
  // The caller passes timeouts plus one and the frame carries one less: the default 3 becomes
  // maxTimeouts 2 in the acceptance test.
  Frame Reply(uint8_t result, uint8_t timeoutsPlusOne = 3, uint8_t turnSeconds = 20, std::string url = "") {
    return EncodeLoginReply({static_cast<LoginResult>(result), timeoutsPlusOne - 1, turnSeconds, url});
  }
};

// Codes 0 and 3 share one message, and 2 has its own. Each refusal posts 22, clears
// awaitingLoginReply, withholds reconnection and leaves both the keep-alive and the connection
// running.
TEST_F(LoginReplyTest, RefusalsSayWhyAndKeepTheConnection) {
  struct Case {
    uint8_t result;
    const char* text;
  } cases[] = {{2, "启动游戏失败，请重新在大厅就座后进入游戏！"},
               {0, "验证错误，请重新在大厅就座后进入游戏！"},
               {3, "验证错误，请重新在大厅就座后进入游戏！"}};
  for (const Case& c : cases) {
    // Only delivered messages are cleared, because each case checks that exactly 22 was posted.
    fp.windows.delivered.clear();
    Receive(Reply(c.result));
    Tick(2);
    EXPECT_EQ(TickerLineOf(t(), 0), c.text);
    EXPECT_EQ(Posted(), std::vector<uint32_t>{22});
    EXPECT_TRUE(t().timers.keepAlive->Enabled());
    EXPECT_FALSE(t().link.awaitingLoginReply);
    EXPECT_FALSE(t().link.reconnectAllowed);
    EXPECT_EQ(fp.socket.State(), SocketState::Connected);
  }
}

// With 3 as timeouts plus one, maxTimeouts becomes 2. The page address loads in browser pane 1,
// and the seat panel address is the same string with ".gamead" appended.
TEST_F(LoginReplyTest, AcceptanceSetsTheTableRules) {
  fp.windows.delivered.clear();
  Receive(Reply(1, 3, 20, "http://ads.example/a"));
  Tick(2);
  EXPECT_EQ(t().table.maxTimeouts, 2);
  EXPECT_EQ(t().table.turnSeconds, 20);
  EXPECT_TRUE(t().link.reconnectAllowed);
  EXPECT_TRUE(t().table.countdownsEnabled);
  EXPECT_EQ(Posted(), std::vector<uint32_t>{771});
  EXPECT_EQ(TickerLineOf(t(), 1), "打完一局（3盘为一局）才能退，否则按逃跑扣分！");
  EXPECT_EQ(fp.browser.urls[1], "http://ads.example/a");
  EXPECT_FALSE(fp.browser.shown[1]) << "the pane shows once its page has loaded";
  fp.browser.onPageLoaded(1);
  EXPECT_TRUE(fp.browser.shown[1]);
  EXPECT_EQ(t().table.seatPanelUrl, "http://ads.example/a.gamead");

  // With auto-play on, the second reply's 20 turn seconds become 1, and its timeouts plus one of 1
  // gives maxTimeouts 0. Having no address, it shows no pane 2.
  t().table.autoPlay = true;
  Receive(Reply(1, 1, 20));
  Tick(2);
  EXPECT_EQ(t().table.turnSeconds, 1) << "auto-play plays at once";
  EXPECT_EQ(t().table.maxTimeouts, 0);
  EXPECT_FALSE(fp.browser.shown[2]);
}

TEST_F(LoginReplyTest, EmptyAddressLeavesTheAdvertisementHidden) {
  Receive(Reply(1));
  Tick(2);
  // No page load is requested at all for an empty address.
  EXPECT_TRUE(fp.browser.urls.empty());
}

class TableStatusTest : public SessionTest {
 protected:
  // Builds a table-status frame from four values in this order: random seating, now, wealth and
  // free.
  Frame Status(bool random, bool now, uint32_t wealth, uint8_t free) {
    return EncodeTableStatus({random, now, wealth, free});
  }
  // Receiving a frame and then running two ticks lets the table handle it before the test checks.
  void Apply(const Frame& f) {
    Receive(f);
    Tick(2);
  }
};

// A free flag of 1 sets leaveIsFree and leaveIsFreeHeld. While held, a later 0 does not clear it.
TEST_F(TableStatusTest, LeaveWithoutPenaltyIsOnlyWrittenWhileClear) {
  LoginAccepted();
  Apply(Status(0, 0, 0, 1));
  EXPECT_TRUE(t().table.leaveIsFree);
  Apply(Status(0, 0, 0, 0));
  EXPECT_TRUE(t().table.leaveIsFree);
  EXPECT_TRUE(t().table.leaveIsFreeHeld);
}

// A wealth of 3 is ignored while the multiplier is still 0, and the label stays hidden. Once the
// multiplier is nonzero, the next status writes 3 into it and into the caption.
TEST_F(TableStatusTest, WealthMultiplierChangesOnlyOnceKnown) {
  LoginAccepted();
  Apply(Status(0, 0, 3, 2));
  EXPECT_EQ(t().table.wealthMultiplier, 0);
  EXPECT_FALSE(t().window.w("lbwealth").visible);
  t().table.wealthMultiplier = 2;
  Apply(Status(0, 0, 3, 2));
  EXPECT_EQ(t().table.wealthMultiplier, 3);
  EXPECT_EQ(t().window.w("lbwealth").caption, "3");
}

TEST_F(TableStatusTest, SeatAnimationStartsOnceAndNeverWhileWatching) {
  LoginAccepted();
  Apply(Status(1, 1, 0, 2));
  EXPECT_TRUE(t().table.randomSeatMode);
  EXPECT_TRUE(t().table.seatAnimationRunning);
  EXPECT_TRUE(t().timers.shuffle->Enabled());
  EXPECT_EQ(t().window.w("LblShuffle").caption, "正在随机换座中..");
  // After 300 ms one more dot shows, and by 1200 ms in all the caption is back to two dots.
  Advance(300);
  EXPECT_EQ(t().window.w("LblShuffle").caption, "正在随机换座中...");
  Advance(900);
  EXPECT_EQ(t().window.w("LblShuffle").caption, "正在随机换座中..") << "wraps after the fourth";

  // The second table, started from its own argument string, is the watching case of the test name.
  // The same status frame that animated the first table neither starts the animation nor arms the
  // seat panel.
  fake::FakePlatform other;
  other.windows.open.insert(kLobby);
  Table watcher(other.platform);
  ASSERT_TRUE(TableStartup(watcher, "a$k$h$1$r$3"));
  other.loop.Advance(250);
  other.socket.DeliverFrame(EncodeLoginReply({LoginResult::kAccepted, -1, 0, ""}));
  other.socket.DeliverFrame(Status(1, 1, 0, 2));
  other.loop.Advance(500);
  EXPECT_FALSE(watcher.table.seatAnimationRunning);
  EXPECT_FALSE(watcher.table.seatPanelArmed);
}

// Time_Img sits 50 left of the wealth image's right edge and 120 above its top, with Number 48 to
// Time_Img's right. A status with free 2 and no random seating arms the seat panel without the
// animation.
TEST_F(TableStatusTest, TheCountdownMovesBesideTheWealthDisplay) {
  LoginAccepted();
  Apply(Status(0, 0, 0, 2));
  const Widget& wealth = t().window.w("Imgwealth");
  EXPECT_DOUBLE_EQ(t().window.w("Time_Img").left, wealth.left + wealth.width - 50);
  EXPECT_DOUBLE_EQ(t().window.w("Time_Img").top, wealth.top - 120);
  EXPECT_DOUBLE_EQ(t().window.w("Number").left, t().window.w("Time_Img").left + 48);
  EXPECT_TRUE(t().table.seatPanelArmed);
  EXPECT_FALSE(t().table.seatAnimationRunning);
}

}  // namespace
}  // namespace vorlan::testing
