/*
 * Keeps player accounts, props, settlements, seat leases and server rows in a SQL store reached
 * through a SqlDriver. Every database status goes through Note, which tracks whether the database
 * is reachable and whether the running job had a statement refused. A write first opens a
 * transaction with Begin, runs its statements chained with `ok &&` so the first failure skips the
 * rest, and ends with Finish, which commits or undoes it. Between BeginBatch and CommitBatch,
 * Begin and Finish neither open nor commit anything; each job runs in a savepoint that BeginJob
 * opens and EndJob or Undo rolls back.
 */
#include "server/player_store.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

#include "server/store_schema.h"

namespace vorlan::server {
namespace {

// strtoll gives 0 for text that holds no number, so an empty cell reads as 0.
int64_t Number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

}  // namespace

// Only the amounts and the item count; the account name is not considered.
bool AccountChange::empty() const {
  return gold == 0 && points == 0 && level == 0 && logins == 0 && disconnects == 0 && wins == 0 &&
         losses == 0 && item == 0;
}

// Counters are widened to int64_t before subtracting, so a count that goes down gives a negative
// change instead of wrapping: logins 5 before and 3 after gives -2.
AccountChange ChangeBetween(const Account& before, const Account& after, int item) {
  AccountChange c;
  c.account = after.name;
  c.gold = after.gold - before.gold;
  c.points = after.points - before.points;
  c.level = int64_t{after.level} - before.level;
  c.logins = int64_t{after.logins} - before.logins;
  c.disconnects = int64_t{after.disconnects} - before.disconnects;
  c.wins = int64_t{after.wins} - before.wins;
  c.losses = int64_t{after.losses} - before.losses;
  c.item = item;
  return c;
}

// The URI picks the engine, and the schema is migrated before a PlayerStore exists, so every
// method may assume the tables are there.
std::unique_ptr<PlayerStore> PlayerStore::Open(const std::string& where, std::string* error) {
  std::unique_ptr<SqlDriver> db =
      IsPostgresUri(where) ? OpenPostgres(where, error) : OpenSqlite(where, error);
  if (!db) return nullptr;
  std::string why;
  if (!MigrateSchema(*db, &why)) {
    *error = "cannot prepare the player store: " + why;
    return nullptr;
  }
  return std::unique_ptr<PlayerStore>(new PlayerStore(std::move(db)));
}

PlayerStore::~PlayerStore() = default;

// lost_ follows only the latest statement, while batchLost_ and jobSpoiled_ stay set until
// BeginBatch, BeginJob, EndJob or Undo clear them.
SqlStatus PlayerStore::Note(SqlStatus s) {
  lost_ = s == SqlStatus::Unreachable;
  if (lost_) batchLost_ = true;
  if (s == SqlStatus::Failed) jobSpoiled_ = true;
  return s;
}

// Inside a batch the transaction already exists, so nothing is sent.
SqlStatus PlayerStore::Begin() { return inBatch_ ? SqlStatus::Ok : Note(db_->Begin()); }

// Undoes the open transaction: in a batch, the running job's part of it.
void PlayerStore::Undo() {
  // The rollback is not passed through Note, so lost_ still describes the statement that made the
  // undo necessary.
  const bool lost = lost_;
  if (inBatch_) {
    // A successful rollback to the savepoint clears the refusal, so EndJob then has nothing left
    // to undo.
    if (db_->Run("ROLLBACK TO SAVEPOINT job", {}) == SqlStatus::Ok) jobSpoiled_ = false;
  } else {
    db_->Run("ROLLBACK", {});
  }
  lost_ = lost;
}

SqlStatus PlayerStore::BeginBatch() {
  batchLost_ = false;
  const SqlStatus s = Note(db_->Begin());
  // Batch mode starts only when BEGIN succeeded; otherwise the store's own writes keep committing
  // on their own.
  inBatch_ = s == SqlStatus::Ok;
  return s;
}

SqlStatus PlayerStore::BeginJob() {
  jobSpoiled_ = false;
  // The last job's savepoint is released with the same round trip.
  const SqlStatus s =
      Note(db_->Script(jobOpen_ ? "RELEASE SAVEPOINT job; SAVEPOINT job" : "SAVEPOINT job"));
  // When SAVEPOINT fails, the next BeginJob sends SAVEPOINT alone instead of releasing one that
  // does not exist.
  jobOpen_ = s == SqlStatus::Ok;
  return s;
}

SqlStatus PlayerStore::EndJob() {
  if (!jobSpoiled_) return SqlStatus::Ok;
  jobSpoiled_ = false;
  return Note(db_->Run("ROLLBACK TO SAVEPOINT job", {}));
}

SqlStatus PlayerStore::CommitBatch() {
  // The flags are cleared before the COMMIT, so even a failed commit leaves the store out of batch
  // mode.
  inBatch_ = false;
  jobOpen_ = false;
  return Note(db_->Run("COMMIT", {}));
}

void PlayerStore::AbandonBatch() {
  inBatch_ = false;
  jobOpen_ = false;
  const bool lost = lost_;
  db_->Run("ROLLBACK", {});
  lost_ = lost;
}

bool PlayerStore::Reconnect() {
  lost_ = !db_->Reconnect();
  return !lost_;
}

// The column order in the SELECT must match the row indices below; a failed statement and a
// missing account both give nullopt, and only lost() tells them apart.
std::optional<Account> PlayerStore::Find(const std::string& name) {
  SqlResult r;
  if (Note(db_->Run("SELECT nickname, face, male, location, gold, points, level, logins, "
                    "disconnects, wins, losses"
                    " FROM accounts WHERE name = $1",
                    {name}, &r)) != SqlStatus::Ok ||
      r.rows.empty()) {
    return std::nullopt;
  }
  const std::vector<std::string>& row = r.rows[0];
  Account a;
  a.name = name;
  a.nickname = row[0];
  a.face = row[1];
  a.male = Number(row[2]) != 0;
  a.location = row[3];
  a.gold = Number(row[4]);
  a.points = Number(row[5]);
  a.level = static_cast<int>(Number(row[6]));
  a.logins = static_cast<uint32_t>(Number(row[7]));
  a.disconnects = static_cast<uint32_t>(Number(row[8]));
  a.wins = static_cast<uint32_t>(Number(row[9]));
  a.losses = static_cast<uint32_t>(Number(row[10]));
  return a;
}

StoreResult PlayerStore::Finish(bool ok) {
  // Outside a batch a failed COMMIT also counts as a failure and goes to Undo; inside a batch
  // Applied means only that the job's statements ran.
  if (ok && !inBatch_) ok = Note(db_->Run("COMMIT", {})) == SqlStatus::Ok;
  if (ok) return StoreResult::Applied;
  Undo();
  // The result reflects the last statement Note saw, so an unreachable database reports
  // Unreachable and any other failure reports Refused.
  return lost_ ? StoreResult::Unreachable : StoreResult::Refused;
}

bool PlayerStore::Record(const std::string& id, const std::string& kind, uint32_t hand, int64_t at,
                         bool* duplicate) {
  SqlResult r;
  if (Note(db_->Run(
          "INSERT INTO settlements (id, kind, server, hand, at) VALUES ($1, $2, $3, $4, $5)"
          " ON CONFLICT (id) DO NOTHING",
          {id, kind, server_, int64_t{hand}, at}, &r)) != SqlStatus::Ok) {
    return false;
  }
  *duplicate = r.changed == 0;
  return true;
}

bool PlayerStore::Ledger(const std::string& id, const AccountChange& c) {
  // Only a positive item is counted: the first one inserts a row with count 1, and each later one
  // adds 1.
  if (c.item > 0 &&
      Note(db_->Run("INSERT INTO items (account, item, count) VALUES ($1, $2, 1)"
                    " ON CONFLICT (account, item) DO UPDATE SET count = items.count + 1",
                    {c.account, int64_t{c.item}})) != SqlStatus::Ok) {
    return false;
  }
  // A ledger row is written for every change, even one with zero gold, so Audit can compare each
  // account's gold against the sum of its rows.
  return Note(db_->Run("INSERT INTO ledger (settlement, account, gold, points, item) VALUES ($1, "
                       "$2, $3, $4, $5)",
                       {id, c.account, c.gold, c.points, int64_t{c.item}})) == SqlStatus::Ok;
}

bool PlayerStore::Create(const Account& a) {
  if (Begin() != SqlStatus::Ok) return false;
  SqlResult r;
  bool ok =
      Note(db_->Run(
          "INSERT INTO accounts (name, nickname, face, male, location, gold, points, level, logins,"
          " disconnects, wins, losses) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)"
          " ON CONFLICT (name) DO NOTHING",
          {a.name, a.nickname, a.face, int64_t{a.male ? 1 : 0}, a.location, a.gold, a.points,
           int64_t{a.level}, int64_t{a.logins}, int64_t{a.disconnects}, int64_t{a.wins},
           int64_t{a.losses}},
          &r)) == SqlStatus::Ok &&
      r.changed == 1;
  bool duplicate = false;
  // The settlement id is derived from the name, so a second creation of the same account counts as
  // a duplicate and is refused.
  ok = ok && Record("open:" + a.name, "open", 0, std::time(nullptr), &duplicate) && !duplicate;
  AccountChange opening;
  opening.account = a.name;
  opening.gold = a.gold;
  opening.points = a.points;
  // The opening ledger row carries the starting gold, so a fresh account passes Audit.
  ok = ok && Ledger("open:" + a.name, opening);
  return Finish(ok) == StoreResult::Applied;
}

StoreResult PlayerStore::Load(const Account& fresh, Account* out) {
  // Two rounds cover the race where Create loses to another server's insert of the same name: the
  // second Find then reads that row.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto found = Find(fresh.name)) {
      *out = std::move(*found);
      return StoreResult::Applied;
    }
    if (lost_) return StoreResult::Unreachable;
    if (Create(fresh)) {
      *out = fresh;
      return StoreResult::Applied;
    }
    if (lost_) return StoreResult::Unreachable;
    // Another server created it in the meantime: read it again.
  }
  return StoreResult::Refused;
}

bool PlayerStore::SetNickname(const std::string& name, const std::string& nickname) {
  SqlResult r;
  return Note(db_->Run("UPDATE accounts SET nickname = $2 WHERE name = $1", {name, nickname},
                       &r)) == SqlStatus::Ok &&
         r.changed == 1;
}

std::map<int, int> PlayerStore::Items(const std::string& name) {
  std::map<int, int> out;
  SqlResult r;
  if (Note(db_->Run("SELECT item, count FROM items WHERE account = $1 ORDER BY item", {name},
                    &r)) != SqlStatus::Ok) {
    return out;
  }
  for (const auto& row : r.rows)
    out[static_cast<int>(Number(row[0]))] = static_cast<int>(Number(row[1]));
  return out;
}

StoreResult PlayerStore::Apply(const Settlement& s) {
  // When Begin fails, nothing is open, so there is nothing to undo.
  if (Begin() != SqlStatus::Ok) return lost_ ? StoreResult::Unreachable : StoreResult::Refused;
  bool duplicate = false;
  bool ok = Record(s.id, s.kind, s.hand, s.at, &duplicate);
  if (ok && duplicate) {
    // Undo is used here, not a commit, so an empty transaction or savepoint is dropped and nothing
    // is written.
    Undo();
    return StoreResult::Duplicate;
  }
  for (const AccountChange& c : s.changes) {
    SqlResult r;
    ok = ok &&
         Note(db_->Run(
             "UPDATE accounts SET gold = gold + $2, points = points + $3, level = level + $4,"
             " logins = logins + $5, disconnects = disconnects + $6, wins = wins + $7,"
             " losses = losses + $8 WHERE name = $1",
             {c.account, c.gold, c.points, c.level, c.logins, c.disconnects, c.wins, c.losses},
             &r)) == SqlStatus::Ok &&
         r.changed == 1;
    ok = ok && Ledger(s.id, c);
  }
  return Finish(ok);
}

bool PlayerStore::BuyItem(const std::string& id, Account& a, int item, int64_t price) {
  if (Begin() != SqlStatus::Ok) return false;
  bool duplicate = false;
  bool ok = Record(id, "purchase", 0, std::time(nullptr), &duplicate) && !duplicate;
  // The check and the move of gold are one statement: no other server's
  // write can come between them.
  SqlResult r;
  ok = ok &&
       Note(db_->Run("UPDATE accounts SET gold = gold - $2 WHERE name = $1 AND gold >= $2",
                     {a.name, price}, &r)) == SqlStatus::Ok &&
       r.changed == 1;
  AccountChange c;
  c.account = a.name;
  c.gold = -price;
  c.item = item;
  ok = ok && Ledger(id, c);
  // The caller's copy of the gold is lowered only after the store applied the purchase, so on
  // failure it keeps its old value.
  if (Finish(ok) != StoreResult::Applied) return false;
  a.gold -= price;
  return true;
}

StoreResult PlayerStore::TakeLease(const std::string& account, int64_t now, int64_t until,
                                   int table) {
  SqlResult r;
  // Taken when free, when this server holds it already, or when its holder
  // stopped renewing it: one statement, so two servers cannot both win.
  if (Note(db_->Run(
          "INSERT INTO leases (account, server, tbl, expires) VALUES ($1, $2, $5, $3)"
          " ON CONFLICT (account) DO UPDATE SET server = excluded.server, tbl = excluded.tbl,"
          " expires = excluded.expires WHERE leases.server = excluded.server OR "
          "leases.expires < $4",
          {account, server_, until, now, int64_t{table}}, &r)) != SqlStatus::Ok) {
    return lost_ ? StoreResult::Unreachable : StoreResult::Refused;
  }
  return r.changed == 1 ? StoreResult::Applied : StoreResult::Refused;
}

bool PlayerStore::LeaseTable(const std::string& account, int table) {
  return Note(db_->Run("UPDATE leases SET tbl = $3 WHERE account = $1 AND server = $2",
                       {account, server_, int64_t{table}})) == SqlStatus::Ok;
}

bool PlayerStore::RenewLeases(const std::vector<SeatLease>& seated, int64_t now, int64_t until,
                              std::vector<std::string>* lost) {
  SqlResult r;
  // RETURNING lists the accounts whose lease this server still holds, which are the ones extended.
  if (Note(db_->Run("UPDATE leases SET expires = $2 WHERE server = $1 RETURNING account",
                    {server_, until}, &r)) != SqlStatus::Ok) {
    return false;
  }
  std::set<std::string> held;
  for (const auto& row : r.rows) held.insert(row[0]);
  // Only a server cut off from the store for longer than a lease gets here.
  for (const SeatLease& s : seated) {
    if (held.count(s.account)) continue;
    // A lease that is missing is taken again; Refused means another server holds it now;
    // Unreachable stops the loop, so `lost` may hold only some of the accounts.
    switch (TakeLease(s.account, now, until, s.table)) {
      case StoreResult::Applied:
        break;
      case StoreResult::Unreachable:
        return false;
      default:
        lost->push_back(s.account);
    }
  }
  return true;
}

bool PlayerStore::DropLease(const std::string& account) {
  return Note(db_->Run("DELETE FROM leases WHERE account = $1 AND server = $2",
                       {account, server_})) == SqlStatus::Ok;
}

bool PlayerStore::DropAllLeases() {
  return Note(db_->Run("DELETE FROM leases", {})) == SqlStatus::Ok;
}

bool PlayerStore::ClaimServerAddress(const std::string& address, int64_t now) {
  // A row silent for a day is no outage any more: its server is gone.
  constexpr int64_t kForgetAfterSeconds = 24 * 3600;
  // The cutoff is `now` minus a day, so with now = 100000 the call receives 13600.
  return Note(server::ClaimServerAddress(*db_, address, now - kForgetAfterSeconds)) ==
         SqlStatus::Ok;
}

bool PlayerStore::AnnounceServer(ServerRow row) {
  // The id is always overwritten with this server's name, whatever the caller put in it.
  row.id = server_;
  return Note(WriteServerRow(*db_, row)) == SqlStatus::Ok;
}

bool PlayerStore::WithdrawServer() { return Note(DeleteServerRow(*db_, server_)) == SqlStatus::Ok; }

std::vector<std::string> PlayerStore::Audit() {
  SqlResult r;
  // The LEFT JOIN with COALESCE treats an account with no ledger rows as summing to 0, so it is
  // listed only when its gold is non-zero.
  Note(db_->Run(
      "SELECT a.name FROM accounts a LEFT JOIN"
      " (SELECT account, SUM(gold) AS gold FROM ledger GROUP BY account) l ON l.account = a.name"
      " WHERE a.gold <> COALESCE(l.gold, 0) ORDER BY a.name",
      {}, &r));
  std::vector<std::string> out;
  for (const auto& row : r.rows) out.push_back(row[0]);
  return out;
}

std::string DefaultDatabasePath() {
  namespace fs = std::filesystem;
  fs::path base;
  // An empty variable counts as unset; the temporary directory is the last choice.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  fs::path dir = base / "vorlan-server";
  std::error_code ec;
  // Errors from creating the folder or setting its permissions are ignored; owner_all limits the
  // folder to its owner.
  fs::create_directories(dir, ec);
  fs::permissions(dir, fs::perms::owner_all, ec);
  return (dir / "players.db").string();
}

}  // namespace vorlan::server
