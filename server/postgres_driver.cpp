// The PostgreSQL engine through libpq: one connection, every statement sent
// with its values as parameters, never spliced into the text. A statement
// with parameters is prepared once per connection and then only executed,
// which spares the server parsing and planning it at every call.
#include <libpq-fe.h>

#include <cstring>
#include <map>

#include "server/sql_driver.h"

namespace vorlan::server {
namespace {

// SQLSTATEs that say the same work may succeed when tried again, not that
// the statement was wrong: 08 (connection exception), 57P01..57P03
// (shutdown, crash, cannot connect now), and 40001 and 40P01 (a
// serialization failure or a deadlock with another server's transaction,
// which PostgreSQL ended to let the other one through).
bool ConnectionLost(const char* state) {
  if (!state) return false;
  return std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P0", 4) == 0 ||
         std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0;
}

void IgnoreNotice(void*, const char*) {}

class PostgresDriver : public SqlDriver {
 public:
  explicit PostgresDriver(std::string uri) : uri_(std::move(uri)) {}
  ~PostgresDriver() override {
    if (conn_) PQfinish(conn_);
  }

  bool Connect() {
    if (conn_) PQfinish(conn_);
    prepared_.clear();
    // Bounds on a connection attempt and on a silent peer (a cut network);
    // the URI's own settings come later and win.
    const char* keys[] = {"connect_timeout",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "tcp_user_timeout",
                          "dbname",
                          nullptr};
    const char* values[] = {"5", "10", "5", "3", "15000", uri_.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
    return true;
  }

  SqlStatus Run(const char* sql, const std::vector<SqlValue>& params, SqlResult* out) override {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return SqlStatus::Unreachable;
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const SqlValue& v : params) {
      texts.push_back(std::holds_alternative<int64_t>(v) ? std::to_string(std::get<int64_t>(v))
                                                         : std::get<std::string>(v));
    }
    std::vector<const char*> values;
    for (const std::string& t : texts) values.push_back(t.c_str());
    PGresult* r = PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    SqlStatus result = SqlStatus::Ok;
    // A COMMIT of a transaction that had failed rolls it back and says so
    // only by its tag: that must not pass for a commit.
    const bool rolledBack = status == PGRES_COMMAND_OK && std::strcmp(sql, "COMMIT") == 0 &&
                            std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0;
    if (rolledBack) {
      lastError_ = "the transaction had failed and was rolled back";
      result = SqlStatus::Failed;
    } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
      if (out) {
        for (int row = 0; row < PQntuples(r); ++row) {
          std::vector<std::string> cells;
          for (int c = 0; c < PQnfields(r); ++c) cells.emplace_back(PQgetvalue(r, row, c));
          out->rows.push_back(std::move(cells));
        }
        const char* n = PQcmdTuples(r);
        out->changed = n && *n ? std::atoll(n) : 0;
      }
    } else {
      result = Failure(r);
    }
    PQclear(r);
    return result;
  }

  SqlStatus Script(const char* sql) override {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return SqlStatus::Unreachable;
    PGresult* r = PQexec(conn_, sql);  // the simple protocol takes several statements
    const SqlStatus result = PQresultStatus(r) == PGRES_COMMAND_OK ? SqlStatus::Ok : Failure(r);
    PQclear(r);
    return result;
  }

  SqlStatus Begin() override { return Run("BEGIN", {}, nullptr); }

  bool Reconnect() override {
    if (Connect()) return true;
    lastError_ = conn_ ? PQerrorMessage(conn_) : "out of memory";
    while (!lastError_.empty() && lastError_.back() == '\n') lastError_.pop_back();
    return false;
  }

  std::string LastError() const override { return lastError_; }
  const char* Engine() const override { return "PostgreSQL"; }

 private:
  // Notes the error of a failed statement: whether it may be tried again.
  SqlStatus Failure(const PGresult* r) {
    lastError_ = PQerrorMessage(conn_);
    while (!lastError_.empty() && lastError_.back() == '\n') lastError_.pop_back();
    const bool lost =
        PQstatus(conn_) != CONNECTION_OK || ConnectionLost(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    return lost ? SqlStatus::Unreachable : SqlStatus::Failed;
  }

  // Runs `sql`: prepared on first use when it has parameters (the texts are
  // the store's own constants, so there are few), sent whole otherwise.
  PGresult* Execute(const char* sql, const std::vector<const char*>& values) {
    const int n = static_cast<int>(values.size());
    if (n == 0) return PQexecParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
      const std::string name = "s" + std::to_string(prepared_.size());
      PGresult* p = PQprepare(conn_, name.c_str(), sql, n, nullptr);
      if (PQresultStatus(p) != PGRES_COMMAND_OK) return p;  // its error is the statement's
      PQclear(p);
      it = prepared_.emplace(sql, name).first;
    }
    return PQexecPrepared(conn_, it->second.c_str(), n, values.data(), nullptr, nullptr, 0);
  }

  std::string uri_;  // may hold a password: never logged
  PGconn* conn_ = nullptr;
  std::string lastError_;
  std::map<std::string, std::string> prepared_;  // text -> name, on this connection
};

}  // namespace

std::unique_ptr<SqlDriver> OpenPostgres(const std::string& uri, std::string* error) {
  auto driver = std::make_unique<PostgresDriver>(uri);
  if (!driver->Reconnect()) {
    *error = "cannot connect to the player store: " + driver->LastError();
    return nullptr;
  }
  return driver;
}

}  // namespace vorlan::server
