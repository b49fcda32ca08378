// The PostgreSQL engine through libpq: one connection, every statement sent
// with its values as parameters (PQexecParams), never spliced into the text.
#include <libpq-fe.h>

#include <cstring>

#include "server/sql_driver.h"

namespace vorlan::server {
namespace {

// SQLSTATE classes that mean the connection or the server went away, not
// that the statement was wrong: 08 (connection exception), 57P01..57P03
// (shutdown, crash, cannot connect now).
bool ConnectionLost(const char* state) {
  if (!state) return false;
  return std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P0", 4) == 0;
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
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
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
      lastError_ = PQerrorMessage(conn_);
      while (!lastError_.empty() && lastError_.back() == '\n') lastError_.pop_back();
      const bool lost = PQstatus(conn_) != CONNECTION_OK ||
                        ConnectionLost(PQresultErrorField(r, PG_DIAG_SQLSTATE));
      result = lost ? SqlStatus::Unreachable : SqlStatus::Failed;
    }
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
  std::string uri_;  // may hold a password: never logged
  PGconn* conn_ = nullptr;
  std::string lastError_;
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
