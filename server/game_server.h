// The server: accepts connections on one io_context, logs players in,
// seats them at tables, hands reconnects back to their seat, and runs the
// admin line interface.
#pragma once

#include "server/asio_config.h"

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "server/admin_door.h"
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
  void Settle(const std::string& kind, uint32_t hand, const std::vector<std::pair<Player*, int>>& changed);
  // Answers a prop store request through the store's thread; the answer
  // reaches the player's table later, if they still sit at one.
  void AnswerShop(const std::shared_ptr<Player>& player, const Frame& request);
  RandomSource& rng() { return rng_; }
  // A fresh hand number, never `previous` (the table's last one).
  uint32_t NextHandNumber(uint32_t previous);
  std::shared_ptr<Player> NewBot();
  // A human leaves the server for good: saved, forgotten, connection closed
  // once its queued frames are out.
  void Release(Player& player);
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
  // What the store made of a login: the account (none when it could not
  // load or create it) and whether this server holds its lease.
  struct LoadedLogin {
    std::optional<Account> found;
    bool leased = false;
    std::string name, nonce;
  };
  // The store's answer to a login, on the serving thread.
  void AnswerLogin(const std::weak_ptr<Connection>& weak, std::atomic<bool>& decided, asio::steady_timer& timer,
                   const LoadedLogin& loaded);
  void FinishLogin(const std::shared_ptr<Connection>& conn, const std::shared_ptr<Player>& player);
  void AdminCommand(const std::string& line, const AdminDoor::Reply& reply);
  // Unique across servers sharing a store, and across restarts.
  std::string NextSettlementId();
  // Renews this server's seat leases every few seconds.
  void Heartbeat();
  void DropLease(const std::string& account);

  asio::io_context& io_;
  ServerOptions options_;
  std::string secret_;
  UsedKeys usedKeys_;
  StoreWorker& store_;
  std::string serverId_;  // random, drawn at start: names this run's settlements
  uint64_t settlements_ = 0;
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
