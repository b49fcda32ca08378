// What the server does with clients that misbehave or go away: wrong keys,
// garbage, half frames, illegal plays, silence, clients that never read,
// dropped connections that come back, and an admin ending a session.
#include <gtest/gtest.h>

#include "harness.h"
#include "keys/session_key.h"
#include "table_model.h"

namespace vorlan::server::testing {
namespace {

// Logs one client in and reads its seating frames.
void LoginAlone(TestClient& c, const std::string& account) {
  c.Send(TestClient::LoginFrame(account));
  auto reply = c.Next();
  ASSERT_TRUE(reply);
  ASSERT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);
}

TEST(Login, AWrongKeyIsRefusedWithCodeThreeAndTheThirdEndsTheConnection) {
  ServerOptions o = TestOptions();
  o.timeouts = 4;
  o.turnSeconds = 17;
  ServerFixture server(o);
  TestClient c(server.port());
  const std::string wrongKeys[] = {MintSessionKey("not-the-secret", "alice"), MintSessionKey(kSecret, "bob"),
                                   std::string(64, '0')};
  for (int i = 0; i < 3; ++i) {
    c.Send(TestClient::LoginFrame("alice", wrongKeys[i]));
    auto reply = c.Next();
    ASSERT_TRUE(reply) << i;
    EXPECT_TRUE(IsType(*reply, MsgType::Login));
    EXPECT_EQ(DecodeLoginReply(*reply).result, kLoginBadKey);
    EXPECT_EQ(DecodeLoginReply(*reply).allowedTimeouts, 4);
    EXPECT_EQ(DecodeLoginReply(*reply).turnSeconds, 17);
    EXPECT_EQ(ReadBE16(*reply, kTokenOffset), 0) << "no session for a refused login";
    if (i < 2) EXPECT_TRUE(c.Quiet(Ms(100))) << "nobody is seated on a wrong key";
  }
  EXPECT_TRUE(c.ClosedWithin(Ms(2000)));

  // One wrong key does not spoil the connection.
  TestClient d(server.port());
  d.Send(TestClient::LoginFrame("alice", wrongKeys[0]));
  ASSERT_TRUE(d.Next());
  d.Send(TestClient::LoginFrame("alice"));
  auto ok = d.Next();
  ASSERT_TRUE(ok);
  EXPECT_EQ(DecodeLoginReply(*ok).result, kLoginAccepted);
}

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Keys once never expired and opened any number of sessions: one read off
// another user's process list opened the account for good.
TEST(Login, AKeyOpensOneSessionAndOnlyWhileYoung) {
  ServerOptions o = TestOptions();
  o.keyLifetimeSeconds = 120;
  ServerFixture server(o);
  const int64_t now = UnixNow();
  const struct {
    const char* account;
    int64_t issuedAt;
    bool accepted;
  } cases[] = {
      {"fresh", now, true},
      {"nearly", now - 100, true},
      {"stale", now - 200, false},
      {"ancient", 0, false},
      {"ahead", now + 10, true},
      {"future", now + 600, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    TestClient client(server.port());
    client.Send(TestClient::LoginFrame(c.account, MintSessionKey(kSecret, c.account, c.issuedAt)));
    auto reply = client.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(DecodeLoginReply(*reply).result, c.accepted ? kLoginAccepted : kLoginBadKey);
  }

  // A key that opened a session opens no other: not while it runs, not
  // after the admin has ended it, not after the player left.
  const std::string key = MintSessionKey(kSecret, "once");
  {
    TestClient first(server.port());
    first.Send(TestClient::LoginFrame("once", key));
    auto reply = first.Next();
    ASSERT_TRUE(reply);
    ASSERT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);
    EXPECT_EQ(AdminCommand(server.admin(), "end once 再见"), "ok");
    EXPECT_TRUE(first.ClosedWithin(Ms(2000)));
  }
  bool refusedAgain = false;
  for (int attempt = 0; attempt < 20 && !refusedAgain; ++attempt) {
    TestClient again(server.port());
    again.Send(TestClient::LoginFrame("once", key));
    auto reply = again.Next();
    ASSERT_TRUE(reply);
    ASSERT_NE(DecodeLoginReply(*reply).result, kLoginAccepted) << "the used key opened a second session";
    // "Start failed" while the server still holds the ended seat.
    refusedAgain = DecodeLoginReply(*reply).result == kLoginBadKey;
    if (!refusedAgain) std::this_thread::sleep_for(Ms(50));
  }
  EXPECT_TRUE(refusedAgain);
  TestClient fresh(server.port());
  fresh.Send(TestClient::LoginFrame("once"));
  auto reply = fresh.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted) << "a new key for the same account";
}

TEST(Login, GarbageIsIgnoredAndAFrameMaySpanManyPackets) {
  ServerFixture server(TestOptions());
  TestClient c(server.port());
  Frame garbage;
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  garbage[kTypeByte] = 77;
  c.Send(garbage);
  Frame play = PlayFrame(0, {MakeCard(5, 1)});  // a play before any login
  c.Send(play);
  EXPECT_TRUE(c.Quiet(Ms(150)));
  const Frame login = TestClient::LoginFrame("carol");
  const std::size_t cuts[] = {0, 1, 100, 271, 272};
  for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
    c.SendBytes(login.data() + cuts[i], cuts[i + 1] - cuts[i]);
    std::this_thread::sleep_for(Ms(30));
    if (cuts[i + 1] < 272) EXPECT_TRUE(c.Quiet(Ms(1))) << "no answer to part of a frame";
  }
  auto reply = c.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);
}

TEST(Login, TheSameAccountCannotSitTwice) {
  ServerFixture server(TestOptions());
  TestClient a(server.port()), b(server.port());
  LoginAlone(a, "dave");
  b.Send(TestClient::LoginFrame("dave"));
  auto reply = b.Next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(DecodeLoginReply(*reply).result, kLoginStartFailed);
}

TEST(Connection, SilenceEndsConnectionsButKeepAlivesDoNot) {
  ServerOptions o = TestOptions();
  o.idleSeconds = 1;
  o.loginSeconds = 1;
  ServerFixture server(o);
  TestClient neverLogsIn(server.port());
  TestClient silent(server.port());
  TestClient talking(server.port());
  LoginAlone(silent, "erin");
  LoginAlone(talking, "fay");
  Frame keepAlive = MakeFrame(MsgType::KeepAlive);
  for (int i = 0; i < 8; ++i) {
    talking.Send(keepAlive);
    // Garbage before a login does not keep a connection open.
    neverLogsIn.Send(keepAlive);
    std::this_thread::sleep_for(Ms(250));
  }
  EXPECT_TRUE(neverLogsIn.ClosedWithin(Ms(500)));
  EXPECT_TRUE(silent.ClosedWithin(Ms(500)));
  talking.Send(keepAlive);
  EXPECT_FALSE(talking.ClosedWithin(Ms(300)));
}

TEST(Connection, AClientThatNeverReadsIsDroppedAndTheTableGoesOn) {
  ServerOptions o = TestOptions();
  o.maxQueuedFrames = 16;
  o.sendBufferBytes = 4096;
  ServerFixture server(o);
  TestClient sleeper(server.port(), 2048);
  sleeper.Send(TestClient::LoginFrame("sleepy"));
  std::vector<std::unique_ptr<TestClient>> talkers;
  for (int i = 0; i < 5; ++i) {
    talkers.push_back(std::make_unique<TestClient>(server.port()));
    LoginAlone(*talkers.back(), "talker" + std::to_string(i));
  }
  // Chat until the sleeper's frames pile up; the talkers read theirs.
  bool sawLeft = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!sawLeft && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 5; ++i) talkers[i]->Send(ChatFrame(i + 1, "hello there"));
    for (auto& t : talkers) {
      while (auto f = t->Next(Ms(20))) {
        if (IsType(*f, MsgType::UserLeft) && DecodeUserLeft(*f).account == "sleepy") sawLeft = true;
      }
    }
    std::this_thread::sleep_for(Ms(300));
  }
  EXPECT_TRUE(sawLeft) << "the others hear that the sleeper left";
  EXPECT_TRUE(sleeper.ClosedWithin(Ms(3000)));
  talkers[0]->Send(ChatFrame(1, "still here"));
  auto f = talkers[1]->Next();
  ASSERT_TRUE(f);
  EXPECT_EQ(DecodeChat(*f).text, "still here");
}

class SixAtATable : public ::testing::Test {
 protected:
  void Start(ServerOptions o) {
    o_ = o;
    server_ = std::make_unique<ServerFixture>(o);
    table_ = std::make_unique<ScriptedTable>(o, server_->port(), "q");
    table_->SeatEveryone();
    ASSERT_FALSE(HasFailure());
    table_->ReadyAndDeal();
    ASSERT_FALSE(HasFailure());
  }
  bool AllQuiet(Ms wait) {
    bool quiet = true;
    for (int s = 0; s < kSeats; ++s) quiet = table_->player(s).client->Quiet(s == 0 ? wait : Ms(0)) && quiet;
    return quiet;
  }
  ServerOptions o_;
  std::unique_ptr<ServerFixture> server_;
  std::unique_ptr<ScriptedTable> table_;
};

TEST_F(SixAtATable, RefusedPlaysChangeNothingAndTheTurnGoesOn) {
  Start(TestOptions());
  const int t = table_->turn();
  const int other = (t + 1) % kSeats;
  const Cards& mine = table_->player(t).hand;
  const Cards& theirs = table_->player(other).hand;

  std::vector<std::pair<const char*, Frame>> refused = {
      {"out of turn", PlayFrame(other, {theirs.back()})},
      {"pass when leading", PassFrame(t)},
      {"a card of another player", PlayFrame(t, {theirs.front()})},
      {"a forged tag", PlayFrame(t, {MakeCard(RankOf(mine[0]), SuitMaskOf(mine[0]), IsWild(mine[0]),
                                              static_cast<uint8_t>((TagOf(mine[0]) + 1) & 0x0F))})},
      {"one card twice", PlayFrame(t, {mine.back(), mine.back()})},
      {"no cards", PlayFrame(t, {})},
      {"ten cards", PlayFrame(t, Cards(10, mine.back()))},
      {"a rank that does not exist", PlayFrame(t, {MakeCard(99, 1)})},
  };
  // Two natural cards of different ranks, when the hand has them.
  for (CardWord a : mine) {
    for (CardWord b : mine) {
      if (!IsWild(a) && !IsWild(b) && RankOf(a) != RankOf(b) && refused.size() < 9) {
        refused.push_back({"no group", PlayFrame(t, {a, b})});
      }
    }
  }
  for (const auto& [name, frame] : refused) {
    table_->player(DecodePlay(frame).seatBit == (1 << other) ? other : t).client->Send(frame);
    EXPECT_TRUE(AllQuiet(Ms(150))) << name;
  }
  // The lead goes on: a play by the right seat is reported at once.
  table_->Act(table_->ChooseFor(t));
  const int follower = table_->turn();
  const Cards& fh = table_->player(follower).hand;
  const Cards otherSize = table_->lastSize() == 1 ? Cards{fh[0], fh[1], fh[2]} : Cards{fh.back()};
  table_->player(follower).client->Send(PlayFrame(follower, otherSize));
  EXPECT_TRUE(AllQuiet(Ms(150))) << "a group of another size does not beat";
  table_->PlayHandToEnd();
}

TEST_F(SixAtATable, TurnsThatRunOutArePlayedForAfterTheGrace) {
  ServerOptions o = TestOptions();
  o.turnSeconds = 2;
  o.graceMs = 300;
  Start(o);
  // The leader waits: nothing happens during the turn and its grace...
  EXPECT_TRUE(AllQuiet(Ms(2100)));
  // ...then the lowest card is played for them; a follower is passed for.
  table_->ExpectTimeOut();
  table_->ExpectTimeOut();
  table_->Act(table_->ChooseFor(table_->turn()));
}

TEST_F(SixAtATable, AReconnectKeepsTheHandGoingAndRefusesWrongTokensAndHands) {
  Start(TestOptions());
  table_->Act(table_->ChooseFor(table_->turn()));
  // A player away while others play gets the missed plays on return.
  const int away = (table_->turn() + 2) % kSeats;
  table_->Drop(away);
  std::this_thread::sleep_for(Ms(100));
  for (int i = 0; i < 2 && !table_->handOver(); ++i) table_->Act(table_->ChooseFor(table_->turn()));

  // Wrong token, wrong hand number, wrong key: refused and closed.
  const std::string account = table_->player(away).account;
  const uint16_t token = table_->player(away).token;
  const std::string key = table_->player(away).key;
  const std::vector<LoginMsg> wrong = {
      {true, account, key, static_cast<uint16_t>(token ^ 0x5A5A), table_->handNumber()},
      {true, account, key, token, table_->handNumber() + 1},
      {true, account, MintSessionKey("other-secret", account), token, table_->handNumber()},
  };
  for (const LoginMsg& request : wrong) {
    TestClient c(server_->port());
    c.Send(EncodeLogin(request).value());
    auto reply = c.Next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(IsType(*reply, MsgType::ReconnectReply));
    EXPECT_EQ((*reply)[kSubCodeByte], 0);
    EXPECT_TRUE(c.ClosedWithin(Ms(1000)));
  }
  table_->Reconnect(away);

  // A player who drops during their own turn keeps it.
  if (!table_->handOver()) {
    const int t = table_->turn();
    table_->Drop(t);
    std::this_thread::sleep_for(Ms(100));
    table_->Reconnect(t);
    EXPECT_EQ(table_->turn(), t);
    table_->Act(table_->ChooseFor(t));
  }
  table_->PlayHandToEnd();
}

TEST_F(SixAtATable, TheAdminEndsASessionWithAText) {
  Start(TestOptions());
  const std::string answer = AdminCommand(server_->admin(), "end q3 您已被管理员请出");
  EXPECT_EQ(answer, "ok");
  Frame ended = table_->Receive(3, MsgType::SessionEnded);
  EXPECT_EQ(DecodeSessionEnded(ended).text, "您已被管理员请出");
  EXPECT_TRUE(table_->player(3).client->ClosedWithin(Ms(2000)));
  EXPECT_EQ(AdminCommand(server_->admin(), "end nobody x").rfind("error", 0), 0u);
  // Mid-hand the seat plays on without them; the others see the hand out.
  table_->Drop(3);
  table_->PlayHandToEnd();
}

}  // namespace
}  // namespace vorlan::server::testing
