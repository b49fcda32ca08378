/*
 * Tests how the table handlers turn user-info, user-left, ready-report, gold-change, removal and
 * deal frames into seat state and window labels. PlayersTest starts connected and logged in for
 * every test. Seat encodes a Player through UserInfo and passes the frame to OnUserInfo, and
 * FillTable uses Seat to fill all six seats. DealTest builds a fixed nine-card deal and checks
 * which score lists OnDeal clears.
 */
#include <gtest/gtest.h>

#include "support/table_fixture.h"
#include "table/handlers.h"
#include "table/players.h"

namespace vorlan::testing {
namespace {

// Aggregate initialisation follows this field order, so {account, nickname, seatBit, gold, ready,
// face, title, level, wealth}. Any trailing fields left out keep the defaults shown.
struct Player {
  std::string account;
  std::string nickname;
  uint8_t seatBit;
  double gold = 1000;
  bool ready = false;
  std::string face = "w3";
  std::string title;
  std::string level = "新手";
  uint32_t wealth = 0;
};

// Sex, location "北京" and wins 7 are fixed for every player, which is why the tests compare
// location and wins against these constants. Gold is truncated by the cast, and an amount such as
// 5e9 still fits in 64 bits.
Frame UserInfo(const Player& p, uint8_t receiverSeatBit) {
  UserInfoMsg m;
  m.receiverBit = receiverSeatBit;
  m.nickname = p.nickname;
  m.face = p.face;
  m.sex = 1;
  m.location = "北京";
  m.gold = static_cast<uint64_t>(p.gold);
  m.levelName = p.level;
  m.wins = 7;
  m.account = p.account;
  m.title = p.title;
  m.ready = p.ready;
  m.seatWord = p.seatBit;
  m.wealth = p.wealth;
  return EncodeUserInfo(m);
}

class PlayersTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    StartConnected();
    LoginAccepted();
  }
  // The receiver defaults to 8, the user's seat bit, so every frame is addressed to a user sitting
  // at bit 8.
  void Seat(const Player& p, uint8_t receiver = 8) { OnUserInfo(t(), UserInfo(p, receiver)); }
  // The user sits in seat 3 (bit 8); five others around.
  void FillTable(bool othersReady = false, double gold = 1000) {
    Seat({"alice", "爱丽丝", 8, gold});
    const char* names[] = {"bob", "carl", "dora", "emma", "finn"};
    // names[i] sits at bits[i]. The tests below show bob at bit 16 landing at position 1 and carl
    // at bit 32 at position 2.
    uint8_t bits[] = {16, 32, 1, 2, 4};
    for (int i = 0; i < 5; ++i) {
      Seat({names[i], std::string("玩家") + names[i], bits[i], gold, othersReady});
    }
  }
};

TEST_F(PlayersTest, PlayersLandAtTheirPositionsWithTheirLabels) {
  Seat({"alice", "爱丽丝", 8, 1234});
  // The first frame addressed to receiver 8 that carries seat bit 8 fixes the user's own seat.
  EXPECT_EQ(t().table.ownSeatBit(), 8);
  // The title is shown in 【】 after the nickname, gold is shown followed by 金币, and face "m10" is
  // expected to pick portraits[9].
  Seat({"bob", "鲍勃", 32, 20000, false, "m10", "大侠", "高手"});
  EXPECT_EQ(t().table.seats[2].name, "bob");
  EXPECT_EQ(t().table.seats[2].seatBit, 32);
  EXPECT_EQ(t().table.players[2].nickname, "鲍勃");
  EXPECT_EQ(t().table.players[2].location, "北京");
  EXPECT_EQ(t().table.players[2].wins, 7u);
  EXPECT_EQ(t().window.w("Nid", 2).caption, "鲍勃【大侠】");
  EXPECT_EQ(t().window.w("Cash", 2).caption, "20000金币");
  EXPECT_EQ(t().window.w("Level", 2).caption, "高手");
  EXPECT_EQ(t().window.w("Tou", 2).picture, t().ui.pictures.portraits[9]);
  EXPECT_TRUE(t().window.w("Tou", 2).visible);
  // Bit 1, seen from the user's bit 8, is position 3.
  Seat({"carl", "卡尔", 1, 5});
  EXPECT_EQ(t().table.seats[3].name, "carl");
  // Positions 1 and 5 write their text beside the side frames.
  Seat({"dora", "朵拉", 16, 5});
  EXPECT_NE(t().window.w("name1").caption.find("朵拉"), std::string::npos);
  // Later information never moves the user's own seat.
  Seat({"emma", "艾玛", 2}, /*receiver=*/2);
  EXPECT_EQ(t().table.ownSeatBit(), 8);
}

TEST_F(PlayersTest, ReadyMarksFollowTheGoldGrade) {
  struct Case {
    double gold;
    int grade;
  } cases[] = {{0, 0}, {19999, 0}, {20000, 1}, {59999, 1}, {60000, 2}, {5e9, 2}};
  for (const Case& c : cases) {
    // Bob is re-seated at bit 16 (position 1) in every case, so each frame overwrites the same
    // seat's ready mark.
    Seat({"bob", "b", 16, c.gold, true});
    EXPECT_EQ(t().window.w("OK", 1).picture, t().ui.pictures.readyMarks[c.grade]) << c.gold;
    EXPECT_TRUE(t().window.w("OK", 1).visible);
  }
}

TEST_F(PlayersTest, FullTableIsReadiedAndAnnounced) {
  // Clearing the delivered commands leaves SysCommands holding only what FillTable causes.
  fp.windows.delivered.clear();
  FillTable();
  EXPECT_EQ(t().table.playerCount, 6);
  EXPECT_TRUE(t().table.tableReady);
  EXPECT_EQ(TickerLineOf(t(), 0), "游戏将在15秒内开始");
  // The table window stays up, and the kScMinimize goes to the lobby.
  EXPECT_FALSE(t().window.minimised);
  EXPECT_EQ(SysCommands().back(), kScMinimize) << "the sixth player minimises the lobby";
}

TEST_F(PlayersTest, WealthShowsTheLowestMultiplier) {
  // The last field is wealth. The lowest value among the seated players, 4 and 2, is 2, and that
  // is the value shown.
  Seat({"alice", "a", 8, 1, false, "m1", "", "", 4});
  Seat({"bob", "b", 16, 1, false, "m1", "", "", 2});
  EXPECT_EQ(t().window.w("lbwealth").caption, "2");
  EXPECT_TRUE(t().window.w("lbwealth").visible);
}

TEST_F(PlayersTest, UserLeftEmptiesTheSeatAndStartsTheReadyCountdown) {
  FillTable();
  // Carl sits at index 2. The two flags are passed through to EncodeUserLeft exactly as given.
  OnUserLeft(t(), EncodeUserLeft({"carl", true, false}));
  EXPECT_TRUE(t().table.seats[2].name.empty());
  EXPECT_EQ(t().table.playerCount, 5);
  EXPECT_FALSE(t().table.tableReady);
  // rfind with position 0 tests for a prefix, because the line carries more text after the blank.
  EXPECT_EQ(TickerLineOf(t(), 0).rfind("玩家carl退出了游戏 ", 0), 0u) << TickerLineOf(t(), 0);
  EXPECT_TRUE(t().link.jobs[kJobReadyCountdown].enabled);
  // Going from six players to five starts the ready countdown at 12 and enables the keep-alive
  // timer.
  EXPECT_EQ(t().table.countdown, 12);
  EXPECT_TRUE(t().timers.keepAlive->Enabled());

  OnUserLeft(t(), EncodeUserLeft({"zed", false, false}));
  EXPECT_EQ(t().table.playerCount, 5) << "naming nobody at the table changes no seat";
}

TEST_F(PlayersTest, UserLeftNamingTheUserEndsTheProgram) {
  Seat({"alice", "a", 8});
  OnUserLeft(t(), EncodeUserLeft({"alice", false, false}));
  EXPECT_TRUE(fp.loop.exitCode());
}

TEST_F(PlayersTest, ReadyReportsMarkNamedPlayers) {
  FillTable();
  // FillTable readied the table, so the flag is reset first. Reports from four of the five others
  // leave it false, and the fifth sets it.
  t().table.tableReady = false;
  for (const char* name : {"bob", "carl", "dora", "emma"}) OnReadyReport(t(), EncodeReadyReport({name, true}));
  EXPECT_FALSE(t().table.tableReady);
  OnReadyReport(t(), EncodeReadyReport({"finn", true}));
  EXPECT_TRUE(t().table.tableReady) << "the five others ready before any deal";
}

TEST_F(PlayersTest, GoldChangesNeverGoBelowZero) {
  // Every player starts with 300 gold.
  FillTable(false, 300);
  auto change = [](bool own, bool negative, uint64_t amount, std::string account) {
    return EncodeGoldChange({own, negative, amount, account});
  };
  // own=true with an empty account targets the user at index 0. A loss of 500 from 300 would give
  // -200, so it is clamped to 0.
  OnGoldChange(t(), change(true, true, 500, ""));
  EXPECT_EQ(t().table.players[0].gold, 0);
  EXPECT_EQ(t().window.w("Cash", 0).caption, "0金币");
  // A gain of 50 for carl at index 2 gives 350.
  OnGoldChange(t(), change(false, false, 50, "carl"));
  EXPECT_EQ(t().table.players[2].gold, 350);
  OnGoldChange(t(), change(false, false, 50, "nobody"));
  // An unknown account changes no player's gold.
  for (int p = 1; p < 6; ++p) EXPECT_EQ(t().table.players[p].gold, p == 2 ? 350 : 300);
}

// Each case uses its own platform and table, so the socket closed by one case cannot affect the
// next.
TEST_F(PlayersTest, RemovalOfTheUserSaysWhyAndEndsTheSession) {
  struct Case {
    uint8_t changeRoomBits;
    const char* text;
  } cases[] = {{8, "您的金币不够，请更换房间或充值后继续游戏！"},
               {0, "您的金币不够，请领取低保或充值后继续游戏！"}};
  for (const Case& c : cases) {
    fake::FakePlatform local;
    local.windows.open.insert(kLobby);
    Table table(local.platform);
    ASSERT_TRUE(TableStartup(table, kArgs));
    local.loop.Advance(250);
    OnUserInfo(table, UserInfo({"alice", "a", 8}, 8));
    OnUserInfo(table, UserInfo({"bob", "b", 16}, 8));
    // The mask 8|16 removes both the user and bob. A change-room mask that includes the user's bit
    // 8 picks the text about changing room, and 0 picks the text about 低保.
    OnPlayersRemoved(table, EncodeRemoval({8 | 16, c.changeRoomBits, notice::kRemoval}));
    EXPECT_EQ(table.forms["frmOtherExit"].w("Label1").caption, c.text);
    EXPECT_TRUE(table.forms["frmOtherExit"].visible);
    EXPECT_EQ(local.socket.State(), SocketState::Closed);
    EXPECT_TRUE(table.table.seats[1].name.empty());
    EXPECT_FALSE(table.link.reconnectAllowed);
  }
}

TEST_F(PlayersTest, RemovalOfOthersPostsOneLineEach) {
  FillTable();
  // Only the user is left out of the removal, so the socket stays connected. Carl's nickname
  // already starts with 玩家, which is why the line shows it twice.
  OnPlayersRemoved(t(), EncodeRemoval({48, 0, notice::kRemoval}));  // seats 4 and 5: positions 1 and 2
  EXPECT_EQ(TickerLineOf(t(), 0), "玩家玩家carl金币不够，退出游戏！");
  EXPECT_FALSE(t().table.tableReady);
  EXPECT_EQ(fp.socket.State(), SocketState::Connected);
}

}  // namespace
}  // namespace vorlan::testing

namespace vorlan::testing {
namespace {

class DealTest : public TableFixture {
 protected:
  // The nine cards are MakeCard(4..12, 1), one for each value from 4 to 12.
  Frame Deal() {
    DealMsg m;
    for (int i = 0; i < 9; ++i) m.cards[i] = MakeCard(static_cast<uint8_t>(4 + i), 1);
    return EncodeDeal(m);
  }
};

TEST_F(DealTest, ADealEmptiesTheBoardButKeepsTheTalliesWithinAGame) {
  StartConnected();
  LoginAccepted();
  Form& score = t().forms["Score"];
  // Lists 0 to 5 hold per-hand state and lists 6 to 11 hold the game tallies, and every list is
  // given one line so any clearing shows.
  for (int p = 0; p < 12; ++p) score.w("State", p).items = {"line"};
  OnDeal(t(), Deal());
  for (int p = 0; p < 6; ++p) {
    EXPECT_TRUE(score.w("State", p).items.empty()) << p;
    EXPECT_EQ(score.w("State", p + 6).items.size(), 1u) << "tallies stay within a game";
  }
  // With this flag set, the next deal also clears the tallies and then resets the flag.
  t().settlement.clearTalliesPending = true;
  OnDeal(t(), Deal());
  for (int p = 6; p < 12; ++p) EXPECT_TRUE(score.w("State", p).items.empty()) << p;
  EXPECT_FALSE(t().settlement.clearTalliesPending);
  EXPECT_TRUE(t().table.handRunning);
}

}  // namespace
}  // namespace vorlan::testing
