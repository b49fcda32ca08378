// The player store, the same cases on both engines: accounts, settlements
// applied once, purchases checked in the store, schema versions.
#include <gtest/gtest.h>

#include "server/player_store.h"
#include "server/profile.h"
#include "server/store_schema.h"
#include "store_engines.h"
#include "support/postgres_cluster.h"

namespace vorlan::server {
namespace {

class StoreTest : public testing::OpenedStoreTest {
 protected:
  // Derives the rest of a change from its gold: for -679, points are -679 / 100, which C++
  // truncates to -6, with no win and one loss; a gold of 0 also counts as a loss, since only a
  // positive gold is a win.
  static AccountChange Change(const std::string& account, int64_t gold, int item = 0) {
    AccountChange c;
    c.account = account;
    c.gold = gold;
    c.points = gold / 100;
    c.wins = gold > 0 ? 1 : 0;
    c.losses = gold > 0 ? 0 : 1;
    c.item = item;
    return c;
  }
};

// Each name gets a fresh account with 5000 gold, one settlement of -679 and a nickname, and is
// then read back through a newly opened store.
TEST_P(StoreTest, AccountsSurviveReopeningAndNamesAreOnlyData) {
  // Quotes and SQL in a name are stored as they are, never run.
  const std::string names[] = {"alice", "o'neil\"; DROP TABLE accounts; --", "$1 ?1 \\x00"};
  for (const std::string& name : names) {
    EXPECT_FALSE(store->Find(name));
    EXPECT_FALSE(store->lost());
    Account a = NewAccount(name, 5000);
    ASSERT_TRUE(store->Create(a)) << store->lastError();
    // The second Create of the same name must fail, so account creation is keyed by name.
    EXPECT_FALSE(store->Create(a)) << "a name is created once";
    AccountChange c = Change(name, -679);
    // The level here is added to the account's starting level, as the read-back after reopening
    // expects fresh.level + 2.
    c.level = 2;
    c.logins = 2;
    c.disconnects = 1;
    ASSERT_EQ(store->Apply({"s-" + name, "game", 0, 0, {c}}), StoreResult::Applied);
    EXPECT_TRUE(store->SetNickname(name, "老张 'x'"));
  }
  EXPECT_FALSE(store->SetNickname("ghost", "x")) << "a nickname needs an existing account";
  // Replacing the connection means the checks below read only what was committed, not anything the
  // first store object held.
  store = Open();
  for (const std::string& name : names) {
    auto a = store->Find(name);
    ASSERT_TRUE(a) << name;
    const Account fresh = NewAccount(name, 5000);
    EXPECT_EQ(a->nickname, "老张 'x'");
    EXPECT_EQ(a->face, fresh.face);
    EXPECT_EQ(a->location, fresh.location);
    EXPECT_EQ(a->male, fresh.male);
    // 5000 - 679 = 4321; the points follow from Change's truncation.
    EXPECT_EQ(a->gold, 4321);
    EXPECT_EQ(a->points, -6);
    EXPECT_EQ(a->level, fresh.level + 2);
    EXPECT_EQ(a->logins, 2u);
    EXPECT_EQ(a->disconnects, 1u);
    EXPECT_EQ(a->wins, 0u);
    EXPECT_EQ(a->losses, 1u);
  }
  EXPECT_TRUE(store->Audit().empty());
}

TEST_P(StoreTest, ASettlementIsAppliedOnceWhateverTheRetries) {
  for (const char* name : {"ann", "bob"}) ASSERT_TRUE(store->Create(NewAccount(name, 1000)));
  // Settlement "srv-1" moves 300 gold from bob to ann and gives ann item 2; its id is what the
  // store uses to recognise a repeat.
  const Settlement game{
      "srv-1", "game", 4711, 1700000000, {Change("ann", 300, 2), Change("bob", -300)}};
  EXPECT_EQ(store->Apply(game), StoreResult::Applied);
  // The same id again, from this connection or a new one after a drop.
  EXPECT_EQ(store->Apply(game), StoreResult::Duplicate);
  // A second connection still gets Duplicate, so the record of applied ids lives in the database,
  // not in the PlayerStore object.
  EXPECT_EQ(Open()->Apply(game), StoreResult::Duplicate);
  // After three attempts the gold moved once: ann 1000 + 300 = 1300, bob 1000 - 300 = 700.
  EXPECT_EQ(store->Find("ann")->gold, 1300);
  EXPECT_EQ(store->Find("bob")->gold, 700);
  EXPECT_EQ(store->Items("ann"), (std::map<int, int>{{2, 1}}));
  EXPECT_TRUE(store->Items("bob").empty());
  // A second prize of the same item counts up.
  EXPECT_EQ(store->Apply({"srv-2", "game", 4712, 1700000001, {Change("ann", 0, 2)}}),
            StoreResult::Applied);
  EXPECT_EQ(store->Items("ann"), (std::map<int, int>{{2, 2}}));
  EXPECT_TRUE(store->Audit().empty()) << "gold is the sum of the ledger";
}

TEST_P(StoreTest, ASettlementWithAnUnknownAccountChangesNothing) {
  ASSERT_TRUE(store->Create(NewAccount("ann", 1000)));
  // The unknown account "nobody" comes second, after ann's +500 and item 1, so the test checks
  // that the part already written is undone too.
  const Settlement bad{"srv-9", "game", 1, 1, {Change("ann", 500, 1), Change("nobody", -500)}};
  EXPECT_EQ(store->Apply(bad), StoreResult::Refused);
  EXPECT_FALSE(store->lost()) << "refused, not unreachable: retrying would not help";
  EXPECT_EQ(store->Find("ann")->gold, 1000) << "all of a settlement or none";
  EXPECT_TRUE(store->Items("ann").empty());
  // Not recorded either: the id stays free for a corrected settlement.
  EXPECT_EQ(store->Apply({"srv-9", "game", 1, 1, {Change("ann", 500)}}), StoreResult::Applied);
  EXPECT_EQ(store->Find("ann")->gold, 1500);
}

TEST_P(StoreTest, APurchaseIsCheckedAgainstTheStoresGold) {
  ASSERT_TRUE(store->Create(NewAccount("ann", 1000)));
  // BuyItem takes this copy by reference and updates its gold on success, then leaves it unchanged
  // on refusal, as the checks below show.
  Account ann = *store->Find("ann");
  ASSERT_TRUE(store->BuyItem("p-1", ann, 2, 800));
  EXPECT_EQ(ann.gold, 200);
  // The same purchase id is refused even though 100 gold is affordable.
  EXPECT_FALSE(store->BuyItem("p-1", ann, 2, 100)) << "an id is spent once";
  EXPECT_EQ(ann.gold, 200);
  // This server's copy says 1000, but the store holds 200: refused there.
  Account stale = NewAccount("ann", 1000);
  EXPECT_FALSE(store->BuyItem("p-2", stale, 3, 500));
  EXPECT_EQ(stale.gold, 1000);
  EXPECT_EQ(store->Find("ann")->gold, 200);
  EXPECT_EQ(store->Items("ann"), (std::map<int, int>{{2, 1}}));
  // 201 is one more than the store's 200, so it is refused, while 200 on the next line empties the
  // account to 0.
  EXPECT_FALSE(store->BuyItem("p-3", stale, 3, 201));
  EXPECT_TRUE(store->BuyItem("p-4", stale, 1, 200)) << "exactly what is there may be spent";
  EXPECT_EQ(store->Find("ann")->gold, 0);
  EXPECT_TRUE(store->Audit().empty());
}

TEST_P(StoreTest, LoadCreatesAnAccountOnceForEveryConnection) {
  auto other = Open();
  Account first, second;
  // The first Load creates kim with 700; the second, through another connection, must find that
  // row rather than create one with its own 900.
  ASSERT_EQ(store->Load(NewAccount("kim", 700), &first), StoreResult::Applied);
  ASSERT_EQ(other->Load(NewAccount("kim", 900), &second), StoreResult::Applied);
  EXPECT_EQ(first.gold, 700);
  EXPECT_EQ(second.gold, 700) << "the second server finds what the first made";
  EXPECT_TRUE(store->Audit().empty());
}

TEST_P(StoreTest, SchemaVersionsAreAppliedOnceAndANewerStoreIsRefused) {
  store.reset();
  // Opening an already migrated store must add no rows to schema_version, which the exact row
  // count below checks.
  store = Open();  // a second start migrates nothing
  ASSERT_TRUE(store);
  auto raw = Raw();
  SqlResult r;
  ASSERT_EQ(raw->Run("SELECT version FROM schema_version ORDER BY version", {}, &r), SqlStatus::Ok);
  const std::vector<int> known = SchemaVersions();
  ASSERT_EQ(r.rows.size(), known.size());
  for (std::size_t i = 0; i < r.rows.size(); ++i) EXPECT_EQ(r.rows[i][0], std::to_string(known[i]));
  // A version one past the latest makes the store look written by newer code, and Open must refuse
  // it and name that version in its error.
  ASSERT_EQ(raw->Run("INSERT INTO schema_version (version) VALUES ($1)",
                     {int64_t{LatestSchemaVersion() + 1}}),
            SqlStatus::Ok);
  std::string error;
  EXPECT_FALSE(PlayerStore::Open(where, &error));
  EXPECT_NE(error.find("schema version " + std::to_string(LatestSchemaVersion() + 1)),
            std::string::npos)
      << error;
}

// Server A is cut off past its leases' end; meanwhile B seats one of its
// accounts, and another comes and goes on B. A's first heartbeat once it is
// back names the account B holds and takes the others back.
TEST_P(StoreTest, AHeartbeatNamesTheSeatsAnotherServerTookWhileItWasAway) {
  // The fixture's store becomes server A; the fixture later resets a null pointer, which is
  // harmless.
  auto a = std::move(store);
  auto b = Open();
  ASSERT_TRUE(b);
  a->setServer("server-a");
  b->setServer("server-b");
  // Lease times are passed in explicitly as seconds, so the test uses a fixed made-up clock and
  // does not depend on the real one.
  const int64_t t = 1'000'000;
  for (const char* name : {"ann", "bob", "cat"}) {
    // A takes every lease at table 2, running to t + 15.
    ASSERT_EQ(a->TakeLease(name, t, t + 15, 2), StoreResult::Applied) << name;
  }
  // At t + 10, A's lease still runs until t + 15; at t + 20 it has run out, so B takes bob and
  // cat. B's leases name no table and show -1 in the rows below.
  EXPECT_EQ(b->TakeLease("ann", t + 10, t + 25), StoreResult::Refused) << "A's lease still runs";
  EXPECT_EQ(b->TakeLease("bob", t + 20, t + 35), StoreResult::Applied) << "A's lease ran out";
  EXPECT_EQ(b->TakeLease("cat", t + 20, t + 35), StoreResult::Applied);
  // Cat is dropped by B, so its lease row is gone before A renews.
  EXPECT_TRUE(b->DropLease("cat"));

  const std::vector<PlayerStore::SeatLease> seated = {{"ann", 2}, {"bob", 2}, {"cat", 3}};
  std::vector<std::string> lost;
  // At t + 22, A renews ann to t + 37, takes cat back at table 3 as it is unleased, and reports
  // bob as lost because B's lease on bob runs to t + 35.
  ASSERT_TRUE(a->RenewLeases(seated, t + 22, t + 37, &lost)) << a->lastError();
  EXPECT_EQ(lost, std::vector<std::string>{"bob"});
  auto raw = Raw();
  SqlResult r;
  ASSERT_EQ(raw->Run("SELECT account, server, tbl, expires FROM leases ORDER BY account", {}, &r),
            SqlStatus::Ok);
  const std::vector<std::vector<std::string>> expected = {
      {"ann", "server-a", "2", std::to_string(t + 37)},
      {"bob", "server-b", "-1", std::to_string(t + 35)},
      {"cat", "server-a", "3", std::to_string(t + 37)}};
  EXPECT_EQ(r.rows, expected) << "renewed, left to B, and taken back at its table";

  // B stops renewing too (killed): once its lease has run out, A has bob again.
  lost.clear();
  // At t + 36, B's lease on bob (to t + 35) has run out, so A takes bob back and nothing is
  // reported lost.
  ASSERT_TRUE(a->RenewLeases(seated, t + 36, t + 51, &lost));
  EXPECT_TRUE(lost.empty());
  SqlResult bob;
  ASSERT_EQ(raw->Run("SELECT server FROM leases WHERE account = $1", {std::string("bob")}, &bob),
            SqlStatus::Ok);
  EXPECT_EQ(bob.rows, (std::vector<std::vector<std::string>>{{"server-a"}}));
}

// A file written before the store had schema versions is taken over as it
// is, and its accounts open their ledger with what they hold.
TEST(SqliteStore, AFileFromBeforeVersionsIsAdopted) {
  std::string error;
  // FreshStore returns a SQLite path with any old files removed; this case has no fixture, so it
  // deletes the files itself at the end.
  const std::string path = testing::FreshStore("Sqlite", &error);
  {
    // The raw connection writes the old layout, with no schema_version table and no ledger, for
    // Open to find.
    auto raw = OpenSqlite(path, &error);
    ASSERT_TRUE(raw) << error;
    for (const char* sql :
         {"CREATE TABLE accounts (name TEXT PRIMARY KEY NOT NULL, nickname TEXT NOT NULL, face "
          "TEXT NOT NULL,"
          " male INTEGER NOT NULL, location TEXT NOT NULL, gold INTEGER NOT NULL, points INTEGER "
          "NOT NULL,"
          " level INTEGER NOT NULL, logins INTEGER NOT NULL, disconnects INTEGER NOT NULL,"
          " wins INTEGER NOT NULL, losses INTEGER NOT NULL)",
          "CREATE TABLE items (account TEXT NOT NULL, item INTEGER NOT NULL, count INTEGER NOT "
          "NULL,"
          " PRIMARY KEY (account, item))",
          "INSERT INTO accounts VALUES ('old', 'Old', 'm1', 1, 'x', 2500, 30, 2, 7, 0, 3, 4)",
          "INSERT INTO items VALUES ('old', 3, 2)"}) {
      ASSERT_EQ(raw->Run(sql, {}), SqlStatus::Ok) << sql << ": " << raw->LastError();
    }
  }
  auto store = PlayerStore::Open(path, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->Find("old")->gold, 2500);
  EXPECT_EQ(store->Items("old"), (std::map<int, int>{{3, 2}}));
  EXPECT_TRUE(store->Audit().empty());
  // 2500 - 500 = 2000, and the later Audit shows the ledger now agrees with that gold.
  EXPECT_EQ(store->Apply({"x-1", "game", 0, 0, {{"old", -500, 0, 0, 0, 0, 0, 1, 0}}}),
            StoreResult::Applied);
  EXPECT_EQ(store->Find("old")->gold, 2000);
  EXPECT_TRUE(store->Audit().empty());
  // The store is closed before its files are removed.
  store.reset();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// Every StoreTest case runs once per engine; the Postgres run skips when no PostgreSQL can be
// started.
INSTANTIATE_TEST_SUITE_P(Sqlite, StoreTest, ::testing::Values("Sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, StoreTest, ::testing::Values("Postgres"));

}  // namespace
}  // namespace vorlan::server
