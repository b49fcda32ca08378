#include "server/store_schema.h"

#include <cstdlib>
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
  };
  return list;
}

bool CurrentVersion(SqlDriver& db, int* version) {
  SqlResult r;
  if (db.Run("SELECT COALESCE(MAX(version), 0) FROM schema_version", {}, &r) != SqlStatus::Ok ||
      r.rows.empty()) {
    return false;
  }
  *version = std::atoi(r.rows[0][0].c_str());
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

}  // namespace

int LatestSchemaVersion() { return Migrations().back().version; }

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
  // with nobody further is tried three times.
  for (int stalls = 0; stalls < 3;) {
    int version = 0;
    if (!CurrentVersion(db, &version)) {
      *error = "cannot read the schema version: " + db.LastError();
      return false;
    }
    if (version > LatestSchemaVersion()) {
      *error = "the player store has schema version " + std::to_string(version) +
               "; this server knows up to " + std::to_string(LatestSchemaVersion());
      return false;
    }
    int failed = 0;
    for (const Migration& m : Migrations()) {
      if (m.version <= version) continue;
      if (!Apply(db, m)) {
        *error = "schema migration " + std::to_string(m.version) + " failed: " + db.LastError();
        failed = m.version;
        break;
      }
      version = m.version;
    }
    if (!failed) return true;
    int now = 0;
    if (!CurrentVersion(db, &now) || now < failed) ++stalls;
  }
  return false;
}

}  // namespace vorlan::server
