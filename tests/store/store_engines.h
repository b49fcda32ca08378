// The player store under test, on either engine: a fresh SQLite file, or a
// fresh database in a private PostgreSQL cluster that the test process
// starts once and removes at its exit.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "server/player_store.h"
#include "server/sql_driver.h"
#include "server/store_worker.h"
#include "support/postgres_cluster.h"

namespace vorlan::server::testing {

// The process's cluster, started at first use; nullptr with `error` set
// when it cannot start.
inline vorlan::testing::PostgresCluster* SharedCluster(std::string* error) {
  static std::unique_ptr<vorlan::testing::PostgresCluster> cluster;
  static std::string why;
  if (!cluster && why.empty()) {
    cluster = std::make_unique<vorlan::testing::PostgresCluster>();
    if (!cluster->Create(&why)) cluster.reset();
  }
  *error = why;
  return cluster.get();
}

// Where a fresh, empty store lives for `engine` ("Sqlite" or "Postgres"):
// a file path or a URI. Empty with `error` set when it cannot be made.
inline std::string FreshStore(const std::string& engine, std::string* error) {
  static std::atomic<int> counter{0};
  const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  if (engine == "Sqlite") {
    const auto path = std::filesystem::temp_directory_path() / ("vorlan-store-" + name + ".db");
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    return path.string();
  }
  vorlan::testing::PostgresCluster* cluster = SharedCluster(error);
  if (!cluster) return {};
  auto admin = OpenPostgres(cluster->Uri(), error);
  if (!admin) return {};
  // The name is made here of digits and letters, never taken from outside.
  if (admin->Run(("CREATE DATABASE " + name).c_str(), {}) != SqlStatus::Ok) {
    *error = "CREATE DATABASE failed: " + admin->LastError();
    return {};
  }
  return cluster->Uri(name);
}

// Why a case cannot run on `engine` here (no PostgreSQL to start); empty
// when it can.
inline std::string EngineSkipReason(const std::string& engine) {
  return engine == "Postgres" ? vorlan::testing::PostgresCluster::SkipReason() : std::string();
}

// A plain connection to the store at `where`, for a test's own SQL.
inline std::unique_ptr<SqlDriver> OpenRaw(const std::string& where, std::string* error) {
  return IsPostgresUri(where) ? OpenPostgres(where, error) : OpenSqlite(where, error);
}

// Removes a SQLite store's files; a PostgreSQL database goes with its
// cluster at the process's exit.
inline void RemoveStore(const std::string& where) {
  if (where.empty() || IsPostgresUri(where)) return;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(where + suffix);
}

// A case run once on each engine, the parameter "Sqlite" or "Postgres",
// over a fresh store at `where`. Without PostgreSQL its run skips with one
// line. A fixture that adds to SetUp calls this one first and stops when
// it skipped or failed.
class StoreEngineTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (const std::string why = EngineSkipReason(GetParam()); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    where = FreshStore(GetParam(), &error);
    ASSERT_FALSE(where.empty()) << error;
  }
  void TearDown() override { RemoveStore(where); }
  bool SetUpFailed() const { return IsSkipped() || HasFatalFailure(); }
  // The store opened afresh, as a server opens it.
  std::unique_ptr<PlayerStore> Open() const {
    std::string error;
    auto store = PlayerStore::Open(where, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  std::unique_ptr<SqlDriver> Raw() const {
    std::string error;
    auto raw = OpenRaw(where, &error);
    EXPECT_TRUE(raw) << error;
    return raw;
  }

  std::string where;
};

// The same, with the store opened once as `store`.
class OpenedStoreTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    if (SetUpFailed()) return;
    store = Open();
    ASSERT_TRUE(store);
  }
  void TearDown() override {
    store.reset();
    StoreEngineTest::TearDown();
  }

  std::unique_ptr<PlayerStore> store;
};

// A case for PostgreSQL alone, over a fresh database at `where` in the
// process's cluster; it skips with one line without PostgreSQL.
class PostgresStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = EngineSkipReason("Postgres"); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    where = FreshStore("Postgres", &error);
    ASSERT_FALSE(where.empty()) << error;
    cluster = SharedCluster(&error);
  }
  bool SetUpFailed() const { return IsSkipped() || HasFatalFailure(); }

  std::string where;
  vorlan::testing::PostgresCluster* cluster = nullptr;
};

// The store worker's log lines, kept for the test to read.
class CollectedLog {
 public:
  StoreWorker::LogFn Fn() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      text_ += line + "\n";
    };
  }
  bool Has(const std::string& words) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_.find(words) != std::string::npos;
  }
  std::string text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace vorlan::server::testing
