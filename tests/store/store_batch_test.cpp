// Group commit in the store's worker, on both engines: many jobs in one
// transaction must still behave as if each had been its own. Results go out
// only once their batch is durable, a refused job is undone alone, a batch
// cut mid-way runs again with each settlement once, and jobs keep the
// order they were queued in.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "server/game_rules.h"
#include "server/hand_journal.h"
#include "server/profile.h"
#include "server/random_source.h"
#include "server/store_worker.h"
#include "store_engines.h"

namespace vorlan::server {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kStartGold = 10000;

AccountChange Gold(const std::string& account, int64_t gold) {
  AccountChange c;
  c.account = account;
  c.gold = gold;
  return c;
}

Settlement Game(const std::string& id, std::vector<AccountChange> changes) {
  return {id, "game", 1, 0, std::move(changes)};
}

class StoreBatchTest : public testing::StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    if (SetUpFailed()) return;
    auto store = Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Create(NewAccount("ann", kStartGold)));
    ASSERT_TRUE(store->Create(NewAccount("bob", kStartGold)));
    observer = Open();
    ASSERT_TRUE(observer);
    serving = std::thread([this] { io.run(); });
    worker = std::make_unique<StoreWorker>(io, std::move(store), log.Fn());
  }
  void TearDown() override {
    worker.reset();
    idle.reset();
    if (serving.joinable()) serving.join();
    observer.reset();
    StoreEngineTest::TearDown();
  }

  // Keeps the worker busy until the promise is kept, so that the jobs
  // queued meanwhile go into one batch together. Returns once the worker
  // runs the holding job: queued before that, the next jobs would join its
  // batch instead.
  std::promise<void> Hold() {
    std::promise<void> gate;
    auto running = std::make_shared<std::promise<void>>();
    auto told = std::make_shared<std::atomic<bool>>(false);  // a lost batch runs it again
    std::future<void> started = running->get_future();
    worker->Submit([opened = gate.get_future().share(), running, told](PlayerStore&) {
      if (!told->exchange(true)) running->set_value();
      opened.wait();
      return true;
    });
    started.wait();
    return gate;
  }
  // Waits for the queue to empty, then for what it posted to have run.
  void Drain() {
    ASSERT_EQ(worker->Finish(60s), 0u) << log.text();
    std::promise<void> ran;
    asio::post(io, [&] { ran.set_value(); });
    ran.get_future().wait();
  }
  // Gold as a second connection sees it: only what has been committed.
  int64_t CommittedGold(const std::string& name) {
    auto a = observer->Find(name);
    return a ? a->gold : -1;
  }
  int SettlementRows(const std::string& id) {
    std::string error;
    auto raw = testing::OpenRaw(where, &error);
    SqlResult r;
    if (!raw ||
        raw->Run("SELECT COUNT(*) FROM settlements WHERE id = $1", {id}, &r) != SqlStatus::Ok)
      return -1;
    return std::stoi(r.rows[0][0]);
  }

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> idle{io.get_executor()};
  std::thread serving;
  testing::CollectedLog log;
  std::unique_ptr<StoreWorker> worker;
  std::unique_ptr<PlayerStore> observer;
};

// The table's journal goes through the worker like everything else: inside a
// batch its writes are one job among the others, not a transaction of their
// own that would end the batch's early or be refused.
TEST_P(StoreBatchTest, AJournalWriteIsOneJobOfTheBatch) {
  RandomSource rng = RandomSource::Seeded(7);
  HandJournal hand;
  hand.id = "run-h1";
  hand.server = "lasting";
  hand.number = 1;
  const Deal deal = DealCards(rng);
  for (int s = 0; s < kSeats; ++s) {
    hand.seats[s].account = NewAccount("p" + std::to_string(s), kStartGold);
    hand.seats[s].token = static_cast<uint16_t>(s + 1);
    hand.seats[s].dealt = deal[s];
  }
  std::atomic<StoreResult> journaled{StoreResult::Unreachable};
  std::promise<void> gate = Hold();
  worker->Settle(Game("before", {Gold("ann", 100)}));
  worker->Submit([&](PlayerStore& s) {
    journaled = s.JournalBatch(
        {JournalWrite{JournalWrite::Kind::kDeal, hand.id, std::make_shared<const HandJournal>(hand), {}}});
    return journaled != StoreResult::Unreachable;
  });
  worker->Settle(Game("after", {Gold("bob", 50)}));
  gate.set_value();
  Drain();
  EXPECT_EQ(journaled, StoreResult::Applied) << log.text();
  const auto hands = observer->JournaledHands("lasting");
  ASSERT_TRUE(hands);
  EXPECT_EQ(hands->size(), 1u);
  EXPECT_EQ(CommittedGold("ann"), kStartGold + 100);
  EXPECT_EQ(CommittedGold("bob"), kStartGold + 50);
}

TEST_P(StoreBatchTest, AResultIsPostedOnlyOnceItsBatchHasCommitted) {
  std::promise<int64_t> seen;
  std::shared_future<int64_t> seenOnServing = seen.get_future().share();
  std::atomic<bool> postedMidBatch{false};
  std::promise<void> gate = Hold();
  worker->Settle(Game("paid", {Gold("ann", 100)}));
  worker->Submit([&](PlayerStore&) {
    // What a login's answer does on the serving thread, where it reads the
    // committed store through a connection of its own.
    worker->Post([&] { seen.set_value(CommittedGold("ann")); });
    return true;
  });
  // A later job of the same batch gives a result posted too early the
  // time to run before the commit.
  worker->Submit([&](PlayerStore&) {
    postedMidBatch = seenOnServing.wait_for(1s) == std::future_status::ready;
    return true;
  });
  worker->Settle(Game("after", {Gold("ann", 7)}));
  gate.set_value();
  Drain();
  EXPECT_FALSE(postedMidBatch) << "a result went out while its batch was still open";
  ASSERT_EQ(seenOnServing.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(seenOnServing.get(), kStartGold + 107) << "the answer came before the commit";
}

TEST_P(StoreBatchTest, ARefusedJobIsUndoneAloneAndTheRestOfItsBatchStands) {
  std::promise<void> gate = Hold();
  worker->Settle(Game("before", {Gold("ann", 100)}));
  // Two changes to one account: the second ledger row breaks its key, an
  // error from the engine after part of the settlement was written.
  worker->Settle(Game("twice", {Gold("ann", 1), Gold("ann", 2)}));
  worker->Settle(Game("nobody", {Gold("bob", 5), Gold("nobody", 5)}));
  // A job that writes, then makes a statement the engine refuses
  // (PostgreSQL takes no invalid UTF-8) and carries on.
  worker->Submit([](PlayerStore& s) {
    s.SetNickname("bob", "Bobby");
    s.SetNickname("bob", std::string("\xff\xfe"));
    return true;
  });
  worker->Settle(Game("after", {Gold("bob", -50)}));
  gate.set_value();
  Drain();
  EXPECT_EQ(CommittedGold("ann"), kStartGold + 100);
  EXPECT_EQ(CommittedGold("bob"), kStartGold - 50);
  EXPECT_EQ(SettlementRows("twice"), 0);
  EXPECT_EQ(SettlementRows("nobody"), 0);
  EXPECT_EQ(SettlementRows("after"), 1);
  EXPECT_TRUE(observer->Audit().empty());
  EXPECT_TRUE(log.Has("refused settlement twice")) << log.text();
  EXPECT_TRUE(log.Has("refused settlement nobody")) << log.text();
}

// Reads queued between settlements, across batches of several sizes: each
// read sees exactly the settlements queued before it, results come back in
// the order queued, and a job cancelled before its turn never runs.
TEST_P(StoreBatchTest, JobsKeepTheirOrderWithinAndAcrossBatches) {
  struct Case {
    std::size_t limit;
    int jobs;
  };
  const Case cases[] = {{1, 12}, {5, 40}, {StoreWorker::kDefaultBatchLimit, 150}};
  int64_t expected = kStartGold;
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("batch limit " + std::to_string(c.limit));
    worker->setBatchLimit(c.limit);
    std::vector<int64_t> wanted, posted;  // posted: on the serving thread only
    std::atomic<bool> cancelledRan{false};
    std::promise<void> gate = Hold();
    for (int i = 0; i < c.jobs; ++i) {
      if (i % 3 == 0) {
        const int64_t gold = i + 1;
        expected += gold;
        worker->Settle(
            Game("order-" + std::to_string(round) + "-" + std::to_string(i), {Gold("ann", gold)}));
      } else if (i % 7 == 5) {
        auto cancelled = std::make_shared<std::atomic<bool>>(true);
        worker->Submit([&](PlayerStore&) { return cancelledRan = true; }, cancelled);
      } else {
        wanted.push_back(expected);
        worker->Submit([&](PlayerStore& s) {
          const int64_t gold = s.Find("ann")->gold;
          worker->Post([&, gold] { posted.push_back(gold); });
          return true;
        });
      }
    }
    gate.set_value();
    Drain();
    EXPECT_EQ(posted, wanted);
    EXPECT_FALSE(cancelledRan);
    ++round;
  }
  EXPECT_EQ(CommittedGold("ann"), expected);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreBatchTest, ::testing::Values("Sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, StoreBatchTest, ::testing::Values("Postgres"));

// PostgreSQL alone: the connection cut in the middle of a batch. (A SQLite
// file has no connection to lose once the worker holds its write lock.)
class PostgresStoreCutTest : public StoreBatchTest {};

TEST_P(PostgresStoreCutTest, ABatchCutMidwayRunsAgainWithEachSettlementOnce) {
  std::string error;
  auto admin = OpenPostgres(where, &error);
  ASSERT_TRUE(admin) << error;
  int postedFirst = 0, bought = 0, unavailable = 0;  // on the serving thread only
  std::atomic<int> purchaseRuns{0};
  std::atomic<bool> cut{false};
  std::promise<void> gate = Hold();
  worker->Settle(Game("cut-1", {Gold("ann", 100), Gold("bob", -100)}));
  worker->Submit([&](PlayerStore&) {
    worker->Post([&] { ++postedFirst; });
    return true;
  });
  // A purchase: run at most once; when its batch is lost, "unavailable".
  worker->Submit(
      [&](PlayerStore& s) {
        ++purchaseRuns;
        if (s.Apply(Game("buy", {Gold("ann", -30)})) == StoreResult::Applied)
          worker->Post([&] { ++bought; });
        return true;
      },
      nullptr, [&] { ++unavailable; });
  // Every other session of the database is ended, the worker's among them;
  // once only, or the batch would never get through.
  worker->Submit([&](PlayerStore&) {
    if (!cut.exchange(true)) {
      admin->Run(
          "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity"
          " WHERE datname = current_database() AND pid <> pg_backend_pid()",
          {});
    }
    return true;
  });
  worker->Settle(Game("cut-2", {Gold("ann", 7), Gold("bob", -7)}));
  gate.set_value();
  Drain();
  ASSERT_TRUE(observer->Reconnect());
  EXPECT_EQ(CommittedGold("ann"), kStartGold + 107);
  EXPECT_EQ(CommittedGold("bob"), kStartGold - 107);
  EXPECT_EQ(SettlementRows("cut-1"), 1);
  EXPECT_EQ(SettlementRows("cut-2"), 1);
  EXPECT_EQ(SettlementRows("buy"), 0) << "a purchase was made again behind the player's back";
  EXPECT_EQ(purchaseRuns, 1);
  EXPECT_EQ(bought, 0);
  EXPECT_EQ(unavailable, 1);
  EXPECT_EQ(postedFirst, 1) << "a result of the lost attempt went out, or none did";
  EXPECT_TRUE(observer->Audit().empty());
  EXPECT_TRUE(log.Has("player store unreachable")) << log.text();
  EXPECT_TRUE(log.Has("player store reachable again")) << log.text();
  EXPECT_TRUE(log.Has("caught up")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresStoreCutTest, ::testing::Values("Postgres"));

}  // namespace
}  // namespace vorlan::server
