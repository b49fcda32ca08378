// The store's worker when PostgreSQL goes away between writes: play's
// writes queue, the log says so, and once the database is back they are
// made in the order queued, each once.
#include <gtest/gtest.h>

#include <thread>

#include "server/profile.h"
#include "server/store_worker.h"
#include "store_engines.h"

namespace vorlan::server {
namespace {

using namespace std::chrono_literals;

AccountChange Gold(const std::string& account, int64_t gold) {
  AccountChange c;
  c.account = account;
  c.gold = gold;
  return c;
}

using PostgresOutage = testing::PostgresStoreTest;

TEST_F(PostgresOutage, QueuedWritesAreMadeInOrderOnceTheDatabaseIsBack) {
  std::string error;
  auto store = PlayerStore::Open(where, &error);
  ASSERT_TRUE(store) << error;
  ASSERT_TRUE(store->Create(NewAccount("ann", 0)));
  ASSERT_TRUE(store->Create(NewAccount("bob", 10000)));

  asio::io_context io;
  testing::CollectedLog log;
  StoreWorker worker(io, std::move(store), log.Fn());
  int hand = 0;
  // Each hand moves 100 + hand gold from bob to ann.
  auto settle = [&] {
    ++hand;
    worker.Settle({"outage-" + std::to_string(hand),
                   "game",
                   static_cast<uint32_t>(hand),
                   0,
                   {Gold("ann", 100 + hand), Gold("bob", -100 - hand)}});
  };
  for (int i = 0; i < 3; ++i) settle();
  ASSERT_EQ(worker.Finish(10s), 0u);

  ASSERT_TRUE(cluster->Stop());
  for (int i = 0; i < 5; ++i) settle();
  // Ann can afford this only with the hands queued before it applied:
  // the 3 + 5 hands bring her 36 + 800 = 836.
  std::atomic<int> bought{-1};
  worker.Submit([&](PlayerStore& s) {
    Account ann = NewAccount("ann", 836);
    bought = s.BuyItem("outage-purchase", ann, 3, 836) ? 1 : 0;
    return true;
  });
  for (int i = 0; i < 100 && worker.reachable(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(worker.reachable());
  EXPECT_GE(worker.queued(), 5u) << "nothing is dropped while the database is away";
  EXPECT_EQ(bought, -1);
  EXPECT_TRUE(log.Has("player store unreachable")) << log.text();

  ASSERT_TRUE(cluster->Start(&error)) << error;
  ASSERT_EQ(worker.Finish(60s), 0u) << log.text();
  EXPECT_TRUE(worker.reachable());
  EXPECT_EQ(bought, 1) << "the purchase came after the hands queued before it";
  EXPECT_TRUE(log.Has("player store reachable again")) << log.text();
  EXPECT_TRUE(log.Has("caught up")) << log.text();

  auto check = PlayerStore::Open(where, &error);
  ASSERT_TRUE(check) << error;
  EXPECT_EQ(check->Find("ann")->gold, 0);
  EXPECT_EQ(check->Find("bob")->gold, 10000 - 836);
  EXPECT_EQ(check->Items("ann"), (std::map<int, int>{{3, 1}}));
  EXPECT_TRUE(check->Audit().empty());
  auto raw = OpenPostgres(where, &error);
  ASSERT_TRUE(raw) << error;
  SqlResult r;
  ASSERT_EQ(raw->Run("SELECT COUNT(*) FROM settlements WHERE kind = $1", {std::string("game")}, &r),
            SqlStatus::Ok);
  EXPECT_EQ(r.rows[0][0], "8") << "each hand once";
}

}  // namespace
}  // namespace vorlan::server
