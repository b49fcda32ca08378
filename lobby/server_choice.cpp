/*
 * Decides which game server a user is seated on. Judge sorts one store row into usable or a reason
 * it is not, LeastLoaded keeps the lightest usable row by LighterThan, and PickFromStore wraps
 * that around a PostgreSQL read, turning each failure into a one-line error. For a plain address
 * list, ParseServerList checks every entry with the same ClientCanDial rule that Judge applies to
 * rows, and TryOrder rotates the list to start at the account's hashed entry.
 */
#include "lobby/server_choice.h"

#include <algorithm>
#include <tuple>

#include "server/sql_driver.h"

namespace vorlan::lobby {
namespace {

// The client reads the port as a 16-bit signed number.
constexpr int kMaxClientPort = 32767;

bool ClientCanDial(const std::string& address) {
  std::string host;
  int port = 0;
  // A port above 32767 is refused even when SplitAddress accepts it, so rows and list entries
  // share one port limit.
  if (!vorlan::server::SplitAddress(address, &host, &port) || port > kMaxClientPort) return false;
  // The host travels as one field of the client's "$"-separated argument.
  for (unsigned char c : host) {
    // Space, control bytes, DEL and every byte from 0x80 up are refused along with '$', so the
    // host must be printable ASCII.
    if (c <= 0x20 || c >= 0x7f || c == '$') return false;
  }
  return true;
}

// a's load below b's: players / capacity compared without division.
bool LighterThan(const ServerRow& a, const ServerRow& b) {
  // Cross products stand in for the fractions: 3 of 10 against 1 of 4 gives 3*4=12 against
  // 1*10=10, so a is not lighter. Widening first keeps the products from overflowing for counts up
  // to 64 bits.
  const __int128 left = static_cast<__int128>(a.players) * b.capacity;
  const __int128 right = static_cast<__int128>(b.players) * a.capacity;
  if (left != right) return left < right;
  return std::tie(a.players, a.tables, a.address, a.id) <
         std::tie(b.players, b.tables, b.address, b.id);
}

}  // namespace

RowVerdict Judge(const ServerRow& row, int64_t now) {
  // The order of the tests decides the verdict reported: a stale row is Stale even if its address
  // is bad or it is full.
  if (row.heartbeat < now - vorlan::server::kServerStaleSeconds) return RowVerdict::Stale;
  if (!ClientCanDial(row.address)) return RowVerdict::BadAddress;
  // A capacity of zero or less counts as Full, so LighterThan never compares a usable row that has
  // no capacity.
  if (row.capacity <= 0 || row.players < 0 || row.players >= row.capacity) return RowVerdict::Full;
  return RowVerdict::Usable;
}

std::optional<ServerRow> LeastLoaded(const std::vector<ServerRow>& rows, int64_t now) {
  std::optional<ServerRow> best;
  for (const ServerRow& row : rows) {
    if (Judge(row, now) != RowVerdict::Usable) continue;
    // The first usable row seeds best; a later row replaces it only when strictly lighter, and the
    // tie-break on players, tables, address and id orders any two distinct rows.
    if (!best || LighterThan(row, *best)) best = row;
  }
  return best;
}

std::optional<ServerRow> PickFromStore(const std::string& uri, int64_t now, std::string* error) {
  if (!vorlan::server::IsPostgresUri(uri)) {
    *error = "--store takes a postgresql:// URI";
    return std::nullopt;
  }
  std::unique_ptr<vorlan::server::SqlDriver> db = vorlan::server::OpenPostgres(uri, error);
  if (!db) {
    // libpq's reasons run over several lines; the lobby logs one.
    for (char& c : *error) {
      if (c == '\n' || c == '\t') c = ' ';
    }
    return std::nullopt;
  }
  std::vector<ServerRow> rows;
  // Every failure path writes through error, so callers must pass a pointer that is not null.
  if (vorlan::server::ReadServerRows(*db, &rows) != vorlan::server::SqlStatus::Ok) {
    *error = "cannot read the servers table: " + db->LastError();
    return std::nullopt;
  }
  std::optional<ServerRow> best = LeastLoaded(rows, now);
  if (!best) {
    *error = "no live server with a free place among the " + std::to_string(rows.size()) +
             " listed in the store";
  }
  return best;
}

bool ParseServerList(const std::string& text, std::vector<std::string>* out, std::string* error) {
  out->clear();
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    const std::string item =
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!ClientCanDial(item)) {
      *error = "not a HOST:PORT the client can dial (port 1-32767): \"" + item + "\"";
      // out keeps the items accepted before the bad one.
      return false;
    }
    out->push_back(item);
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

std::vector<std::string> TryOrder(const std::vector<std::string>& servers,
                                  const std::string& account) {
  if (servers.empty()) return {};
  // The 64-bit FNV-1a offset basis and prime, applied to each account byte; an empty account
  // leaves the hash at the basis itself.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : account) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  // With three servers and a hash leaving 2, the order is servers[2], servers[0], servers[1].
  const std::size_t first = hash % servers.size();
  std::vector<std::string> order;
  for (std::size_t i = 0; i < servers.size(); ++i) {
    order.push_back(servers[(first + i) % servers.size()]);
  }
  return order;
}

}  // namespace vorlan::lobby
