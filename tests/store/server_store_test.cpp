// A whole server on a PostgreSQL store that stops in the middle of a game:
// the table plays on, a new login is refused after a bounded wait, and once
// the database is back the game's settlement is in it exactly once.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "harness.h"
#include "keys/session_key.h"
#include "store_engines.h"
#include "table_model.h"

namespace vorlan::server::testing {
namespace {

using PostgresServer = PostgresStoreTest;

TEST_F(PostgresServer, AGameEndsWhileTheStoreIsAwayAndItsSettlementArrivesOnce) {
  std::string error;

  ServerOptions o = TestOptions();
  o.startGold = 2000;
  o.minGold = 100;  // nobody is put out after the game
  o.fee = 10;
  auto server = std::make_unique<ServerFixture>(o, std::filesystem::path{}, where);
  ScriptedTable table(o, server->port(), "pg");
  table.SeatEveryone();
  ASSERT_FALSE(HasFailure());
  for (int hand = 0; hand < 3; ++hand) {
    SCOPED_TRACE("hand " + std::to_string(hand + 1));
    // The last hand, the one that settles the game, with the database away.
    if (hand == 2) {
      ASSERT_TRUE(cluster->Stop());
    }
    table.ReadyAndDeal();
    table.PlayHandToEnd();
    ASSERT_FALSE(HasFatalFailure());
  }
  // The serving thread is free: the admin door answers at once, and a new
  // login is refused after the store's bounded wait instead of hanging.
  EXPECT_EQ(AdminCommand(server->admin(), "list"), "tables 1 online 6 connections 6");
  TestClient late(server->port());
  late.Send(TestClient::LoginFrame("pglate"));
  auto reply = late.Next(Ms(9000));
  ASSERT_TRUE(reply);
  EXPECT_EQ(DecodeLoginReply(*reply).result, kLoginStartFailed);
  // The admin's nick is answered too, with the reason, after the same wait.
  EXPECT_EQ(AdminCommand(server->admin(), "nick pg0 x").rfind("error: the player store", 0), 0u);

  ASSERT_TRUE(cluster->Start(&error)) << error;
  server->Stop();  // waits for the queued writes

  auto store = PlayerStore::Open(where, &error);
  ASSERT_TRUE(store) << error;
  for (int s = 0; s < kSeats; ++s) {
    auto a = store->Find(table.player(s).account);
    ASSERT_TRUE(a) << "seat " << s;
    EXPECT_EQ(a->gold, table.player(s).gold) << "seat " << s;
    EXPECT_EQ(a->logins, 1u);
    EXPECT_EQ(a->wins + a->losses, 1u) << "the game counted once";
  }
  EXPECT_FALSE(store->Find("pglate")) << "the refused login made nothing";
  EXPECT_TRUE(store->Audit().empty());
  auto raw = OpenPostgres(where, &error);
  ASSERT_TRUE(raw) << error;
  SqlResult r;
  ASSERT_EQ(raw->Run("SELECT COUNT(*), MIN(hand) FROM settlements WHERE kind = $1",
                     {std::string("game")}, &r),
            SqlStatus::Ok);
  EXPECT_EQ(r.rows[0][0], "1");
  EXPECT_EQ(r.rows[0][1], std::to_string(table.handNumber()))
      << "keyed to the hand that ended the game";
}

LoginResult LoginOn(uint16_t port, const std::string& account) {
  TestClient c(port);
  c.Send(TestClient::LoginFrame(account));
  auto reply = c.Next(Ms(8000));
  return reply ? DecodeLoginReply(*reply).result : LoginResult::kBadKey;
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(PostgresServer, AnAccountSitsOnOneServerAtATime) {
  std::string error;
  ServerFixture a(TestOptions(), std::filesystem::path{}, where);
  ServerFixture b(TestOptions(), std::filesystem::path{}, where);
  auto raw = OpenPostgres(where, &error);
  ASSERT_TRUE(raw) << error;
  auto leaseOf = [&](const std::string& account) {
    SqlResult r;
    raw->Run("SELECT server, tbl, expires FROM leases WHERE account = $1", {account}, &r);
    return r.rows.empty() ? std::vector<std::string>{} : r.rows[0];
  };

  TestClient ann(a.port());
  ann.Send(TestClient::LoginFrame("ann"));
  auto reply = ann.Next(Ms(8000));
  ASSERT_TRUE(reply);
  ASSERT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);
  EXPECT_EQ(LoginOn(b.port(), "ann"), kLoginStartFailed) << "seated on A, refused on B";

  // Leases of a server that stopped renewing them (killed) run out; one
  // still running holds.
  for (auto [account, expires] :
       {std::pair<std::string, int64_t>{"bob", Now() - 1}, {"cat", Now() + 60}}) {
    ASSERT_EQ(raw->Run("INSERT INTO leases (account, server, tbl, expires) VALUES ($1, $2, 0, $3)",
                       {account, std::string("dead-server"), expires}),
              SqlStatus::Ok);
  }
  EXPECT_EQ(LoginOn(b.port(), "bob"), kLoginAccepted);
  EXPECT_EQ(LoginOn(b.port(), "cat"), kLoginStartFailed);

  // A's lease names its table and runs ahead of the clock.
  for (int i = 0; i < 100 && leaseOf("ann").size() == 3 && leaseOf("ann")[1] == "-1"; ++i)
    std::this_thread::sleep_for(Ms(20));
  const auto lease = leaseOf("ann");
  ASSERT_EQ(lease.size(), 3u);
  EXPECT_EQ(lease[1], "0");
  EXPECT_GT(std::stoll(lease[2]), Now());

  // Ann leaves A; the lease goes with her, and B seats her.
  ann.Close();
  for (int i = 0; i < 250 && !leaseOf("ann").empty(); ++i) std::this_thread::sleep_for(Ms(20));
  EXPECT_TRUE(leaseOf("ann").empty());
  EXPECT_EQ(LoginOn(b.port(), "ann"), kLoginAccepted);
}

TEST_F(PostgresServer, AKilledServersPlayersAreFreeOnceItsLeasesRunOut) {
  TempDir dir;
  ServerProgram::Setup setup;
  setup.args = ProgramArgs(dir, {"--db", where});
  ServerProgram a(setup);
  ASSERT_FALSE(a.Started().empty()) << a.Errors();
  TestClient dan(a.port());
  dan.Send(TestClient::LoginFrame("dan", MintSessionKey(kProgramSecret, "dan")));
  auto reply = dan.Next(Ms(8000));
  ASSERT_TRUE(reply) << a.Errors();
  ASSERT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);

  ServerFixture b(TestOptions(), std::filesystem::path{}, where);
  EXPECT_EQ(LoginOn(b.port(), "dan"), kLoginStartFailed);
  a.Signal(SIGKILL);
  ASSERT_TRUE(a.Wait(Ms(5000)));
  // Leases run 15 s past the last heartbeat; the poll allows for a slow machine.
  const auto killed = std::chrono::steady_clock::now();
  LoginResult result = kLoginStartFailed;
  while (result != kLoginAccepted &&
         std::chrono::steady_clock::now() - killed < std::chrono::seconds(40)) {
    std::this_thread::sleep_for(Ms(500));
    result = LoginOn(b.port(), "dan");
  }
  EXPECT_EQ(result, kLoginAccepted);
  const auto waited =
      std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - killed).count();
  std::printf("dan seated on B %lld ms after A was killed\n", static_cast<long long>(waited));
}

}  // namespace
}  // namespace vorlan::server::testing
