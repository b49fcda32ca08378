#include "server/game_server.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>

#include "server/profile.h"
#include "server/runtime_dir.h"
#include "server/seat_names.h"
#include "server/server_name.h"
#include "keys/session_key.h"
#include "server/wire.h"

namespace vorlan::server {
namespace {

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// How long a login waits for the player store before it is refused.
constexpr auto kLoginStoreWait = std::chrono::seconds(5);
// A seat lease runs this long past the last heartbeat that renewed it; a
// server renews its leases three times as often, so a late heartbeat or
// two lose nothing, and a killed server's players are free 15 s later.
constexpr int64_t kLeaseSeconds = 15;
constexpr auto kLeaseRenewal = std::chrono::seconds(5);


}  // namespace

GameServer::GameServer(asio::io_context& io, ServerOptions options, std::string secret, StoreWorker& store)
    : io_(io),
      options_(std::move(options)),
      secret_(std::move(secret)),
      store_(store),
      // Drawn from the system even under --seed: two runs with the same
      // seed share a store, and their settlement ids must not meet.
      runId_(DrawRandomName()),
      name_(options_.serverName.empty() ? "run-" + runId_ : options_.serverName),
      rng_(options_.seed ? RandomSource::Seeded(options_.seed) : RandomSource::System()),
      acceptor_(io),
      acceptRetry_(io),
      heartbeat_(io),
      admin_(io, [this](const std::string& line, const AdminDoor::Reply& reply) { AdminCommand(line, reply); },
             [this](const std::string& line) { Warn(line); }) {
  perAddress_ = std::make_shared<AddressCounts>(options_.maxPerAddress);
  store_.Submit([id = name_](PlayerStore& s) {
    s.setServer(id);
    // A file is one server's alone: leases left by its killed run are void.
    if (std::string(s.engine()) == "SQLite") s.DropAllLeases();
    return true;
  });
}

GameServer::~GameServer() { Stop(); }

bool GameServer::Start(std::string* error) {
  asio::error_code ec;
  auto bind = [&](asio::ip::tcp::acceptor& acc, const std::string& host, uint16_t port, uint16_t* bound) {
    auto address = asio::ip::make_address(host, ec);
    if (ec) return false;
    asio::ip::tcp::endpoint ep(address, port);
    acc.open(ep.protocol(), ec);
    if (!ec) acc.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acc.bind(ep, ec);
    if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return false;
    *bound = acc.local_endpoint().port();
    return true;
  };
  if (!bind(acceptor_, options_.host, options_.port, &port_)) {
    *error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " + ec.message();
    return false;
  }
  auto admin = ParseAdminAddress(options_.adminListen.empty() ? "off" : options_.adminListen, error);
  if (!admin) return false;
  if (options_.adminListen.empty()) {
    auto runtime = ServerRuntimeDir(error);
    if (!runtime) return false;
    admin->kind = AdminAddress::Kind::Unix;
    admin->path = DefaultAdminSocket(*runtime, port_);
  }
  if (!admin_.Open(*admin, error)) return false;
  ResumeHands();
  Accept();
  ListInStore();
  Heartbeat();
  return true;
}

void GameServer::ListInStore() {
  advertised_ = AdvertisedAddress(options_, port_);
  if (advertised_.empty()) {
    // A file is one server's alone: no lobby looks for others in it.
    if (std::string(store_.engine()) != "SQLite") {
      Warn("listening on every address without --public-address: not listed in the store's "
           "servers table, so lobbies reading it send no players here");
    }
    return;
  }
  store_.Submit([address = advertised_](PlayerStore& s) {
    return s.ClaimServerAddress(address, UnixNow()) || !s.lost();
  });
}

ServerRow GameServer::ListedRow() const {
  ServerRow row;
  row.address = advertised_;
  row.players = static_cast<int64_t>(online_.size());
  for (const auto& t : tables_) row.tables += t->HumanCount() > 0 ? 1 : 0;
  row.capacity = options_.maxConnections;
  return row;
}

void GameServer::Heartbeat() {
  // One renewal at a time: while the store is away they would only pile up.
  if (!heartbeatQueued_->exchange(true)) {
    std::vector<PlayerStore::SeatLease> seated;
    std::map<std::string, std::weak_ptr<Player>> who;
    for (const auto& [name, p] : online_) {
      seated.push_back({name, p->table ? p->table->id() : -1});
      who[name] = p;
    }
    std::optional<ServerRow> row;
    if (!advertised_.empty()) row = ListedRow();
    // Retried when the store is back: that renewal is the one that finds
    // the seats another server took meanwhile.
    store_.Submit([this, worker = &store_, alive = std::weak_ptr<bool>(alive_),
                   queued = heartbeatQueued_, seated = std::move(seated), who = std::move(who),
                   row](PlayerStore& s) mutable {
      std::vector<std::string> lost;
      const int64_t now = UnixNow();
      if (!s.RenewLeases(seated, now, now + kLeaseSeconds, &lost) && s.lost()) return false;
      if (row) {
        row->heartbeat = UnixNow();
        s.AnnounceServer(*row);
      }
      *queued = false;
      if (!lost.empty()) {
        worker->Post([this, alive, who, lost] {
          if (!alive.expired()) EndLostSeats(who, lost);
        });
      }
      return true;
    });
  }
  heartbeat_.expires_after(kLeaseRenewal);
  heartbeat_.async_wait([this](asio::error_code ec) {
    if (!ec) Heartbeat();
  });
}

void GameServer::EndLostSeats(const std::map<std::string, std::weak_ptr<Player>>& who,
                              const std::vector<std::string>& lost) {
  for (const std::string& name : lost) {
    auto it = online_.find(name);
    const auto was = who.find(name);
    // Only the session the heartbeat spoke for; one that began since holds its own lease.
    if (it == online_.end() || was == who.end() || was->second.lock() != it->second) continue;
    std::shared_ptr<Player> p = it->second;
    Warn(name + " is seated on another server now (it took the lease while this server could not "
         "renew it); the session here ends as if the player left");
    if (p->table) {
      p->table->EndSession(*p, "您的账号已在别的服务器上入座，本桌的会话结束。");
    } else {
      Release(*p);
    }
  }
}

void GameServer::DropLease(const std::string& account) {
  // Retried until made: a lease left behind would be renewed with the rest.
  store_.Submit([account](PlayerStore& s) { return s.DropLease(account) || !s.lost(); });
}

void GameServer::Stop() {
  asio::error_code ec;
  acceptor_.close(ec);
  acceptRetry_.cancel();
  heartbeat_.cancel();
  admin_.Close();
  if (!advertised_.empty()) {
    // Off the list at once; retried like a lease. Stop runs again from the
    // destructor, with nothing left to withdraw.
    advertised_.clear();
    store_.Submit([](PlayerStore& s) { return s.WithdrawServer() || !s.lost(); });
  }
  FlushJournal();
  for (auto& [name, p] : online_) {
    Settle("stop", 0, {{p.get(), 0}});
    // A journaled hand goes on in the next run: its players keep their
    // leases, under this server's lasting name.
    if (!(options_.journal && p->table && p->table->handRunning())) DropLease(name);
    if (p->conn) {
      p->conn->SetHandlers(nullptr, nullptr);
      p->conn->Close();
    }
  }
  online_.clear();
}

void GameServer::Log(const std::string& line) const {
  if (options_.verbose) std::cerr << "vorlan-server: " << line << "\n";
}

void GameServer::Warn(const std::string& line) const { std::cerr << "vorlan-server: " << line << "\n"; }

void GameServer::Accept() {
  acceptor_.async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors, most likely: trying again at once would spin
      // until one is free.
      if (!acceptFailing_) Warn("accept failed: " + ec.message() + "; retrying every 100 ms");
      acceptFailing_ = true;
      acceptRetry_.expires_after(kAcceptRetryDelay);
      acceptRetry_.async_wait([this](asio::error_code e) {
        if (!e) Accept();
      });
      return;
    }
    if (acceptFailing_) Warn("accepting again");
    acceptFailing_ = false;
    OnConnection(std::move(socket));
    Accept();
  });
}

void GameServer::OnConnection(asio::ip::tcp::socket socket) {
  if (*connections_ >= static_cast<std::size_t>(options_.maxConnections)) {
    asio::error_code ec;
    socket.close(ec);
    return;
  }
  asio::error_code peerError;
  const auto peer = socket.remote_endpoint(peerError);
  // A peer gone before we asked still counts, under one shared name.
  const std::string address = peerError ? std::string("unknown") : AddressGroup(peer.address());
  if (!perAddress_->Add(address)) {
    Log("refused a connection from " + address + ": too many from there");
    asio::error_code ec;
    socket.close(ec);
    return;
  }
  ++*connections_;
  if (options_.sendBufferBytes > 0) {
    asio::error_code ec;
    socket.set_option(asio::socket_base::send_buffer_size(options_.sendBufferBytes), ec);
  }
  auto conn = std::make_shared<Connection>(std::move(socket), std::chrono::seconds(options_.idleSeconds),
                                           static_cast<std::size_t>(options_.maxQueuedFrames));
  conn->SetReleaseHook([count = connections_, perAddress = perAddress_, address] {
    --*count;
    perAddress->Remove(address);
  });
  conn->SetFrameLimits({options_.maxFramesPerSecond, 2 * options_.maxFramesPerSecond, options_.maxInvalidFrames});
  // A connection must log in in time; garbage alone does not keep it open.
  auto deadline = std::make_shared<asio::steady_timer>(io_, std::chrono::seconds(options_.loginSeconds));
  std::weak_ptr<Connection> weak = conn;
  deadline->async_wait([weak](asio::error_code ec) {
    if (ec) return;
    if (auto c = weak.lock(); c && !c->loggedIn()) c->Close();
  });
  auto badKeys = std::make_shared<int>(0);
  conn->Start(
      [this, weak, deadline, badKeys](const Frame& f) {
        ++framesIn_;
        if (auto c = weak.lock()) OnLoginFrame(c, f, badKeys.get());
      },
      [deadline] { deadline->cancel(); });
}

void GameServer::OnLoginFrame(const std::shared_ptr<Connection>& conn, const Frame& frame, int* badKeys) {
  auto req = ParseLogin(frame);
  if (!req) return;  // not a login: ignored
  auto key = OpenSessionKey(secret_, req->account, req->key);
  // A reconnect carries the key that opened its session, however old; a
  // login needs a key that is young and has opened nothing yet.
  if (key && !req->reconnect) {
    const int64_t now = UnixNow();
    if (!KeyAgeAcceptable(key->issuedAt, now, options_.keyLifetimeSeconds)) {
      Log("session key for " + req->account + " is past its lifetime or from the future");
      key.reset();
    } else if (usedKeys_.Contains(key->nonce)) {
      Log("session key for " + req->account + " has already opened a session");
      key.reset();
    }
  }
  if (!key) {
    Log("bad session key for " + req->account);
    if (req->reconnect) {
      conn->Send(BuildReconnectReply(false), 0);
      conn->CloseAfterSending();
      return;
    }
    conn->Send(BuildLoginReply(kLoginBadKey, options_.timeouts, options_.turnSeconds, ""), 0);
    if (++*badKeys >= 3) conn->CloseAfterSending();
    return;
  }
  if (req->reconnect) {
    Reconnect(conn, *req, *key);
  } else {
    Login(conn, *req, *key);
  }
}

void GameServer::Login(const std::shared_ptr<Connection>& conn, const LoginRequest& req,
                       const SessionKeyFields& key) {
  if (online_.count(req.account) || loading_.count(req.account)) {
    // Still seated from another connection; a dropped player comes back
    // with a reconnect request instead.
    Log(req.account + " is already at a table");
    conn->Send(BuildLoginReply(kLoginStartFailed, options_.timeouts, options_.turnSeconds, ""), 0);
    return;
  }
  // The key is spent now: replayed while the store answers, it opens nothing.
  // Remembered for as long as its age would let it in again.
  usedKeys_.Add(key.nonce, key.issuedAt + options_.keyLifetimeSeconds + 1, UnixNow());
  loading_.insert(req.account);
  // The store answers, or the wait runs out: whichever comes first decides.
  auto decided = std::make_shared<std::atomic<bool>>(false);
  auto timer = std::make_shared<asio::steady_timer>(io_, kLoginStoreWait);
  std::weak_ptr<Connection> weak = conn;
  std::weak_ptr<bool> alive = alive_;
  const std::string name = req.account;
  const std::string nonce = key.nonce;
  timer->async_wait([this, alive, weak, decided, name](asio::error_code ec) {
    if (ec || alive.expired() || decided->exchange(true)) return;
    loading_.erase(name);
    Warn("login of " + name + " refused: the player store did not answer within " +
         std::to_string(kLoginStoreWait.count()) + " s");
    if (auto c = weak.lock()) c->Send(BuildLoginReply(kLoginStartFailed, options_.timeouts, options_.turnSeconds, ""), 0);
  });
  const Account fresh = NewAccount(req.account, options_.startGold);
  store_.Submit(
      [this, alive, weak, decided, timer, fresh, nonce](PlayerStore& s) mutable {
        Account loaded;
        const StoreResult r = s.Load(fresh, &loaded);
        if (r == StoreResult::Unreachable) return false;
        std::optional<Account> found;
        if (r == StoreResult::Applied) found = std::move(loaded);
        StoreResult lease = StoreResult::Refused;
        if (found) {
          const int64_t now = UnixNow();
          lease = s.TakeLease(fresh.name, now, now + kLeaseSeconds);
          if (lease == StoreResult::Unreachable) return false;
        }
        // Posted once (the job ends here): the timer goes back to the
        // serving thread, its own, to be destroyed there.
        store_.Post([this, alive, weak, decided, timer = std::move(timer), found, nonce,
                     leased = lease == StoreResult::Applied,
                     name = fresh.name] {
          if (alive.expired()) return;
          const bool late = decided->exchange(true);  // the wait ran out first
          auto c = weak.lock();
          if (!late) {
            timer->cancel();
            loading_.erase(name);
          }
          AnswerLogin(late ? nullptr : c, found, leased, name, nonce);
        });
        return true;
      },
      decided);
}

void GameServer::AnswerLogin(const std::shared_ptr<Connection>& c, const std::optional<Account>& found,
                              bool leased, const std::string& name, const std::string& nonce) {
  if (!c || !c->open()) {
    // Nothing was changed but the lease: give it back, unless a
    // newer login of the account has it by now.
    if (leased && !online_.count(name) && !loading_.count(name)) DropLease(name);
    return;
  }
  if (!found) {
    Warn("login of " + name + " refused: the player store could not load or create the account");
    c->Send(BuildLoginReply(kLoginStartFailed, options_.timeouts, options_.turnSeconds, ""), 0);
    return;
  }
  if (!leased) {
    Log(name + " is seated on another server");
    c->Send(BuildLoginReply(kLoginStartFailed, options_.timeouts, options_.turnSeconds, ""), 0);
    return;
  }
  auto player = std::make_shared<Player>();
  player->account = *found;
  player->stored = *found;
  player->keyNonce = nonce;
  FinishLogin(c, player);
}

void GameServer::FinishLogin(const std::shared_ptr<Connection>& conn, const std::shared_ptr<Player>& player) {
  Account& a = player->account;
  ++a.logins;
  // The allowance: nobody sits down unable to pay a game.
  if (a.gold < options_.minGold) a.gold = options_.minGold;
  Settle("login", 0, {{player.get(), 0}});
  player->token = static_cast<uint16_t>(rng_.Between(1, 0xFFFF));
  online_[a.name] = player;
  Attach(player, conn);
  player->conn->Send(BuildLoginReply(kLoginAccepted, options_.timeouts, options_.turnSeconds, options_.adUrl),
                     player->token);
  Log(a.name + " logged in");
  Table& table = TableWithFreeSeat();
  table.Seat(player);
  store_.Submit([name = a.name, id = table.id()](PlayerStore& s) {
    s.LeaseTable(name, id);
    return true;
  });
}

void GameServer::Settle(const std::string& kind, uint32_t hand, const std::vector<std::pair<Player*, int>>& changed,
                        const std::string& id) {
  Settlement s;
  s.kind = kind;
  s.hand = hand;
  s.at = UnixNow();
  for (auto [player, item] : changed) {
    if (player->bot) continue;
    AccountChange c = ChangeBetween(player->stored, player->account, item);
    player->stored = player->account;
    if (!c.empty()) s.changes.push_back(std::move(c));
  }
  if (s.changes.empty()) return;
  FlushJournal();  // the journal of what led to it goes first
  s.id = id.empty() ? NextSettlementId() : id;
  store_.Settle(std::move(s));
}

std::string GameServer::NextSettlementId() { return runId_ + "-" + std::to_string(++settlements_); }

void GameServer::AnswerShop(const std::shared_ptr<Player>& player, const Frame& request) {
  std::weak_ptr<Player> weak = player;
  std::weak_ptr<bool> alive = alive_;
  auto deliver = [weak, alive](const ShopAnswer& answer) {
    auto p = weak.lock();
    if (alive.expired() || !p) return;
    // The store has taken the gold already.
    p->account.gold -= answer.spent;
    p->stored.gold -= answer.spent;
    if (p->table) p->table->OnShopAnswer(*p, answer);
  };
  // Run once: when its transaction is lost with the connection, the answer
  // is "unavailable", and the purchase is not made later behind the
  // player's back.
  auto lost = [deliver, request, account = player->account] {
    if (auto answer = ShopUnavailable(account, request)) deliver(*answer);
  };
  store_.Submit(
      [this, deliver, request, account = player->account, id = NextSettlementId()](PlayerStore& s) mutable {
        std::optional<ShopAnswer> answer = AnswerShopRequest(s, account, request, id);
        if (answer) store_.Post([deliver, answer = std::move(*answer)] { deliver(answer); });
        return true;
      },
      nullptr, lost);
}

void GameServer::Reconnect(const std::shared_ptr<Connection>& conn, const LoginRequest& req,
                           const SessionKeyFields& key) {
  auto it = online_.find(req.account);
  Player* p = it == online_.end() ? nullptr : it->second.get();
  auto refuse = [&](const std::string& why) {
    Log("reconnect refused for " + req.account + ": " + why);
    conn->Send(BuildReconnectReply(false), 0);
    conn->CloseAfterSending();
  };
  if (!p || !p->table || !p->table->handRunning() || !p->gone || !p->mayReconnect) {
    refuse("no dropped seat to return to");
    return;
  }
  if (key.nonce != p->keyNonce) {
    refuse("not the key that opened the session");
    return;
  }
  if (req.token != p->token || req.handNumber != p->table->handNumber()) {
    if (++p->wrongReconnects >= kMaxWrongReconnects) {
      p->table->GiveUpReturn(*p);  // journaled: a restart does not reopen the way back
      Warn(req.account + ": " + std::to_string(p->wrongReconnects) +
           " reconnect requests with a wrong token or hand; the seat plays on by itself to the end of the hand");
    }
    refuse("wrong token or hand number");
    return;
  }
  std::shared_ptr<Player> player = it->second;
  Attach(player, conn);
  player->conn->Send(BuildReconnectReply(true), player->token);
  Log(req.account + " reconnected");
  player->table->OnReconnect(*player);
}

void GameServer::Attach(const std::shared_ptr<Player>& player, const std::shared_ptr<Connection>& conn) {
  conn->MarkLoggedIn();
  player->conn = conn;
  std::weak_ptr<Player> weak = player;
  Connection* raw = conn.get();
  conn->SetHandlers(
      [this, weak](const Frame& f) {
        ++framesIn_;
        auto p = weak.lock();
        if (p && p->table) p->table->OnFrame(*p, f);
      },
      [weak, raw] {
        auto p = weak.lock();
        // Only the connection the player currently uses speaks for them.
        if (p && p->conn.get() == raw && p->table) p->table->OnDisconnect(*p);
      });
}

Table& GameServer::TableWithFreeSeat() {
  for (auto& t : tables_) {
    if (t->HasFreeSeat() && !t->handRunning()) return *t;
  }
  tables_.push_back(std::make_unique<Table>(*this, static_cast<int>(tables_.size())));
  return *tables_.back();
}

uint32_t GameServer::NextHandNumber(uint32_t previous) {
  // Drawn afresh for every hand: a running count would tell a player how
  // many hands the server has dealt, and a number taken from the deal's own
  // generator would tell more.
  for (;;) {
    const auto n = static_cast<uint32_t>(rng_.Between(1000, 999999));
    if (n != previous) return n;
  }
}

std::shared_ptr<Player> GameServer::NewBot() {
  auto bot = std::make_shared<Player>();
  bot->bot = true;
  bot->account = BotAccount(botCounter_++, options_.startGold);
  return bot;
}

void GameServer::Release(Player& player, const std::string& settlementId) {
  Settle("leave", 0, {{&player, 0}}, settlementId);
  DropLease(player.account.name);
  if (player.conn) {
    player.conn->SetHandlers(nullptr, nullptr);
    player.conn->CloseAfterSending();
    player.conn.reset();
  }
  Log(player.account.name + " released");
  online_.erase(player.account.name);  // may destroy the player: last
}

void GameServer::AdminCommand(const std::string& line, const AdminDoor::Reply& reply) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  if (command == "list") {
    std::ostringstream out;
    out << "tables " << tables_.size() << " online " << online_.size() << " connections " << *connections_;
    reply(out.str());
    return;
  }
  if (command == "end") {
    std::string account;
    in >> account;
    std::string text;
    std::getline(in >> std::ws, text);
    auto it = online_.find(account);
    if (it == online_.end() || !it->second->table) {
      reply("error: " + account + " is not at a table");
      return;
    }
    std::shared_ptr<Player> p = it->second;
    p->table->EndSession(*p, text);
    reply("ok");
    return;
  }
  if (command == "nick") {
    // Stored through the store's thread; a player already seated shows it
    // from their next login.
    std::string account, nickname;
    in >> account;
    std::getline(in >> std::ws, nickname);
    std::weak_ptr<bool> alive = alive_;
    // Answered by the store or, when it is away, after the login's wait.
    auto decided = std::make_shared<std::atomic<bool>>(false);
    auto timer = std::make_shared<asio::steady_timer>(io_, kLoginStoreWait);
    timer->async_wait([alive, reply, decided](asio::error_code ec) {
      if (ec || alive.expired() || decided->exchange(true)) return;
      reply("error: the player store did not answer");
    });
    store_.Submit(
        [this, alive, reply, decided, timer, account, nickname, startGold = options_.startGold](PlayerStore& s) mutable {
          std::string error;
          const bool ok = StoreNickname(s, account, nickname, startGold, &error);
          // The timer goes back to the serving thread, its own, to be destroyed there.
          store_.Post([alive, reply, decided, timer = std::move(timer), ok, error] {
            if (alive.expired() || decided->exchange(true)) return;
            timer->cancel();
            reply(ok ? "ok" : "error: " + error);
          });
          return true;
        },
        decided);
    return;
  }
  reply("error: unknown command");
}

}  // namespace vorlan::server
