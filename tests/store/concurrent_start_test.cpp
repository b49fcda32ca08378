// Servers that start at the same moment on one new PostgreSQL store (a
// SQLite file is one server's alone): every one of them migrates it or
// finds it migrated, however their migrations interleave.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "server/player_store.h"
#include "server/store_schema.h"
#include "store_engines.h"

namespace vorlan::server {
namespace {

TEST(PostgresConcurrentStart, EveryServerOpensANewStoreAtOnce) {
  if (const std::string why = vorlan::testing::PostgresCluster::SkipReason(); !why.empty())
    GTEST_SKIP() << why;
  constexpr int kServers = 4;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string error;
    const std::string where = testing::FreshStore("Postgres", &error);
    ASSERT_FALSE(where.empty()) << error;
    std::vector<std::string> errors(kServers);
    // Not vector<bool>: its elements share words, and the threads write them
    // at once.
    std::vector<char> opened(kServers, 0);
    std::vector<std::thread> servers;
    for (int i = 0; i < kServers; ++i) {
      servers.emplace_back([&, i] { opened[i] = PlayerStore::Open(where, &errors[i]) != nullptr; });
    }
    for (std::thread& t : servers) t.join();
    for (int i = 0; i < kServers; ++i)
      EXPECT_TRUE(opened[i]) << "server " << i << ": " << errors[i];
    auto raw = OpenPostgres(where, &error);
    ASSERT_TRUE(raw) << error;
    SqlResult r;
    ASSERT_EQ(raw->Run("SELECT COUNT(*), MAX(version) FROM schema_version", {}, &r), SqlStatus::Ok);
    EXPECT_EQ(r.rows[0][0], std::to_string(LatestSchemaVersion())) << "each version once";
    EXPECT_EQ(r.rows[0][1], std::to_string(LatestSchemaVersion()));
  }
}

}  // namespace
}  // namespace vorlan::server
