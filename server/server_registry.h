// The servers table: every server sharing a store writes a row saying where
// clients reach it and how busy it is, and refreshes it with its heartbeat.
// Lobbies read it to seat a user on the least-loaded live server. Shared by
// the server (which writes) and the lobby (which reads).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/sql_driver.h"

namespace vorlan::server {

// A row whose heartbeat is older than this belongs to a dead server. It is
// the seat lease's time: a server counted dead has lost its leases as well.
inline constexpr int64_t kServerStaleSeconds = 15;

struct ServerRow {
  std::string id;         // the server's run id, as in its settlement ids
  std::string address;    // HOST:PORT clients dial ([HOST]:PORT for IPv6)
  int64_t tables = 0;     // tables with a human seated
  int64_t players = 0;    // humans seated
  int64_t capacity = 0;   // connections it takes at most
  int64_t heartbeat = 0;  // Unix seconds, by the server's clock
};

// Writes the row, or replaces the one with its id.
SqlStatus WriteServerRow(SqlDriver& db, const ServerRow& row);
// At a server's start: drops the rows earlier runs left at `address`, and
// rows whose heartbeat stopped before `forgetBefore`.
SqlStatus ClaimServerAddress(SqlDriver& db, const std::string& address, int64_t forgetBefore);
SqlStatus DeleteServerRow(SqlDriver& db, const std::string& id);
SqlStatus ReadServerRows(SqlDriver& db, std::vector<ServerRow>* out);

// "HOST:PORT", or "[HOST]:PORT" when HOST has colons (IPv6).
std::string JoinAddress(const std::string& host, int port);
// The reverse, brackets dropped; false when there is no host or the port
// is not 1..65535.
bool SplitAddress(const std::string& address, std::string* host, int* port);

}  // namespace vorlan::server
