// The server: accepts connections on one io_context, logs players in,
// seats them at tables, hands reconnects back to their seat, and runs the
// admin line interface.
#pragma once

#include "server/asio_config.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "server/admin_door.h"
#include "server/hand_journal.h"
#include "server/limits.h"
#include "server/options.h"
#include "server/player.h"
#include "server/player_store.h"
#include "server/prop_shop.h"
#include "server/random_source.h"
#include "server/store_worker.h"
#include "server/used_keys.h"
#include "keys/session_key.h"
#include "server/table.h"
#include "server/wire.h"

namespace vorlan::server {

class GameServer {
 public:
  GameServer(asio::io_context& io, ServerOptions options, std::string secret, StoreWorker& store);
  ~GameServer();

  // Binds and starts accepting; false with `error` set when it cannot bind.
  bool Start(std::string* error);
  void Stop();
  uint16_t port() const { return port_; }
  uint16_t adminPort() const { return admin_.port(); }
  // Where the admin interface listens: its socket path or port; empty when off.
  const std::string& adminWhere() const { return admin_.where(); }
  // Serves a socket connected by other means than the listener, exactly as
  // an accepted one (the intake fuzz target feeds socket pairs this way).
  void Adopt(asio::ip::tcp::socket socket) { OnConnection(std::move(socket)); }
  const Table* table(std::size_t i) const { return i < tables_.size() ? tables_[i].get() : nullptr; }

  // For tables.
  asio::io_context& io() { return io_; }
  const ServerOptions& options() const { return options_; }
  // Queues, as one settlement of `kind`, what changed in these humans'
  // accounts since they were last written, with the item each is given
  // (0: none). `hand`: the hand that ended the game, if any.
  // `id`: the settlement's id when it must be the same after a restart (a
  // journaled hand's); empty: a fresh one.
  void Settle(const std::string& kind, uint32_t hand, const std::vector<std::pair<Player*, int>>& changed,
              const std::string& id = {});
  // The journal of running hands, written through the store's thread: the
  // writes made while handling one event go as one store job (the worker's
  // group commit gathers the jobs of many tables), each retried until
  // made, and every write before any settlement queued after it.
  bool journaling() const { return options_.journal; }
  std::string NewHandId() { return runId_ + "-h" + std::to_string(++hands_); }
  const std::string& name() const { return name_; }
  // Each returns the number of the store write the entry goes in, for
  // HoldTable; 0 when nothing need wait for it.
  uint64_t JournalDeal(HandJournal hand);
  uint64_t JournalEntry(const std::string& hand, vorlan::server::JournalEntry entry);
  void EndJournal(const std::string& hand);
  // Queues the journal's pending writes now.
  void FlushJournal();
  // Write-ahead: the table's connections hold their frames until journal
  // write `write` is stored (Table::ReleaseFrames), so no player sees a play
  // a restart would not find. A store that takes longer than a moment
  // (down, or far behind) stops the holding until it catches up: play goes
  // on, with the journal as it was before write-ahead.
  void HoldTable(uint64_t write, int table);
  // Answers a prop store request through the store's thread; the answer
  // reaches the player's table later, if they still sit at one.
  void AnswerShop(const std::shared_ptr<Player>& player, const Frame& request);
  RandomSource& rng() { return rng_; }
  // A fresh hand number, never `previous` (the table's last one).
  uint32_t NextHandNumber(uint32_t previous);
  std::shared_ptr<Player> NewBot();
  // A human leaves the server for good: saved, forgotten, connection closed
  // once its queued frames are out.
  // `settlementId` as with Settle.
  void Release(Player& player, const std::string& settlementId = {});
  void Log(const std::string& line) const;
  // Always written: what an operator must hear of even without --verbose.
  void Warn(const std::string& line) const;

  // Figures for the admin interface and the load test.
  uint64_t framesIn() const { return framesIn_; }

 private:
  void Accept();
  void OnConnection(asio::ip::tcp::socket socket);
  void OnLoginFrame(const std::shared_ptr<Connection>& conn, const Frame& frame, int* badKeys);
  void Login(const std::shared_ptr<Connection>& conn, const LoginRequest& req, const SessionKeyFields& key);
  void Reconnect(const std::shared_ptr<Connection>& conn, const LoginRequest& req,
                 const SessionKeyFields& key);
  void Attach(const std::shared_ptr<Player>& player, const std::shared_ptr<Connection>& conn);
  Table& TableWithFreeSeat();
  // The store's answer to a login, back on the serving thread. `conn` is
  // null when the login stopped waiting (or the player went).
  void AnswerLogin(const std::shared_ptr<Connection>& conn, const std::optional<Account>& found,
                   bool leased, const std::string& name, const std::string& nonce);
  void FinishLogin(const std::shared_ptr<Connection>& conn, const std::shared_ptr<Player>& player);
  void AdminCommand(const std::string& line, const AdminDoor::Reply& reply);
  // Unique across servers sharing a store, and across restarts.
  std::string NextSettlementId();
  // Picks up the hands this server was running when it last stopped.
  void ResumeHands();
  void ResumeHand(const HandJournal& journal);
  // Takes the leases of resumed players again and drops the others it held.
  void RetakeLeases(const std::vector<std::string>& accounts);
  // Renews this server's seat leases every few seconds.
  void Heartbeat();
  void DropLease(const std::string& account);
  // Ends the sessions of `lost` (of those in `who`, the heartbeat's view)
  // whose leases another server holds now: one seat per account.
  void EndLostSeats(const std::map<std::string, std::weak_ptr<Player>>& who,
                    const std::vector<std::string>& lost);
  // Lists this server in the store's servers table, unless it has no one
  // address to give (see AdvertisedAddress).
  void ListInStore();
  // Its row as it stands: the address clients dial and how busy it is.
  ServerRow ListedRow() const;

  asio::io_context& io_;
  ServerOptions options_;
  std::string secret_;
  UsedKeys usedKeys_;
  StoreWorker& store_;
  std::string runId_;  // random, drawn at start: names this run's settlements and hands
  std::string name_;   // lasting: owns the journaled hands and the seat leases
  std::string advertised_;  // in the servers table; empty: not listed
  uint64_t settlements_ = 0;
  uint64_t hands_ = 0;
  std::vector<JournalWrite> journalBatch_;  // pending, flushed once the event is handled
  bool flushPosted_ = false;
  uint64_t journalWrites_ = 0;  // store writes of the journal queued
  uint64_t journalStored_ = 0;  // the last of them stored
  bool journalBehind_ = false;  // the store kept a table waiting too long
  struct HeldTable {
    uint64_t write;
    int table;
    std::chrono::steady_clock::time_point since;
  };
  std::deque<HeldTable> holding_;  // in write order
  asio::steady_timer holdTimer_{io_};
  bool holdWaitOut_ = false;  // holdTimer_ waits for the oldest hold
  uint64_t QueueJournal(JournalWrite write);
  void JournalStored(uint64_t write);
  void WatchHolding();
  // Accounts whose login waits for the store.
  std::set<std::string> loading_;
  // Dropped when the server goes: answers from the store's thread that
  // arrive later find it expired.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  RandomSource rng_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer acceptRetry_;
  asio::steady_timer heartbeat_;
  std::shared_ptr<std::atomic<bool>> heartbeatQueued_ = std::make_shared<std::atomic<bool>>(false);
  bool acceptFailing_ = false;
  AdminDoor admin_;
  uint16_t port_ = 0;
  std::map<std::string, std::shared_ptr<Player>> online_;  // humans by account name
  std::vector<std::unique_ptr<Table>> tables_;
  // Live connection objects; shared with their release hooks, which may run
  // after the server is gone.
  std::shared_ptr<std::size_t> connections_ = std::make_shared<std::size_t>(0);
  std::shared_ptr<AddressCounts> perAddress_;
  int botCounter_ = 0;
  uint64_t framesIn_ = 0;
};

}  // namespace vorlan::server
