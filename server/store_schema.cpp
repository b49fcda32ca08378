#include "server/store_schema.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace vorlan::server {
namespace {

// Every statement here is plain SQL that SQLite and PostgreSQL both take.
// Gold and counters are BIGINT (SQLite stores them as INTEGER either way).
// A migration, once released, never changes: a new version is added instead.
struct Migration {
  int version;
  std::vector<const char*> statements;
};

// 5: the journal of running hands, so that a restarted server picks
// them up. A hand's deal and seats are written when it is dealt, then
// one row per action; the rows go when the hand is over.
Migration JournalMigration() {
  return {5,
       {"CREATE TABLE hands ("
        " id TEXT PRIMARY KEY NOT NULL, server TEXT NOT NULL, tbl BIGINT NOT NULL,"
        " number BIGINT NOT NULL, leader BIGINT NOT NULL, hand_in_game BIGINT NOT NULL,"
        " started BIGINT NOT NULL)",
        "CREATE INDEX hands_server ON hands (server)",
        "CREATE TABLE hand_seats ("
        " hand TEXT NOT NULL, seat BIGINT NOT NULL, bot BIGINT NOT NULL, account TEXT NOT NULL,"
        " nickname TEXT NOT NULL, face TEXT NOT NULL, male BIGINT NOT NULL,"
        " location TEXT NOT NULL, gold BIGINT NOT NULL, points BIGINT NOT NULL,"
        " level BIGINT NOT NULL, logins BIGINT NOT NULL, disconnects BIGINT NOT NULL,"
        " wins BIGINT NOT NULL, losses BIGINT NOT NULL, token BIGINT NOT NULL,"
        " nonce TEXT NOT NULL, score BIGINT NOT NULL, cards TEXT NOT NULL,"
        " PRIMARY KEY (hand, seat))",
        "CREATE TABLE hand_actions ("
        " hand TEXT NOT NULL, seq BIGINT NOT NULL, seat BIGINT NOT NULL, kind TEXT NOT NULL,"
        " cards TEXT NOT NULL, deadline BIGINT NOT NULL, automatic BIGINT NOT NULL,"
        " PRIMARY KEY (hand, seq))"}};
}

const std::vector<Migration>& Migrations() {
  static const std::vector<Migration> list = {
      // 1: accounts and their props. IF NOT EXISTS adopts the files written
      // before the store had versions.
      {1,
       {"CREATE TABLE IF NOT EXISTS accounts ("
        " name TEXT PRIMARY KEY NOT NULL,"
        " nickname TEXT NOT NULL, face TEXT NOT NULL, male BIGINT NOT NULL,"
        " location TEXT NOT NULL, gold BIGINT NOT NULL, points BIGINT NOT NULL,"
        " level BIGINT NOT NULL, logins BIGINT NOT NULL, disconnects BIGINT NOT NULL,"
        " wins BIGINT NOT NULL, losses BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS items ("
        " account TEXT NOT NULL, item BIGINT NOT NULL, count BIGINT NOT NULL,"
        " PRIMARY KEY (account, item))"}},
      // 2: every change of gold is a settlement with a unique id (a hand's
      // end, a purchase, a login, a leave) and one ledger row per account it
      // touches, so a retried settlement is recognised and the gold of an
      // account is the sum of its ledger. Accounts from before open the
      // ledger with what they hold.
      {2,
       {"CREATE TABLE settlements ("
        " id TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, server TEXT NOT NULL,"
        " hand BIGINT NOT NULL, at BIGINT NOT NULL)",
        "CREATE TABLE ledger ("
        " settlement TEXT NOT NULL, account TEXT NOT NULL, gold BIGINT NOT NULL,"
        " points BIGINT NOT NULL, item BIGINT NOT NULL, PRIMARY KEY (settlement, account))",
        "CREATE INDEX ledger_account ON ledger (account)",
        "INSERT INTO settlements (id, kind, server, hand, at) VALUES ('opening', 'opening', '', 0, "
        "0)",
        "INSERT INTO ledger (settlement, account, gold, points, item)"
        " SELECT 'opening', name, gold, points, 0 FROM accounts"}},
      // 3: seat leases. An account is seated on one server at a time; the
      // server renews its leases while it lives, and a lease nobody renews
      // runs out.
      {3,
       {"CREATE TABLE leases ("
        " account TEXT PRIMARY KEY NOT NULL, server TEXT NOT NULL, tbl BIGINT NOT NULL, expires "
        "BIGINT NOT NULL)",
        "CREATE INDEX leases_server ON leases (server)"}},
      // 4: the servers sharing the store, where clients reach them and how
      // busy they are, kept fresh by their heartbeat (server_registry.h).
      {4,
       {"CREATE TABLE servers ("
        " id TEXT PRIMARY KEY NOT NULL, address TEXT NOT NULL, tables BIGINT NOT NULL,"
        " players BIGINT NOT NULL, capacity BIGINT NOT NULL, heartbeat BIGINT NOT NULL)"}},
      JournalMigration(),
  };
  return list;
}

// The versions a store has run. Each missing one is run, not only those past
// the highest: branches that numbered their migrations apart meet in one store.
bool VersionsRun(SqlDriver& db, std::set<int>* versions) {
  SqlResult r;
  if (db.Run("SELECT version FROM schema_version", {}, &r) != SqlStatus::Ok) return false;
  versions->clear();
  for (const auto& row : r.rows) versions->insert(std::atoi(row[0].c_str()));
  return true;
}

bool Apply(SqlDriver& db, const Migration& m) {
  if (db.Begin() != SqlStatus::Ok) return false;
  bool ok = true;
  for (const char* sql : m.statements) ok = ok && db.Run(sql, {}) == SqlStatus::Ok;
  // Two servers starting together: the second one's insert of the same
  // version fails, and it reads the version again.
  ok = ok && db.Run("INSERT INTO schema_version (version) VALUES ($1)", {int64_t{m.version}}) ==
                 SqlStatus::Ok;
  ok = ok && db.Run("COMMIT", {}) == SqlStatus::Ok;
  if (!ok) db.Run("ROLLBACK", {});
  return ok;
}

bool KnownVersion(int version) {
  for (const Migration& m : Migrations()) {
    if (m.version == version) return true;
  }
  return false;
}

std::string KnownVersionsText() {
  std::string text;
  for (const Migration& m : Migrations()) text += (text.empty() ? "" : ", ") + std::to_string(m.version);
  return text;
}

}  // namespace

int LatestSchemaVersion() { return Migrations().back().version; }

std::vector<int> SchemaVersions() {
  std::vector<int> out;
  for (const Migration& m : Migrations()) out.push_back(m.version);
  return out;
}

bool MigrateSchema(SqlDriver& db, std::string* error) {
  if (db.Run("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT PRIMARY KEY NOT NULL)",
             {}) != SqlStatus::Ok) {
    // Two PostgreSQL servers creating the table at the same moment: one
    // loses the race and finds it made.
    if (db.Run("SELECT 1 FROM schema_version", {}) != SqlStatus::Ok) {
      *error = "cannot create the schema table: " + db.LastError();
      return false;
    }
  }
  // Servers starting together race through the list: the one behind finds
  // its migration made by another (a clashing table, or the version row)
  // and goes on from there; that can happen once per version. A failure
  // that nobody else got past is tried three times.
  for (int stalls = 0; stalls < 3;) {
    std::set<int> versions;
    if (!VersionsRun(db, &versions)) {
      *error = "cannot read the schema version: " + db.LastError();
      return false;
    }
    for (int version : versions) {
      if (!KnownVersion(version)) {
        *error = "the player store has schema version " + std::to_string(version) +
                 "; this server knows " + KnownVersionsText();
        return false;
      }
    }
    int failed = 0;
    for (const Migration& m : Migrations()) {
      if (versions.count(m.version)) continue;
      if (!Apply(db, m)) {
        *error = "schema migration " + std::to_string(m.version) + " failed: " + db.LastError();
        failed = m.version;
        break;
      }
    }
    if (!failed) return true;
    std::set<int> now;
    if (!VersionsRun(db, &now) || !now.count(failed)) ++stalls;
  }
  return false;
}

}  // namespace vorlan::server
