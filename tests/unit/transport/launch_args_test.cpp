/*
 * Tests the launch argument: parsing its "$"-separated fields, scrubbing secrets from argv,
 * parsing 16-bit integer fields and building the login frame. The StartupTest cases drive
 * TableStartup on a fake platform. They check the order of startup steps and the connect job's
 * fourth-tick login, and show that every failure sets an exit code without connecting.
 */
#include <gtest/gtest.h>

#include "support/table_fixture.h"
#include "transport/launch_args.h"
#include "transport/login_frame.h"

namespace vorlan::testing {
namespace {

TEST(LaunchArgs, ReadsFieldsByTheirRules) {
  // Field numbers count from 1: account, key, host, port, room, proxy type, proxy host, proxy
  // port, and so on to 15. A sixth field with no closing "$" is read as a watching seat, while
  // "9$" is read as a proxy type.
  struct Case {
    const char* arg;
    bool ok;
    int failedField;
    bool watching;
    int fieldsRead;
  } cases[] = {
      {"a$k$h$1$r$0$ph$2$u$p$1$L$C$1$3$", true, 0, false, 15},
      {"a$k$h$1$r$7", true, 0, true, 5},            // watching seat 7
      {"a$k$h$1$r$ 7 ", true, 0, true, 5},          // blanks around the number
      {"a$k$h$1$r$7x", false, 0, true, 5},          // the rest must be a number
      {"a$k$h$x$r$", false, 4, false, 5},           // port not a number
      {"a$k$h$40000$r$", false, 4, false, 5},       // outside 16 bits
      {"a$k$h$$r$", false, 4, false, 5},            // empty number field
      {"a$k$h$1$r$9$", true, 0, false, 6},          // any proxy type reads
      {"a$k$h$1$r$0$ph$pp$", false, 8, false, 8},   // proxy port not a number
      {"a$k$h$1$r$0$$0$$$$$$1.5x$$", false, 14, false, 15},
      // Watching mode reads the whole rest after the fifth "$" as the seat.
      {"a$k$h$1$r$0$$0$$$$$$$$extra", false, 0, true, 15},
  };
  for (const Case& c : cases) {
    LaunchError error;
    auto args = ParseLaunchArgs(c.arg, &error);
    // On failure only the failing field is checked, and the watching mode and field count are
    // checked only on success.
    ASSERT_EQ(args.has_value(), c.ok) << c.arg << ": " << error.reason;
    if (!c.ok) {
      EXPECT_EQ(error.field, c.failedField) << c.arg;
      continue;
    }
    EXPECT_EQ(args->watchingMode, c.watching) << c.arg;
    EXPECT_EQ(args->fieldsRead, c.fieldsRead) << c.arg;
  }
}

TEST(LaunchArgs, SecretsAreScrubbedFromTheArgumentMemory) {
  // The key (field 2) and the proxy password (field 10) are replaced by one * per character, so
  // lengths stay the same and an empty key stays empty. Field counting carries on across argv
  // pieces, so "k" followed by "e y" stars all four characters, blank included.
  struct Case {
    std::vector<std::string> args;  // argv[1..]
    std::vector<std::string> after;
  } cases[] = {
      {{"a$key$h$1$r$5$ph$2$u$pw$0$$$0$0$"}, {"a$***$h$1$r$5$ph$2$u$**$0$$$0$0$"}},
      {{"a$$h$1$r$0$$0$$$0$$$0$0$"}, {"a$$h$1$r$0$$0$$$0$$$0$0$"}},
      // A shell split the argument at its blanks: fields run on across pieces.
      {{"a$k", "e y$h$1$r$5$ph$2$u$p", "w$0$$$0$0$"}, {"a$*", "***$h$1$r$5$ph$2$u$*", "*$0$$$0$0$"}},
      {{"a$key"}, {"a$***"}},
      {{"no-dollar-at-all"}, {"no-dollar-at-all"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = c.args;
    // argv[0] is the program name. It is never scrubbed and is left out of the comparison.
    std::vector<char*> argv{const_cast<char*>("vorlan")};
    for (std::string& s : storage) argv.push_back(s.data());
    ScrubLaunchSecrets(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> got(argv.begin() + 1, argv.end());
    EXPECT_EQ(got, c.after);
  }
}

TEST(LaunchArgs, FifteenFieldsFillEverything) {
  // The blanks around the whole argument are trimmed.
  auto a = ParseLaunchArgs("  acc$key$host.example$4321$Room$5$proxy$1080$pu$pw$1abc$Lobby$Table$1$7$  ",
                           nullptr);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->accountName, "acc");
  EXPECT_EQ(a->sessionKey, "key");
  EXPECT_EQ(a->serverHost, "host.example");
  EXPECT_EQ(a->serverPort, 4321);
  EXPECT_EQ(a->roomName, "Room");
  EXPECT_EQ(a->proxyType, 5);
  EXPECT_EQ(a->proxyHost, "proxy");
  EXPECT_EQ(a->proxyPort, 1080);
  EXPECT_EQ(a->proxyUser, "pu");
  EXPECT_EQ(a->proxyPassword, "pw");
  EXPECT_EQ(a->captionMode, 1);  // leading numeric part of "1abc"
  EXPECT_EQ(a->lobbyTitle, "Lobby");
  EXPECT_EQ(a->tableCaption, "Table");
  EXPECT_EQ(a->propSwitch, 1);
  EXPECT_EQ(a->propArgument, 7);
  EXPECT_FALSE(a->watchingMode);
}

TEST(LaunchArgs, IntegerFieldsRoundHalfToEven) {
  // Halves round to even (2.5 gives 2, 3.5 gives 4) and exponents are accepted. The accepted range
  // is -32768 to 32767, and empty text, hex, trailing text, nan, inf and an incomplete exponent
  // are all rejected.
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {" -7 ", -7}, {"32767", 32767}, {"-32768", -32768},
               {"1e2", 100}};
  for (const Case& c : cases) {
    auto v = ParseInt16Field(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
  for (const char* bad : {"", " ", "0x10", "12abc", "32768", "-32769", "nan", "inf", "1e"}) {
    EXPECT_FALSE(ParseInt16Field(bad)) << bad;
  }
}

TEST(LaunchArgs, WatchingModeKeepsTheSeatWord) {
  auto a = ParseLaunchArgs("a$k$h$1$r$7", nullptr);
  ASSERT_TRUE(a);
  // In watching mode the proxy type stays 0, and the sixth field becomes watchSeatWord.
  EXPECT_EQ(a->proxyType, 0);
  ASSERT_TRUE(a->watchSeatWord);
  EXPECT_EQ(*a->watchSeatWord, 7);
}

class StartupTest : public TableFixture {};

TEST_F(StartupTest, RunsInOrderAndLogsInFromTheConnectJob) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(SysCommands(), std::vector<uint32_t>{kScRestore});  // lobby restored
  EXPECT_EQ(TickerLineOf(t(), 0), "正在连接服务器...");
  EXPECT_TRUE(t().window.visible);
  EXPECT_EQ(fp.socket.host, "127.0.0.1");
  EXPECT_EQ(fp.socket.port, 4000);
  EXPECT_EQ(fp.windows.listeningTitle, "Vorlan");
  EXPECT_EQ(t().table.seats[0].name, "alice");
  EXPECT_EQ(t().table.ownSeatBit(), 0);
  EXPECT_TRUE(Sent().empty());
  Tick(3);
  EXPECT_TRUE(Sent().empty()) << "the connect job runs on the fourth tick";
  Tick(1);
  // After the connect job runs, the two posted values and the single login frame follow. Then the
  // monitor job takes over and the connect job is disabled.
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{22, 771}));
  ASSERT_EQ(Sent().size(), 1u);
  Frame login = Sent()[0];
  EXPECT_EQ(login, *EncodeLogin({false, "alice", "k3y-0123", 0, 0}));
  EXPECT_TRUE(t().link.awaitingLoginReply);
  EXPECT_TRUE(t().link.jobs[kJobMonitor].enabled);
  EXPECT_FALSE(t().link.jobs[kJobConnect].enabled);
}

TEST_F(StartupTest, LongAccountNameRunsIntoTheKeyField) {
  auto f = BuildLoginFrame("abcdefghijklmnopqrst", "KEY");
  ASSERT_TRUE(f);
  // The account occupies bytes 16 to 31 and the key starts at 32. The 20-character account spills
  // "qrst" into bytes 32 to 35, and "KEY" then overwrites 32 to 34, leaving the "t".
  EXPECT_EQ(ReadByteText(*f, 16, 16), "abcdefghijklmnop");
  EXPECT_EQ(ReadByteText(*f, 32, 20), "KEYt");  // the key overwrites the overlap
  // A non-ASCII account is rejected, and so is a key that would run past the end of the frame.
  EXPECT_FALSE(BuildLoginFrame("玩家", "k"));
  EXPECT_FALSE(BuildLoginFrame("a", std::string(241, 'k')));  // past the frame
}

TEST_F(StartupTest, FailuresReturnToTheLobbyAndEnd) {
  // The failure cases are trailing junk, a port out of range, a non-ASCII account and port 0. Each
  // one restores the lobby without a box, and only the blank argument shows a box instead. Every
  // case exits with kExitBadArgument and never connects.
  struct Case {
    std::string arg;
    bool lobbyRestored;
    int boxes;
  } cases[] = {
      {"a$k$h$1$r$7x", true, 0},
      {"a$k$h$99999$r$", true, 0},
      {"玩家$k$h$1$r$", true, 0},
      {"a$k$h$0$r$", true, 0},
      {"   ", false, 1},  // empty: message box, lobby untouched
  };
  for (const Case& c : cases) {
    fake::FakePlatform local;
    local.windows.open.insert(kLobby);
    Table table(local.platform);
    EXPECT_FALSE(TableStartup(table, c.arg)) << c.arg;
    EXPECT_EQ(local.loop.exitCode(), kExitBadArgument) << c.arg;
    bool restored = !local.windows.delivered.empty();
    EXPECT_EQ(restored, c.lobbyRestored) << c.arg;
    EXPECT_EQ(static_cast<int>(local.dialogs.boxes.size()), c.boxes) << c.arg;
    EXPECT_EQ(local.socket.connects, 0) << c.arg;
  }
}

TEST_F(StartupTest, SecondInstanceShowsTheWarning) {
  // A second instance shows the warning box, restores the lobby and exits with
  // kExitSecondInstance.
  fp.otherInstance = true;
  EXPECT_FALSE(Start());
  ASSERT_EQ(fp.dialogs.boxes.size(), 1u);
  EXPECT_EQ(fp.dialogs.boxes[0].first, "Vorlan已经运行！");
  EXPECT_EQ(fp.dialogs.boxes[0].second, "警告");
  EXPECT_EQ(SysCommands(), std::vector<uint32_t>{kScRestore});
  EXPECT_EQ(fp.loop.exitCode(), kExitSecondInstance);
}

TEST_F(StartupTest, CaptionModeChoosesTheLobbyTitle) {
  fp.windows.open.insert("My Lobby");
  // Caption mode 1 takes the lobby title and the table caption from fields 12 and 13, and the
  // window then listens under the table caption.
  ASSERT_TRUE(Start("a$k$h$1$r$0$$0$$$1$My Lobby$My Table$0$0$"));
  EXPECT_EQ(t().link.lobbyWindowTitle, "My Lobby");
  EXPECT_EQ(t().window.caption, "My Table");
  EXPECT_EQ(fp.windows.listeningTitle, "My Table");
  EXPECT_EQ(t().table.turnSeconds, 1);

  fake::FakePlatform other;
  other.windows.open.insert(kLobby);
  Table t2(other.platform);
  // Caption mode 0 keeps the default titles even when fields 12 and 13 are given.
  ASSERT_TRUE(TableStartup(t2, "a$k$h$1$r$0$$0$$$0$My Lobby$My Table$0$0$"));
  EXPECT_EQ(t2.link.lobbyWindowTitle, "Corvane");
  EXPECT_EQ(t2.window.caption, "Vorlan");
}

TEST_F(StartupTest, NoLobbyWindowEndsTheProgram) {
  // No lobby window is open, so startup fails with kExitNoLobby.
  fp.windows.open.clear();
  EXPECT_FALSE(Start());
  EXPECT_EQ(fp.loop.exitCode(), kExitNoLobby);
}

TEST(StartupRoomLabel, LongNamesShrinkOnTheReducedTable) {
  auto fontFor = [](const std::string& room, ScreenSize screen) {
    fake::FakePlatform fp;
    fp.windows.open.insert(kLobby);
    fp.platform.screen = screen;
    Table t(fp.platform);
    // The room is the fifth field. On an 800x600 screen a 10-character name gets font size 10, and
    // a 12-character name gets 8.
    EXPECT_TRUE(TableStartup(t, "a$k$h$1$" + room + "$"));
    return t.window.w("Location").fontSize;
  };
  const ScreenSize small{800, 600};
  EXPECT_EQ(fontFor("0123456789", small), 10);
  EXPECT_EQ(fontFor("0123456789AB", small), 8);
  EXPECT_EQ(fontFor("一二三四五六七八九十十一", small), 8);  // characters, not bytes
}

TEST_F(StartupTest, ConnectFailureSaysSoAndStopsWaiting) {
  fp.socket.acceptConnects = false;
  ASSERT_TRUE(Start());
  // The connect attempt is never accepted. Once the wait reaches its limit, the connect job is
  // disabled, the failure line is shown, no login is sent and no reply is awaited.
  Tick(4);  // the connect job waits, pumping
  // The attempt never completes: the wait gives up after its limit.
  EXPECT_FALSE(t().link.jobs[kJobConnect].enabled);
  EXPECT_EQ(TickerLineOf(t(), 0), "无法连接游戏服务器，请返回大厅重新入座！");
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(t().link.awaitingLoginReply);
}

TEST_F(StartupTest, RefusedConnectEndsTheWaitAtOnce) {
  fp.socket.acceptConnects = false;
  ASSERT_TRUE(Start());
  Tick(3);
  // A refused connect ends the wait within 1000 ms of loop time rather than running out the full
  // limit.
  fp.socket.FailConnect();
  int64_t before = fp.loop.NowMs();
  Tick(1);
  EXPECT_LT(fp.loop.NowMs() - before, 1000);
  EXPECT_FALSE(t().link.jobs[kJobConnect].enabled);
}

}  // namespace
}  // namespace vorlan::testing
