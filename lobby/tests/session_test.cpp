// The lobby builds the argument and the client reads it: encode with one,
// decode with the other, so the two cannot drift apart.
#include "lobby/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "transport/launch_args.h"

namespace vorlan::lobby {
namespace {

// This seat passes CheckSeat. The room mixes non-ASCII text and a blank so that every encoding
// test carries both.
Seat GoodSeat() {
  Seat s;
  s.account = "alice";
  s.host = "127.0.0.1";
  s.port = 23456;
  s.room = "练习场 一";
  return s;
}

TEST(SessionKey, MatchesHmacSha256ReferenceVectors) {
  struct Case {
    std::string key, data, hex;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      // A key longer than the hash's block is hashed first.
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  // The third case checks that a key longer than the hash block is hashed before use.
  for (const Case& c : cases) EXPECT_EQ(HmacSha256Hex(c.key, c.data), c.hex) << c.data;
}

TEST(SessionKey, OpensOnlyUnderItsSecretForItsAccount) {
  const std::string secret(40, 'q');
  const std::string key = MintSessionKey(secret, "alice");
  EXPECT_TRUE(OpenSessionKey(secret, "alice", key));
  EXPECT_FALSE(OpenSessionKey(secret, "bob", key));
  // A trailing newline changes the secret, so the key no longer opens. That is why ReadSecretFile
  // strips exactly one newline.
  EXPECT_FALSE(OpenSessionKey(secret + "\n", "alice", key));
  EXPECT_FALSE(OpenSessionKey(std::string(40, 'r'), "alice", key));
}

TEST(LaunchArgument, ClientReadsBackEveryField) {
  // Every optional field is set to a non-default value so that a field the builder drops or
  // misplaces shows up here.
  Seat s = GoodSeat();
  s.proxyType = 5;
  s.proxyHost = "proxy.local";
  s.proxyPort = 1080;
  s.proxyUser = "pu";
  s.proxyPassword = "p w";
  s.lobbyTitle = "大厅 二";
  s.tableCaption = "牌桌 二";
  s.propSwitch = 1;
  s.propArgument = 3;
  const std::string key = MintSessionKey("s", s.account);
  LaunchError error;
  auto a = ParseLaunchArgs(BuildLaunchArgument(s, key), &error);
  ASSERT_TRUE(a) << error.reason;
  // Fifteen is the number of fields the client reads when the caption fields are present.
  EXPECT_EQ(a->fieldsRead, 15);
  EXPECT_FALSE(a->watchingMode);
  EXPECT_EQ(a->accountName, "alice");
  EXPECT_EQ(a->sessionKey, key);
  EXPECT_EQ(a->serverHost, "127.0.0.1");
  EXPECT_EQ(a->serverPort, 23456);
  EXPECT_EQ(a->roomName, "练习场 一");
  EXPECT_EQ(a->proxyType, 5);
  EXPECT_EQ(a->proxyHost, "proxy.local");
  EXPECT_EQ(a->proxyPort, 1080);
  EXPECT_EQ(a->proxyUser, "pu");
  EXPECT_EQ(a->proxyPassword, "p w");
  EXPECT_EQ(a->captionMode, 1);
  EXPECT_EQ(a->lobbyTitle, "大厅 二");
  EXPECT_EQ(a->tableCaption, "牌桌 二");
  EXPECT_EQ(a->propSwitch, 1);
  EXPECT_EQ(a->propArgument, 3);
}

// Under the default title, the caption mode is 0, fields 12 and 13 stay empty, and the table
// window keeps the default caption whatever tableCaption says. Any other title sets mode 1 and
// carries both texts.
TEST(LaunchArgument, CaptionFieldsOnlyForAnotherTitle) {
  struct Case {
    std::string title, caption;
    double mode;
    std::string field12, field13, tableWindow;
  } cases[] = {
      {"Corvane", "Vorlan", 0, "", "", "Vorlan"},
      // The caption setting is ignored under the default title, as the client ignores it.
      {"Corvane", "Other", 0, "", "", "Vorlan"},
      {"Lobby B", "Table B", 1, "Lobby B", "Table B", "Table B"},
  };
  for (const Case& c : cases) {
    Seat s = GoodSeat();
    s.lobbyTitle = c.title;
    s.tableCaption = c.caption;
    auto a = ParseLaunchArgs(BuildLaunchArgument(s, "k"), nullptr);
    ASSERT_TRUE(a) << c.title;
    EXPECT_EQ(a->captionMode, c.mode) << c.title;
    EXPECT_EQ(a->lobbyTitle, c.field12) << c.title;
    EXPECT_EQ(a->tableCaption, c.field13) << c.title;
    EXPECT_EQ(TableWindowTitle(s), c.tableWindow) << c.title;
  }
}

// The nickname goes to the server's admin interface as one line: nothing
// in it may end that line or name another account.
TEST(NicknameCommand, OneLineForAGoodNameAndReasonsOtherwise) {
  struct Case {
    const char* account;
    const char* nickname;
    const char* line;  // nullptr: refused
  };
  // A good name yields one line, "nick <account> <nickname>" plus a newline. Blanks inside the
  // nickname are kept, but an empty nickname, a newline or a tab is refused. An empty account or
  // one with a blank is also refused.
  for (const Case& c : {Case{"alice", "小白龙", "nick alice 小白龙\n"},
                        Case{"alice", "two words", "nick alice two words\n"},
                        Case{"alice", "", nullptr},
                        Case{"alice", "x\nend bob bye", nullptr},
                        Case{"alice", "tab\there", nullptr},
                        Case{"al ice", "x", nullptr},
                        Case{"", "x", nullptr}}) {
    std::string why;
    const auto line = NicknameCommand(c.account, c.nickname, &why);
    if (c.line) {
      EXPECT_EQ(line, std::optional<std::string>(c.line)) << c.nickname;
    } else {
      EXPECT_FALSE(line) << c.account << "/" << c.nickname;
      EXPECT_FALSE(why.empty()) << c.account << "/" << c.nickname;
    }
  }
}

TEST(CheckSeat, AcceptsWhatTheClientAccepts) {
  Seat direct = GoodSeat();
  // CheckSeat returns no value for an acceptable seat and a problem text otherwise.
  EXPECT_FALSE(CheckSeat(direct));
  Seat limits = GoodSeat();
  // Each field here sits exactly at its limit: a 16-character account, port 32767, and a
  // 255-character proxy user and password.
  limits.account = std::string(16, 'a');
  limits.port = 32767;
  limits.proxyType = 5;
  limits.proxyHost = "h";
  limits.proxyPort = 1;
  limits.proxyUser = std::string(255, 'u');
  limits.proxyPassword = std::string(255, 'p');
  EXPECT_FALSE(CheckSeat(limits));
  // Whatever passes must also start the client.
  for (const Seat& s : {direct, limits}) {
    // A seat that passes must also produce an argument the client accepts, which keeps the two
    // checks in step.
    EXPECT_TRUE(ParseLaunchArgs(BuildLaunchArgument(s, MintSessionKey("x", s.account)), nullptr));
  }
}

TEST(CheckSeat, RefusesWhatWouldBreakStartUpOrLogin) {
  struct Case {
    const char* what;
    void (*change)(Seat&);
  } cases[] = {
      {"empty account", [](Seat& s) { s.account = ""; }},
      {"double-byte account", [](Seat& s) { s.account = "张三"; }},
      {"blank in account", [](Seat& s) { s.account = "a b"; }},
      {"account over 16", [](Seat& s) { s.account = std::string(17, 'a'); }},
      {"dollar in account", [](Seat& s) { s.account = "a$b"; }},
      {"empty host", [](Seat& s) { s.host = ""; }},
      {"port 0", [](Seat& s) { s.port = 0; }},
      {"port above 32767", [](Seat& s) { s.port = 32768; }},
      {"dollar in room", [](Seat& s) { s.room = "a$"; }},
      {"newline in room", [](Seat& s) { s.room = "a\nb"; }},
      {"unknown proxy type", [](Seat& s) { s.proxyType = 4; }},
      {"SOCKS5 without host",
       [](Seat& s) {
         s.proxyType = 5;
         s.proxyPort = 1080;
       }},
      {"SOCKS5 without port",
       [](Seat& s) {
         s.proxyType = 5;
         s.proxyHost = "h";
       }},
      {"proxy port above 32767", [](Seat& s) { s.proxyPort = 40000; }},
      {"proxy user over 255", [](Seat& s) { s.proxyUser = std::string(256, 'u'); }},
      {"proxy password over 255", [](Seat& s) { s.proxyPassword = std::string(256, 'p'); }},
      {"dollar in proxy password", [](Seat& s) { s.proxyPassword = "pa$$"; }},
      {"empty table caption",
       [](Seat& s) {
         // An empty table caption is refused only under a non-default title, since only then does
         // the caption reach the client.
         s.lobbyTitle = "L";
         s.tableCaption = "";
       }},
  };
  // Each case changes one field of the good seat, so each refusal is tied to that one field.
  for (const Case& c : cases) {
    Seat s = GoodSeat();
    c.change(s);
    EXPECT_TRUE(CheckSeat(s)) << c.what;
  }
}

TEST(CheckSeat, NeverQuotesThePassword) {
  Seat s = GoodSeat();
  s.proxyPassword = "hunter2$";
  auto problem = CheckSeat(s);
  ASSERT_TRUE(problem);
  // The problem text may name the field but must not contain the password itself.
  EXPECT_EQ(problem->find("hunter2"), std::string::npos);
}

TEST(ReadSecretFile, DropsOneTrailingNewline) {
  struct Case {
    std::string content;
    std::optional<std::string> secret;
  };
  const std::string k(32, 'k');
  // Exactly one trailing newline is dropped, and an embedded NUL is kept. A file that is empty, or
  // becomes empty after the drop, is refused.
  const Case cases[] = {
      {k, k},
      {k + "\n", k},
      {k + "\n\n", k + "\n"},
      {k + "a\nb", k + "a\nb"},
      {k + std::string("a\0b\n", 4), k + std::string("a\0b", 3)},
      {"", std::nullopt},
      {"\n", std::nullopt},
  };
  // The file name includes the run's random seed, which keeps it apart from runs with other seeds.
  const auto path =
      std::filesystem::temp_directory_path() /
      ("vorlan-lobby-secret-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << c.content;
    // Owner-only permissions are set after each write, so every case is read from a file in that
    // state.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string error;
    EXPECT_EQ(ReadSecretFile(path.string(), &error), c.secret) << c.content;
    if (!c.secret) {
      EXPECT_FALSE(error.empty());
    }
  }
  std::filesystem::remove(path);
  std::string error;
  // Once the file is removed, reading must fail and leave an error text.
  EXPECT_FALSE(ReadSecretFile(path.string(), &error));
  EXPECT_FALSE(error.empty());
}

TEST(DescribeTableMessage, NamesEveryLobbyMessageAndSystemCommand) {
  struct Case {
    uint32_t message, wparam;
    const char* meaning;
  } cases[] = {
      {22, 0, "正在连接"},       {771, 0, "已连接"},         {1125, 0, "牌局进行中"},
      {1126, 0, "等待登录应答"}, {1127, 0, "已发牌"},        {1024, 0, "离桌"},
      {0x0112, 0xF120, "还原"},  {0x0112, 0xF020, "最小化"}, {4242, 0, "未知"},
  };
  for (const Case& c : cases) {
    // Each message, together with its wparam for system commands, must produce a description
    // containing the expected word. Unknown message numbers must still yield text.
    EXPECT_NE(DescribeTableMessage(c.message, c.wparam).find(c.meaning), std::string::npos)
        << c.message;
  }
}

}  // namespace
}  // namespace vorlan::lobby
