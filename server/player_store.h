// The player store: one SQLite file holding every account's gold, points,
// level and counters, so they survive a restart. Every statement is prepared
// once and bound; no SQL text is ever built from data.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace vorlan::server {

struct Account {
  std::string name;      // login name, ASCII
  std::string nickname;  // shown at the table (UTF-8)
  std::string face;      // m1..m10 or w1..w10
  bool male = true;
  std::string location;  // UTF-8, at most four Chinese characters
  int64_t gold = 0;
  int64_t points = 0;
  int level = 1;
  uint32_t logins = 0;
  uint32_t disconnects = 0;
  uint32_t wins = 0;
  uint32_t losses = 0;
};

class PlayerStore {
 public:
  // Opens (creating when needed) the database file; nullptr and `error` set
  // when it cannot be opened.
  static std::unique_ptr<PlayerStore> Open(const std::string& path, std::string* error);
  ~PlayerStore();
  PlayerStore(const PlayerStore&) = delete;
  PlayerStore& operator=(const PlayerStore&) = delete;

  std::optional<Account> Find(const std::string& name);
  // Inserts a new account; false when the name exists or the write failed.
  bool Create(const Account& account);
  // Writes gold, points, level and counters of an existing account.
  bool Save(const Account& account);
  // Replaces the nickname of an existing account; false when there is none.
  bool SetNickname(const std::string& name, const std::string& nickname);
  // The props an account owns: item number -> count.
  std::map<int, int> Items(const std::string& name);
  // Takes `price` gold from the account and gives it one of `item`, in one
  // transaction; on failure the account is left as it was.
  bool BuyItem(Account& account, int item, int64_t price);
  // Gives an account one of `item` (0: none) in one transaction with its
  // record, so a prize's gold and item are written together and once.
  bool GrantItem(const Account& account, int item);

 private:
  PlayerStore() = default;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* nickname_ = nullptr;
  sqlite3_stmt* items_ = nullptr;
  sqlite3_stmt* addItem_ = nullptr;
};

// The default database path: $XDG_DATA_HOME/vorlan-server/players.db, or
// ~/.local/share/vorlan-server/players.db; the folder is created.
std::string DefaultDatabasePath();

}  // namespace vorlan::server
