#include "server/player_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vorlan::server {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS accounts ("
    " name TEXT PRIMARY KEY NOT NULL,"
    " nickname TEXT NOT NULL, face TEXT NOT NULL, male INTEGER NOT NULL,"
    " location TEXT NOT NULL, gold INTEGER NOT NULL, points INTEGER NOT NULL,"
    " level INTEGER NOT NULL, logins INTEGER NOT NULL, disconnects INTEGER NOT NULL,"
    " wins INTEGER NOT NULL, losses INTEGER NOT NULL)";

constexpr const char* kItemsSchema =
    "CREATE TABLE IF NOT EXISTS items ("
    " account TEXT NOT NULL, item INTEGER NOT NULL, count INTEGER NOT NULL,"
    " PRIMARY KEY (account, item))";

std::string Column(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

void BindText(sqlite3_stmt* st, int i, const std::string& s) {
  sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// The fields a game changes, bound from parameter `first` on in the order
// gold, points, level, logins, disconnects, wins, losses.
void BindProgress(sqlite3_stmt* s, int first, const Account& a) {
  sqlite3_bind_int64(s, first, a.gold);
  sqlite3_bind_int64(s, first + 1, a.points);
  sqlite3_bind_int(s, first + 2, a.level);
  sqlite3_bind_int64(s, first + 3, a.logins);
  sqlite3_bind_int64(s, first + 4, a.disconnects);
  sqlite3_bind_int64(s, first + 5, a.wins);
  sqlite3_bind_int64(s, first + 6, a.losses);
}

}  // namespace

std::unique_ptr<PlayerStore> PlayerStore::Open(const std::string& path, std::string* error) {
  std::unique_ptr<PlayerStore> store(new PlayerStore);
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + (store->db_ ? sqlite3_errmsg(store->db_) : "out of memory");
    return nullptr;
  };
  // A new store is created owner-only; SQLite gives its journal files the
  // database file's mode.
  if (path != ":memory:") {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  if (sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    return fail("cannot open the player store");
  }
  sqlite3_busy_timeout(store->db_, 2000);
  // Fixed statements without parameters: the pragmas and the schema.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema, kItemsSchema}) {
    if (sqlite3_exec(store->db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot prepare the player store");
  }
  const struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } statements[] = {
      {&store->find_,
       "SELECT nickname, face, male, location, gold, points, level, logins, disconnects, wins, losses"
       " FROM accounts WHERE name = ?1"},
      {&store->insert_,
       "INSERT INTO accounts (name, nickname, face, male, location, gold, points, level, logins,"
       " disconnects, wins, losses) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"},
      {&store->update_,
       "UPDATE accounts SET gold = ?2, points = ?3, level = ?4, logins = ?5, disconnects = ?6,"
       " wins = ?7, losses = ?8 WHERE name = ?1"},
      {&store->nickname_, "UPDATE accounts SET nickname = ?2 WHERE name = ?1"},
      {&store->items_, "SELECT item, count FROM items WHERE account = ?1 ORDER BY item"},
      {&store->addItem_,
       "INSERT INTO items (account, item, count) VALUES (?1, ?2, 1)"
       " ON CONFLICT (account, item) DO UPDATE SET count = count + 1"},
  };
  for (const auto& s : statements) {
    if (sqlite3_prepare_v2(store->db_, s.sql, -1, s.stmt, nullptr) != SQLITE_OK) return fail("cannot prepare a statement");
  }
  return store;
}

PlayerStore::~PlayerStore() {
  sqlite3_finalize(find_);
  sqlite3_finalize(insert_);
  sqlite3_finalize(update_);
  sqlite3_finalize(nickname_);
  sqlite3_finalize(items_);
  sqlite3_finalize(addItem_);
  sqlite3_close(db_);
}

std::optional<Account> PlayerStore::Find(const std::string& name) {
  sqlite3_reset(find_);
  sqlite3_clear_bindings(find_);
  BindText(find_, 1, name);
  if (sqlite3_step(find_) != SQLITE_ROW) return std::nullopt;
  Account a;
  a.name = name;
  a.nickname = Column(find_, 0);
  a.face = Column(find_, 1);
  a.male = sqlite3_column_int(find_, 2) != 0;
  a.location = Column(find_, 3);
  a.gold = sqlite3_column_int64(find_, 4);
  a.points = sqlite3_column_int64(find_, 5);
  a.level = sqlite3_column_int(find_, 6);
  a.logins = static_cast<uint32_t>(sqlite3_column_int64(find_, 7));
  a.disconnects = static_cast<uint32_t>(sqlite3_column_int64(find_, 8));
  a.wins = static_cast<uint32_t>(sqlite3_column_int64(find_, 9));
  a.losses = static_cast<uint32_t>(sqlite3_column_int64(find_, 10));
  sqlite3_reset(find_);
  return a;
}

bool PlayerStore::Create(const Account& a) {
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  BindText(insert_, 1, a.name);
  BindText(insert_, 2, a.nickname);
  BindText(insert_, 3, a.face);
  sqlite3_bind_int(insert_, 4, a.male ? 1 : 0);
  BindText(insert_, 5, a.location);
  BindProgress(insert_, 6, a);
  const bool ok = sqlite3_step(insert_) == SQLITE_DONE;
  sqlite3_reset(insert_);
  return ok;
}

bool PlayerStore::SetNickname(const std::string& name, const std::string& nickname) {
  sqlite3_reset(nickname_);
  sqlite3_clear_bindings(nickname_);
  BindText(nickname_, 1, name);
  BindText(nickname_, 2, nickname);
  const bool ok = sqlite3_step(nickname_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
  sqlite3_reset(nickname_);
  return ok;
}

bool PlayerStore::Save(const Account& a) {
  sqlite3_reset(update_);
  sqlite3_clear_bindings(update_);
  BindText(update_, 1, a.name);
  BindProgress(update_, 2, a);
  const bool ok = sqlite3_step(update_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
  sqlite3_reset(update_);
  return ok;
}

std::map<int, int> PlayerStore::Items(const std::string& name) {
  std::map<int, int> out;
  sqlite3_reset(items_);
  sqlite3_clear_bindings(items_);
  BindText(items_, 1, name);
  while (sqlite3_step(items_) == SQLITE_ROW) {
    out[sqlite3_column_int(items_, 0)] = sqlite3_column_int(items_, 1);
  }
  sqlite3_reset(items_);
  return out;
}

bool PlayerStore::BuyItem(Account& a, int item, int64_t price) {
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  a.gold -= price;
  sqlite3_reset(addItem_);
  sqlite3_clear_bindings(addItem_);
  BindText(addItem_, 1, a.name);
  sqlite3_bind_int(addItem_, 2, item);
  bool ok = Save(a) && sqlite3_step(addItem_) == SQLITE_DONE;
  sqlite3_reset(addItem_);
  ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    a.gold += price;
  }
  return ok;
}

bool PlayerStore::GrantItem(const Account& a, int item) {
  if (item <= 0) return true;
  sqlite3_reset(addItem_);
  sqlite3_clear_bindings(addItem_);
  BindText(addItem_, 1, a.name);
  sqlite3_bind_int(addItem_, 2, item);
  const bool ok = sqlite3_step(addItem_) == SQLITE_DONE;
  sqlite3_reset(addItem_);
  return ok;
}

std::string DefaultDatabasePath() {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  fs::path dir = base / "vorlan-server";
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::permissions(dir, fs::perms::owner_all, ec);
  return (dir / "players.db").string();
}

}  // namespace vorlan::server
