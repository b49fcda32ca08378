// The SQLite engine: one connection, statements prepared once per text.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <map>

#include "server/sql_driver.h"

namespace vorlan::server {
namespace {

// The shared SQL numbers its parameters $1, $2 ...; SQLite spells them ?1, ?2.
std::string SqliteText(const char* sql) {
  // Each '$' becomes '?', so "= $1" becomes "= ?1", which is SQLite's numbered-parameter form.
  std::string out = sql;
  for (char& c : out) {
    if (c == '$') c = '?';
  }
  return out;
}

// Wraps one sqlite3 connection plus a cache of prepared statements keyed by SQL text. The
// destructor finalizes every statement before closing the connection.
class SqliteDriver : public SqlDriver {
 public:
  ~SqliteDriver() override {
    for (auto& [text, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }

  bool Open(const std::string& path, std::string* error) {
    // A new store is created owner-only; SQLite gives its journal files the
    // database file's mode.
    if (path != ":memory:") {
      // Pre-creating a missing file with mode 0600 means SQLite opens an owner-only file. O_CREAT
      // leaves an existing file's mode unchanged, and any open error surfaces through
      // sqlite3_open_v2 below.
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      *error = "cannot open the player store: " + LastError();
      return false;
    }
    // Waits up to 2000 ms on a locked database before reporting busy. WAL mode lets readers
    // proceed while one writer works.
    sqlite3_busy_timeout(db_, 2000);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
      if (sqlite3_exec(db_, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = "cannot prepare the player store: " + LastError();
        return false;
      }
    }
    return true;
  }

  SqlStatus Run(const char* sql, const std::vector<SqlValue>& params, SqlResult* out) override {
    sqlite3_stmt* st = Statement(sql);
    if (!st) return SqlStatus::Failed;
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int index = static_cast<int>(i + 1);
      if (const auto* n = std::get_if<int64_t>(&params[i])) {
        sqlite3_bind_int64(st, index, *n);
      } else {
        const std::string& s = std::get<std::string>(params[i]);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the bound value does not depend on
        // params staying alive.
        sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      // Without out, rows are still stepped through to the end so that the statement completes.
      if (!out) continue;
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out->rows.push_back(std::move(row));
    }
    if (out) out->changed = sqlite3_changes(db_);
    // Reset and clear the bindings so that the cached statement starts fresh on its next Run.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc == SQLITE_DONE) return SqlStatus::Ok;
    // Another process holds the file: the same work succeeds later.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return SqlStatus::Unreachable;
    return SqlStatus::Failed;
  }

  SqlStatus Script(const char* sql) override {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return SqlStatus::Ok;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? SqlStatus::Unreachable : SqlStatus::Failed;
  }
  SqlStatus Begin() override { return Run("BEGIN IMMEDIATE", {}, nullptr); }
  // There is no remote connection to lose, so this always reports success.
  bool Reconnect() override { return true; }
  std::string LastError() const override { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }
  const char* Engine() const override { return "SQLite"; }

 private:
  sqlite3_stmt* Statement(const char* sql) {
    // The cache key is the shared SQL text before the '$' rewrite. A statement that fails to
    // prepare is not cached and is prepared again on the next call.
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, SqliteText(sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
      return nullptr;
    statements_.emplace(sql, st);
    return st;
  }

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<SqlDriver> OpenSqlite(const std::string& path, std::string* error) {
  auto driver = std::make_unique<SqliteDriver>();
  if (!driver->Open(path, error)) return nullptr;
  return driver;
}

bool IsPostgresUri(const std::string& where) {
  // Only these two prefixes at the very start of the string count; anything else is treated as a
  // SQLite path.
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

}  // namespace vorlan::server
