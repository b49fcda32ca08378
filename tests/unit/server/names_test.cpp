// Names at a table: a human is shown by account name or the nickname stored
// for it, bots there never share a name or a portrait, and no two seats ever
// show the same name.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "harness.h"
#include "server/profile.h"
#include "server/seat_names.h"
#include "server/wire.h"

namespace vorlan::server::testing {
namespace {

struct SeenSeat {
  std::string nickname;
  std::string face;
};

// Logs `account` in (retrying while the server still holds its last
// connection) and reads user info until six different accounts are seated.
std::map<std::string, SeenSeat> SitDown(TestClient& c, const std::string& account) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    c.Send(TestClient::LoginFrame(account));
    auto reply = c.Next();
    if (!reply) break;
    if (DecodeLoginReply(*reply).result == kLoginAccepted) break;
    std::this_thread::sleep_for(Ms(20));
  }
  std::map<std::string, SeenSeat> seats;
  while (seats.size() < 6) {
    auto f = c.Next(Ms(3000));
    if (!f) break;
    if (!IsType(*f, MsgType::UserInfo)) continue;
    const UserInfoMsg info = DecodeUserInfo(*f);
    seats[info.account] = {info.nickname, info.face};
  }
  return seats;
}

TEST(Names, AHumanAndFiveBotsNeverShareANameOrABotPortrait) {
  ServerOptions o = TestOptions();
  o.bots = true;
  o.botDelayMs = 1;
  ServerFixture server(o);
  // One player chose a name from the bots' own list, so the bots have to
  // step around it whenever their turn in the list comes to it.
  const std::string taken = BotNicknames()[7];
  ASSERT_EQ(AdminCommand(server.admin(), "nick pat " + taken), "ok");

  const std::string accounts[] = {"pat", "ren"};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string& human = accounts[round % 2];
    TestClient c(server.port());
    const auto seats = SitDown(c, human);
    ASSERT_EQ(seats.size(), 6u);
    ASSERT_TRUE(seats.count(human));
    EXPECT_EQ(seats.at(human).nickname, human == "pat" ? taken : human);
    std::set<std::string> names, botFaces;
    for (const auto& [account, seen] : seats) {
      EXPECT_TRUE(names.insert(seen.nickname).second) << "two seats show " << seen.nickname;
      if (account != human) {
        EXPECT_TRUE(botFaces.insert(seen.face).second) << "two bots wear " << seen.face;
      }
    }
    c.Close();
  }
}

TEST(Names, AHumanWhoseNicknameIsTakenIsShownByAccountName) {
  // Built as the table builds it: seats filled in order, bots in between.
  std::array<std::shared_ptr<Player>, kSeats> seats;
  auto sit = [&](int seat, Account a, bool bot) {
    auto p = std::make_shared<Player>();
    p->account = std::move(a);
    p->bot = bot;
    NameForSeat(*p, seat, seats);
    seats[seat] = p;
    return p->account.nickname;
  };
  Account first = NewAccount("ann", 100);
  first.nickname = "小白楼";
  Account second = NewAccount("bea", 100);
  second.nickname = "小白楼";
  Account third = NewAccount("小白楼", 100);  // an account named like another's nickname
  third.nickname = "bea";
  EXPECT_EQ(sit(0, first, false), "小白楼");
  EXPECT_EQ(sit(1, second, false), "bea");
  EXPECT_EQ(sit(2, third, false), "小白楼#3");
  std::set<std::string> shown = {"小白楼", "bea", "小白楼#3"};
  for (int s = 3; s < kSeats; ++s) EXPECT_TRUE(shown.insert(sit(s, BotAccount(s, 100), true)).second);
}

TEST(Names, StoredNicknamesAreCheckedAndSurviveAsTheAccountsName) {
  struct Case {
    const char* nickname;
    bool ok;
  } cases[] = {
      {"天津卫的老朋友", true},
      {"", false},
      {"tab\there", false},
      {"emoji 😀", false},                                // GBK has no such character
      {"一二三四五六七八九十一二三四五六", true},          // 32 GBK bytes
      {"一二三四五六七八九十一二三四五六七", false},       // 34
      {"who?", true},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("vorlan-names-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string error;
  auto store = PlayerStore::Open((dir / "p.db").string(), &error);
  ASSERT_TRUE(store) << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nickname);
    EXPECT_EQ(StoreNickname(*store, "kim", c.nickname, 500, &error), c.ok);
    if (c.ok) {
      EXPECT_EQ(store->Find("kim")->nickname, c.nickname);
    }
  }
  EXPECT_EQ(store->Find("kim")->gold, 500) << "the first nickname created the account";
  EXPECT_FALSE(StoreNickname(*store, "bot#1", "x", 500, &error)) << "bot accounts are not in the store";
  EXPECT_EQ(NewAccount("lee", 1).nickname, "lee");
  store.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vorlan::server::testing
