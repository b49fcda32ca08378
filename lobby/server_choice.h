// Which game server the lobby seats a user on, when it is given several:
// the least-loaded live one in the store's servers table, or, from a plain
// list of addresses, the first that answers in an order spread by account.
// No windows and no sockets here; the window does the dialling.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/server_registry.h"

namespace vorlan::lobby {

using vorlan::server::ServerRow;

// Why a row cannot take the user; Usable when it can.
enum class RowVerdict { Usable, Stale, Full, BadAddress };
RowVerdict Judge(const ServerRow& row, int64_t now);

// The usable row with the lowest load (players seated as a share of the
// connections it takes); on equal loads the one with fewer players, then
// fewer tables, then the smaller address and id in byte order, so that
// every lobby makes the same choice from the same rows. nullopt when no row
// is usable.
std::optional<ServerRow> LeastLoaded(const std::vector<ServerRow>& rows, int64_t now);

// Reads the servers table of the PostgreSQL store at `uri` and picks as
// above; nullopt with `error` set (never quoting the URI) when the store
// cannot be read or no server is usable.
std::optional<ServerRow> PickFromStore(const std::string& uri, int64_t now, std::string* error);

// "HOST:PORT,HOST:PORT" as given to --servers: each a port the client can
// dial (1..32767); false with `error` at the first that is not.
bool ParseServerList(const std::string& text, std::vector<std::string>* out, std::string* error);

// The list in the order to try it for `account`: from the entry the
// account's name hashes to (FNV-1a), round the list. Accounts spread over
// the servers, and each account tries the same one first every time.
std::vector<std::string> TryOrder(const std::vector<std::string>& servers,
                                  const std::string& account);

}  // namespace vorlan::lobby
