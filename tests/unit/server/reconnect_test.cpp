// Reconnects over real sockets: which requests the server refuses, and that
// an accepted one leaves the player's view of the hand whole.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "keys/session_key.h"
#include "server/player.h"
#include "server/wire.h"
#include "table_model.h"

namespace vorlan::server::testing {
namespace {

class ReconnectTable : public ::testing::Test {
 protected:
  void Start(ServerOptions o) {
    server_ = std::make_unique<ServerFixture>(o);
    table_ = std::make_unique<ScriptedTable>(o, server_->port(), "r");
    table_->SeatEveryone();
    ASSERT_FALSE(HasFailure());
    table_->ReadyAndDeal();
    ASSERT_FALSE(HasFailure());
  }
  // Turns of 2 s and a grace of 0.3 s, for tests that let one run out.
  void StartWithShortTurns() {
    ServerOptions o = TestOptions();
    o.turnSeconds = 2;
    o.graceMs = 300;
    Start(o);
  }
  // Sends one reconnect request on a new connection and expects a refusal
  // (type 29, byte 15 not 1) and the connection closed after it.
  void ExpectRefused(const Frame& request, const std::string& why) {
    SCOPED_TRACE(why);
    TestClient c(server_->port());
    c.Send(request);
    auto reply = c.Next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(IsType(*reply, MsgType::ReconnectReply));
    EXPECT_FALSE(DecodeReconnectReply(*reply).accepted);
    EXPECT_TRUE(c.ClosedWithin(Ms(1000)));
  }
  std::unique_ptr<ServerFixture> server_;
  std::unique_ptr<ScriptedTable> table_;
};

TEST_F(ReconnectTable, RequestsThatDoNotMatchADroppedSeatAreRefused) {
  Start(TestOptions());
  table_->Act(table_->ChooseFor(table_->turn()));
  const int away = (table_->turn() + 3) % kSeats;
  const int present = (away + 1) % kSeats;
  table_->Drop(away);
  std::this_thread::sleep_for(Ms(100));

  struct Case {
    const char* why;
    Frame request;
  };
  const std::string account = table_->player(away).account;
  const std::string key = table_->player(away).key;
  const uint16_t token = table_->player(away).token;
  const uint32_t hand = table_->handNumber();
  const uint32_t swapped = (hand >> 24) | ((hand >> 8) & 0xFF00) | ((hand << 8) & 0xFF0000) | (hand << 24);
  auto request = [](const LoginMsg& m) { return EncodeLogin(m).value(); };
  std::vector<Case> cases = {
      {"an earlier hand", request({true, account, key, token, hand - 1})},
      {"hand number in the wrong byte order", request({true, account, key, token, swapped})},
      {"the token of another seat", request({true, account, key, table_->player(present).token, hand})},
      {"the key of another account",
       request({true, account, MintSessionKey(kSecret, table_->player(present).account), token, hand})},
      {"a fresh key of the same account, not the one that opened the session",
       request({true, account, MintSessionKey(kSecret, account), token, hand})},
      {"a player whose connection is still up", table_->ReconnectFrame(present)},
      {"an account that is not at a table", request({true, "stranger", MintSessionKey(kSecret, "stranger"), 0, 0})},
  };
  for (const Case& c : cases) ExpectRefused(c.request, c.why);

  // None of that cost the dropped player their seat, nor the present one
  // their connection.
  EXPECT_TRUE(table_->player(present).client->Quiet(Ms(100)));
  table_->Reconnect(away);
  ExpectRefused(table_->ReconnectFrame(away), "a second reconnect once the seat is live again");
  table_->PlayHandToEnd();
}

// A token is only 16 bits: guesses for a seat are counted per hand, and past
// the limit even the right token is refused while the seat plays on.
TEST_F(ReconnectTable, WrongTokensForASeatAreLimitedPerHand) {
  struct Case {
    int wrongTokens;
    bool rightOneAccepted;
  } cases[] = {{kMaxWrongReconnects - 1, true}, {kMaxWrongReconnects, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrongTokens);
    Start(TestOptions());
    table_->Act(table_->ChooseFor(table_->turn()));
    const int away = (table_->turn() + 2) % kSeats;
    table_->Drop(away);
    std::this_thread::sleep_for(Ms(100));
    for (int i = 0; i < c.wrongTokens; ++i) {
      LoginMsg guess = *DecodeLogin(table_->ReconnectFrame(away));
      guess.token = static_cast<uint16_t>(table_->player(away).token + 1 + i);
      ExpectRefused(*EncodeLogin(guess), "guess " + std::to_string(i));
    }
    if (c.rightOneAccepted) {
      table_->Reconnect(away);
    } else {
      ExpectRefused(table_->ReconnectFrame(away), "the right token after too many guesses");
    }
    // Either way the hand is played out, the seat by the server if need be.
    table_->PlayHandToEnd();
    table_.reset();
    server_.reset();
  }
}

// The key that opened a session brings its player back however old it is,
// though it could not open a session any more.
TEST_F(ReconnectTable, ADroppedPlayerReturnsWithTheKeyOfTheSessionPastItsLifetime) {
  ServerOptions o = TestOptions();
  o.keyLifetimeSeconds = 1;
  Start(o);
  const int away = (table_->turn() + 1) % kSeats;
  std::this_thread::sleep_for(Ms(2100));  // every key is past its lifetime now
  table_->Drop(away);
  std::this_thread::sleep_for(Ms(100));
  {
    TestClient c(server_->port());
    c.Send(TestClient::LoginFrame(table_->player(away).account, table_->player(away).key));
    auto reply = c.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(DecodeLoginReply(*reply).result, kLoginBadKey) << "the old key opens no new session";
  }
  table_->Reconnect(away);
  table_->PlayHandToEnd();
}

TEST_F(ReconnectTable, APassMadeForADroppedPlayerComesWithTheMissedPlaysButNotTheChat) {
  StartWithShortTurns();
  table_->Act(table_->ChooseFor(table_->turn()));
  const int follower = table_->turn();
  table_->Drop(follower);
  // Someone talks while the follower is away; the others hear it.
  const int talker = (follower + 1) % kSeats;
  table_->player(talker).client->Send(ChatFrame(talker, "hello"));
  for (int s = 0; s < kSeats; ++s) {
    if (s != follower) table_->Receive(s, MsgType::Chat);
  }
  // The follower's turn runs out while away: the server passes for them.
  table_->ExpectTimeOut();
  if (!table_->handOver()) table_->Act(table_->ChooseFor(table_->turn()));
  // The reply, then exactly the missed play reports: no chat line.
  table_->Reconnect(follower);
  table_->PlayHandToEnd();
}

// The turn's clock is not set anew at every change: a wait out for an earlier
// moment runs and waits again. A player back on their turn gets its full time
// again, so that earlier moment passes with nothing played for them.
TEST_F(ReconnectTable, ATurnGivenItsTimeAgainOnReturnIsNotCutShortByTheEarlierClock) {
  StartWithShortTurns();
  const int leader = table_->turn();
  table_->Drop(leader);
  std::this_thread::sleep_for(Ms(1200));
  table_->Reconnect(leader);
  // The first clock ran out about 1.1 s from here; the new one 2.3 s.
  for (int s = 0; s < kSeats; ++s) {
    EXPECT_TRUE(table_->player(s).client->Quiet(s == 0 ? Ms(1700) : Ms(0))) << "seat " << s;
  }
  table_->ExpectTimeOut();
  table_->PlayHandToEnd();
}

TEST_F(ReconnectTable, ALeadPlayedForADroppedPlayerEndsTheirWayBack) {
  StartWithShortTurns();
  const int leader = table_->turn();
  table_->Drop(leader);
  // The lead runs out while away: the server plays the lowest card, which
  // the player's client would still show in the hand.
  table_->ExpectTimeOut();
  ExpectRefused(table_->ReconnectFrame(leader), "cards were played for the dropped player");
  // The seat plays on by itself, and once the hand is over the seat is
  // gone: its hand number is stale.
  const Frame late = table_->ReconnectFrame(leader);
  table_->PlayHandToEnd();
  ExpectRefused(late, "the hand is over");
}

}  // namespace
}  // namespace vorlan::server::testing
