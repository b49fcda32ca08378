/*
 * Reads and writes the servers table through SqlDriver with bound parameters. WriteServerRow
 * upserts a row by id, while ClaimServerAddress and DeleteServerRow prune rows. ReadServerRows
 * turns the text columns back into numbers. JoinAddress and SplitAddress convert between a host
 * and port and the address text stored in each row.
 */
#include "server/server_registry.h"

#include <charconv>

namespace vorlan::server {

SqlStatus WriteServerRow(SqlDriver& db, const ServerRow& row) {
  return db.Run(
      "INSERT INTO servers (id, address, tables, players, capacity, heartbeat)"
      " VALUES ($1, $2, $3, $4, $5, $6)"
      " ON CONFLICT (id) DO UPDATE SET address = excluded.address, tables = excluded.tables,"
      " players = excluded.players, capacity = excluded.capacity, heartbeat = excluded.heartbeat",
      {row.id, row.address, row.tables, row.players, row.capacity, row.heartbeat});
}

SqlStatus ClaimServerAddress(SqlDriver& db, const std::string& address, int64_t forgetBefore) {
  // A single statement clears both the leftover rows at this address and every stale row from any
  // server.
  return db.Run("DELETE FROM servers WHERE address = $1 OR heartbeat < $2",
                {address, forgetBefore});
}

SqlStatus DeleteServerRow(SqlDriver& db, const std::string& id) {
  return db.Run("DELETE FROM servers WHERE id = $1", {id});
}

SqlStatus ReadServerRows(SqlDriver& db, std::vector<ServerRow>* out) {
  SqlResult r;
  const SqlStatus s = db.Run(
      "SELECT id, address, tables, players, capacity, heartbeat FROM servers ORDER BY id", {}, &r);
  if (s != SqlStatus::Ok) return s;
  auto number = [](const std::string& text) {
    int64_t v = 0;
    // The from_chars result is ignored, so a column that does not parse as a number reads as 0.
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
  };
  out->clear();
  for (const auto& row : r.rows) {
    // Rows with fewer than six columns are skipped rather than indexed out of range.
    if (row.size() < 6) continue;
    out->push_back(
        {row[0], row[1], number(row[2]), number(row[3]), number(row[4]), number(row[5])});
  }
  return s;
}

std::string JoinAddress(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool SplitAddress(const std::string& address, std::string* host, int* port) {
  // The last colon separates host from port, so [::1]:80 yields host ::1 (brackets stripped below)
  // and port 80.
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return false;
  std::string h = address.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  const char* first = address.data() + colon + 1;
  const char* last = address.data() + address.size();
  int p = 0;
  const auto [end, ec] = std::from_chars(first, last, p);
  if (h.empty() || first == last || ec != std::errc() || end != last || p < 1 || p > 65535) {
    return false;
  }
  *host = std::move(h);
  *port = p;
  return true;
}

}  // namespace vorlan::server
