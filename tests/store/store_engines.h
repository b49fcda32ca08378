// The player store under test, on either engine: a fresh SQLite file, or a
// fresh database in a private PostgreSQL cluster that the test process
// starts once and removes at its exit.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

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
