// A server whose heartbeat finds that another server holds the lease of an
// account it seats (taken while this one could not renew) lets that
// session go as if the player left; seats whose leases are still its own,
// or free again, stay. The same on both engines.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "store_engines.h"

namespace vorlan::server::testing {
namespace {

using LeaseLossTest = StoreEngineTest;
using PostgresServer = PostgresStoreTest;

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The lease row of `account`: server, table; empty when there is none.
std::vector<std::string> LeaseOf(SqlDriver& db, const std::string& account) {
  SqlResult r;
  db.Run("SELECT server, tbl FROM leases WHERE account = $1", {account}, &r);
  return r.rows.empty() ? std::vector<std::string>{} : r.rows[0];
}

TEST_P(LeaseLossTest, ASeatAnotherServerLeasedEndsAndTheOthersStay) {
  ServerFixture server(TestOptions(), std::filesystem::path{}, where);
  auto raw = Raw();
  ASSERT_TRUE(raw);
  // eve's lease goes to another server, gus's is gone (its holder left
  // again), fay's stays this server's.
  const std::vector<std::string> names = {"eve", "fay", "gus"};
  std::vector<std::unique_ptr<TestClient>> clients;
  for (const std::string& name : names) {
    clients.push_back(std::make_unique<TestClient>(server.port()));
    clients.back()->Send(TestClient::LoginFrame(name));
    auto reply = clients.back()->Next(Ms(8000));
    ASSERT_TRUE(reply) << name;
    ASSERT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted) << name;
  }
  // Each lease names the table once the login's last store job has run.
  auto seatedAtTable0 = [&] {
    for (const std::string& name : names) {
      const auto lease = LeaseOf(*raw, name);
      if (lease.size() != 2 || lease[1] != "0") return false;
    }
    return true;
  };
  for (int i = 0; i < 250 && !seatedAtTable0(); ++i) std::this_thread::sleep_for(Ms(20));
  ASSERT_TRUE(seatedAtTable0());
  const std::string self = LeaseOf(*raw, "eve")[0];

  ASSERT_EQ(raw->Run("UPDATE leases SET server = $2, tbl = 4, expires = $3 WHERE account = $1",
                     {std::string("eve"), std::string("other-server"), Now() + 120}),
            SqlStatus::Ok);
  ASSERT_EQ(raw->Run("DELETE FROM leases WHERE account = $1", {std::string("gus")}), SqlStatus::Ok);

  // The next heartbeat (every 5 s) ends eve's session with a reason.
  std::optional<SessionEndedMsg> ended;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!ended && std::chrono::steady_clock::now() < until) {
    auto f = clients[0]->Next(Ms(500));
    if (f && IsType(*f, MsgType::SessionEnded)) ended = DecodeSessionEnded(*f);
  }
  ASSERT_TRUE(ended) << "eve's session did not end within 15 s";
  EXPECT_NE(ended->text.find("服务器"), std::string::npos) << ended->text;
  EXPECT_TRUE(clients[0]->ClosedWithin(Ms(3000)));

  // The others hear that eve left, and sit on.
  for (int c : {1, 2}) {
    std::optional<UserLeftMsg> left;
    for (int i = 0; i < 40 && !left; ++i) {
      auto f = clients[c]->Next(Ms(250));
      if (f && IsType(*f, MsgType::UserLeft)) left = DecodeUserLeft(*f);
    }
    ASSERT_TRUE(left) << names[c];
    EXPECT_EQ(left->account, "eve");
  }
  EXPECT_EQ(AdminCommand(server.admin(), "list"), "tables 1 online 2 connections 2");
  EXPECT_EQ(LeaseOf(*raw, "eve"), (std::vector<std::string>{"other-server", "4"}))
      << "leaving here gives back no lease of another server's";
  EXPECT_EQ(LeaseOf(*raw, "gus"), (std::vector<std::string>{self, "0"})) << "taken back";
  EXPECT_EQ(LeaseOf(*raw, "fay"), (std::vector<std::string>{self, "0"}));
}

// A server with nothing to write while the database is away finds out by
// its heartbeat, and renews its leases once it is back (a dropped
// heartbeat used to leave them to run out until some other write came).
TEST_F(PostgresServer, AnIdleServersLeasesAreRenewedOnceTheDatabaseIsBack) {
  std::string error;
  ServerFixture server(TestOptions(), std::filesystem::path{},
                       where);  // no bots: no hand, no writes
  TestClient ida(server.port());
  ida.Send(TestClient::LoginFrame("ida"));
  auto reply = ida.Next(Ms(8000));
  ASSERT_TRUE(reply);
  ASSERT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);
  auto expires = [&]() -> int64_t {
    auto db = OpenPostgres(where, &error);
    SqlResult r;
    if (!db ||
        db->Run("SELECT expires FROM leases WHERE account = $1", {std::string("ida")}, &r) !=
            SqlStatus::Ok ||
        r.rows.empty())
      return 0;
    return std::stoll(r.rows[0][0]);
  };
  const int64_t before = expires();
  ASSERT_GT(before, Now());

  ASSERT_TRUE(cluster->Stop());
  std::this_thread::sleep_for(std::chrono::seconds(6));  // a heartbeat or more fails
  ASSERT_TRUE(cluster->Start(&error)) << error;
  int64_t after = before;
  for (int i = 0; i < 100 && after < before + 6; ++i) {
    std::this_thread::sleep_for(Ms(200));
    after = expires();
  }
  EXPECT_GE(after, before + 6) << "the lease was not renewed after the outage";
}

INSTANTIATE_TEST_SUITE_P(Sqlite, LeaseLossTest, ::testing::Values("Sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, LeaseLossTest, ::testing::Values("Postgres"));

}  // namespace
}  // namespace vorlan::server::testing
