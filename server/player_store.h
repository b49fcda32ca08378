// The player store: every account's gold, points, level, counters and
// props, kept in SQLite (a file, the default) or in PostgreSQL (shared by
// several servers). Both engines run the same schema migrations and the
// same parameterized statements; see docs/store.md.
//
// Gold only ever moves by settlements: a set of changes to accounts with a
// unique id, applied in one transaction and at most once, so a write that is
// retried after a lost connection cannot count twice.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/server_registry.h"
#include "server/sql_driver.h"

namespace vorlan::server {

struct HandJournal;
struct JournalEntry;
struct JournalWrite;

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

// What a settlement does to one account: amounts added (or taken, when
// negative), and one prop given.
struct AccountChange {
  std::string account;
  int64_t gold = 0;
  int64_t points = 0;
  int64_t level = 0;
  int64_t logins = 0;
  int64_t disconnects = 0;
  int64_t wins = 0;
  int64_t losses = 0;
  int item = 0;  // 0: none
  bool empty() const;
};

// The change that takes `before` to `after` (the same account), with `item`.
AccountChange ChangeBetween(const Account& before, const Account& after, int item = 0);

struct Settlement {
  std::string id;     // unique across servers and time
  std::string kind;   // "game", "login", "leave", "stop", ...
  uint32_t hand = 0;  // the hand that ended a game; 0 otherwise
  int64_t at = 0;     // Unix seconds
  std::vector<AccountChange> changes;
};

enum class StoreResult {
  Applied,
  Duplicate,    // a settlement with this id was applied before: nothing done
  Refused,      // the store said no (an unknown account): nothing done
  Unreachable,  // the database is gone for now: nothing done, try again
};

class PlayerStore {
 public:
  // `where`: a postgresql:// URI, or a SQLite file (created when needed).
  // The schema is migrated before it returns. nullptr and `error` set when
  // the store cannot be opened.
  static std::unique_ptr<PlayerStore> Open(const std::string& where, std::string* error);
  ~PlayerStore();
  PlayerStore(const PlayerStore&) = delete;
  PlayerStore& operator=(const PlayerStore&) = delete;

  const char* engine() const { return db_->Engine(); }
  // The name this server's settlements are recorded under.
  void setServer(std::string server) { server_ = std::move(server); }
  // Whether the last operation found the database unreachable.
  bool lost() const { return lost_; }
  // Connects again after lost(); true when the database answers.
  bool Reconnect();
  std::string lastError() const { return db_->LastError(); }

  std::optional<Account> Find(const std::string& name);
  // Inserts a new account, with the ledger row that opens it; false when
  // the name exists or the write failed.
  bool Create(const Account& account);
  // The account named `fresh.name`, created as `fresh` when there is none.
  // Refused (with `out` untouched) only when neither works.
  StoreResult Load(const Account& fresh, Account* out);
  // Replaces the nickname of an existing account; false when there is none.
  bool SetNickname(const std::string& name, const std::string& nickname);
  // The props an account owns: item number -> count.
  std::map<int, int> Items(const std::string& name);
  // Applies every change of `s` and records it, in one transaction; once
  // per id.
  StoreResult Apply(const Settlement& s);
  // Takes `price` gold from the account, if it has that much in the store,
  // and gives it one of `item`: one transaction, settlement `id`. On success
  // `account.gold` is lowered too; on failure nothing changes.
  bool BuyItem(const std::string& id, Account& account, int item, int64_t price);
  // Seat leases, held by the server named with setServer. Takes the lease
  // of `account` (at `table`, -1: none yet) until `until` (Unix seconds);
  // Refused while another server holds one that runs past `now`.
  StoreResult TakeLease(const std::string& account, int64_t now, int64_t until, int table = -1);
  // Notes the table this server seated `account` at.
  bool LeaseTable(const std::string& account, int table);
  // An account this server seats, and its table.
  struct SeatLease {
    std::string account;
    int table = -1;
  };
  // The heartbeat: extends every lease this server holds to `until`. Of
  // `seated`, a lease that is gone without another server holding it is
  // taken again; the accounts another server holds now (it took them
  // while this server could not renew) are put in `lost`. False when the
  // database failed (see lost()).
  bool RenewLeases(const std::vector<SeatLease>& seated, int64_t now, int64_t until,
                   std::vector<std::string>* lost);
  bool DropLease(const std::string& account);
  // Drops every lease, whoever holds it: for a store only one server uses
  // (a SQLite file), whose earlier run may have been killed.
  bool DropAllLeases();

  // This server's row in the servers table (server_registry.h), under the
  // name given with setServer. Claim once at start: it drops what earlier
  // runs left at the address. Announce with every heartbeat; Withdraw at a
  // clean stop.
  bool ClaimServerAddress(const std::string& address, int64_t now);
  bool AnnounceServer(ServerRow row);
  bool WithdrawServer();
  // The journal of running hands (hand_journal.h; journal_store.cpp).
  // Written when the hand is dealt: its deal and seats. Again: no change.
  StoreResult JournalDeal(const HandJournal& hand);
  // One entry of a hand; written again, no change.
  StoreResult AppendJournal(const std::string& hand, const JournalEntry& entry);
  // The hand is over: its journal goes.
  StoreResult EndJournal(const std::string& hand);
  // Any number of the above, in order, in one transaction.
  StoreResult JournalBatch(const std::vector<JournalWrite>& writes);
  // The hands the server named `server` has journaled and not ended, with
  // their entries in order; nullopt when the store does not answer.
  std::optional<std::vector<HandJournal>> JournaledHands(const std::string& server);
  // Drops the leases this server holds, but those of `keep`.
  bool DropLeasesExcept(const std::vector<std::string>& keep);

  // The accounts whose gold is not the sum of their ledger: none, unless
  // something wrote to the store behind the settlements' back.
  std::vector<std::string> Audit();

  // Group commit (the store's worker): one transaction for many jobs, each
  // job in a savepoint of its own. Inside a batch the store's own
  // transactions (Apply, BuyItem, Create) commit nothing; one that fails
  // undoes its job back to the job's savepoint. The statuses are those of
  // the engine: Unreachable means the batch is lost and must run again.
  SqlStatus BeginBatch();
  SqlStatus BeginJob();
  // Ends the job: kept, or undone when one of its statements was refused
  // (a refused statement spoils the rest of a PostgreSQL transaction). Its
  // savepoint is released by the next BeginJob or the commit.
  SqlStatus EndJob();
  SqlStatus CommitBatch();
  void AbandonBatch();
  // Whether a statement found the database unreachable since BeginBatch: a
  // job may have shrugged it off, the batch may not.
  bool batchLost() const { return batchLost_; }

 private:
  explicit PlayerStore(std::unique_ptr<SqlDriver> db) : db_(std::move(db)) {}
  SqlStatus Note(SqlStatus s);
  SqlStatus Begin();
  StoreResult Finish(bool ok);
  void Undo();
  bool Record(const std::string& id, const std::string& kind, uint32_t hand, int64_t at,
              bool* duplicate);
  bool Ledger(const std::string& id, const AccountChange& c);
  bool JournalSeatRow(const std::string& hand, int seat, const HandJournal& h);
  bool JournalDealRows(const HandJournal& h);
  bool JournalEntryRow(const std::string& hand, const JournalEntry& e);
  bool JournalEndRows(const std::string& hand);
  bool LoadJournal(HandJournal& h);

  std::unique_ptr<SqlDriver> db_;
  std::string server_;
  bool lost_ = false;
  bool inBatch_ = false;
  bool batchLost_ = false;
  bool jobSpoiled_ = false;  // a statement of the running job was refused
  bool jobOpen_ = false;     // the last job's savepoint is not released yet
};

// The default database path: $XDG_DATA_HOME/vorlan-server/players.db, or
// ~/.local/share/vorlan-server/players.db; the folder is created.
std::string DefaultDatabasePath();

}  // namespace vorlan::server
