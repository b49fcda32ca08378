// What the player store needs from a database engine: parameterized
// statements, transactions, and word of a lost connection. The store's SQL is
// written once, with $1, $2 ... placeholders, and runs unchanged on SQLite
// and on PostgreSQL; values only ever travel as bound parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vorlan::server {

using SqlValue = std::variant<int64_t, std::string>;

struct SqlResult {
  std::vector<std::vector<std::string>> rows;  // every column as text
  int64_t changed = 0;                         // rows an INSERT/UPDATE touched
};

enum class SqlStatus {
  Ok,
  Failed,       // the statement was refused (constraint, bad state): final
  Unreachable,  // the connection is gone: the same work may be tried again later
};

class SqlDriver {
 public:
  virtual ~SqlDriver() = default;
  virtual SqlStatus Run(const char* sql, const std::vector<SqlValue>& params,
                        SqlResult* out = nullptr) = 0;
  // Runs fixed statements without parameters, several separated by ';', in
  // one round trip.
  virtual SqlStatus Script(const char* sql) = 0;
  // Opens a transaction that takes the write lock at once (SQLite's IMMEDIATE).
  virtual SqlStatus Begin() = 0;
  // Tries to connect again after Unreachable; true when connected.
  virtual bool Reconnect() = 0;
  // The engine's last error text, for logs.
  virtual std::string LastError() const = 0;
  virtual const char* Engine() const = 0;
};

// Whether `where` names a PostgreSQL database (a libpq connection URI)
// rather than a SQLite file.
bool IsPostgresUri(const std::string& where);

// SQLite: a file (created owner-only when new) or ":memory:".
std::unique_ptr<SqlDriver> OpenSqlite(const std::string& path, std::string* error);
// PostgreSQL through libpq: a postgresql:// or postgres:// URI.
std::unique_ptr<SqlDriver> OpenPostgres(const std::string& uri, std::string* error);

}  // namespace vorlan::server
