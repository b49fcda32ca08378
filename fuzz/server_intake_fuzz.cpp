// The server's intake: byte streams from up to six connections into one
// table, through the same connection, login and table code the listener's
// sockets use, over socket pairs instead of the network. After every input
// record the table must still hold together: no card held twice or gained,
// every seat holding as many cards as the play reports left it, and gold
// unchanged unless a hand was settled or the seating changed.
//
// Input: byte 0 picks how many connections log in (1..6), all at once, so
// they sit at one table; bots take the other seats. A connection that leaves
// and a seat that frees up can spread players over more tables; every table
// is checked. Then records, each led by one byte: the low two bits say
// what, the rest which connection.
//   0  raw bytes: the next byte + 1 bytes as they come
//   1  a frame: the next byte % 48 bytes from the input, then zeros
//   2  a move made from the seat's real hand: ready, a pass, or the cards
//      the next byte's bits pick (what a client would send)
//   3  by the argument byte % 4: 0 and 3 the connection closes; 1 a new
//      connection asks to reconnect to the client's seat, and 2 a new
//      connection logs the client's account in, each with what the next
//      byte picks: the key (the session's own, a fresh one, an expired one,
//      another account's, garbage), the token and the hand number, right or
//      wrong. A request the server must refuse (a key that is not the
//      session's, a used or expired one for a login, a wrong token) and is
//      granted breaks the run, as does an account seated twice.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/asio_config.h"
#include "keys/session_key.h"
#include "server/game_server.h"
#include "server/player_store.h"
#include "server/store_worker.h"
#include "protocol/messages.h"
#include "server/prop_shop.h"
#include "server/table.h"
#include "transport/login_frame.h"

namespace vorlan::server {
namespace {

constexpr const char* kSecret = "fuzz-secret";

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "server intake invariant broken: %s\n", what.c_str());
  std::abort();
}

// The key a login or reconnect carries.
enum class KeyKind { Session, Fresh, Expired, OtherAccount, Garbage };

struct Client {
  int fd = -1;
  std::string sessionKey;  // the key of the client's last accepted login
  std::string loginKey;    // the key of the login in flight
  uint16_t token = 0;      // as the server's frames carry it
  bool mustRefuse = false;  // the request in flight must not be granted
  bool attached = false;    // this connection speaks for the seat (its login or reconnect was granted)
  std::vector<uint8_t> pending;  // bytes of a frame not yet complete
  // Cards left per seat as this client's deal and play reports tell it.
  std::array<int, kSeats> counts{};
  uint32_t countsFor = 0;  // the hand they belong to; 0: none seen whole
  int table = -1;          // where they were dealt that hand
};

// What one table looked like at the last check.
struct TableWatch {
  std::set<std::string> seated;
  int64_t gold = 0;
  std::pair<uint32_t, bool> stage{UINT32_MAX, false};  // last hand number, whether in play
  uint32_t hand = 0;                                  // the hand `dealt` belongs to
  std::array<Cards, kSeats> dealt;
};

class Intake {
 public:
  explicit Intake(int humans) {
    ServerOptions o;
    o.bots = true;
    o.adminListen = "off";
    o.botDelayMs = 0;
    o.seed = 7;
    o.readySeconds = 3600;
    o.turnSeconds = 255;
    o.maxInvalidFrames = 20;
    o.maxFramesPerSecond = 50;
    std::string error;
    auto store = PlayerStore::Open(":memory:", &error);
    if (!store) Broken("cannot open an in-memory store: " + error);
    // Inline: the store's work runs on this thread at once, so a run
    // replays exactly and the checks may read the store between steps.
    store_ = store.get();
    worker_ = std::make_unique<StoreWorker>(io_, std::move(store), [](const std::string&) {},
                                            StoreWorker::Mode::Inline);
    server_ = std::make_unique<GameServer>(io_, o, kSecret, *worker_);
    for (int i = 0; i < humans; ++i) {
      Client c;
      c.fd = AdoptClient();
      c.loginKey = MintSessionKey(kSecret, AccountOf(i));
      clients_.push_back(c);
      auto login = BuildLoginFrame(AccountOf(i), c.loginKey);
      Write(i, login->data(), login->size());
    }
    // All log in at once, so that they sit down together before the bots do.
    Settle();
  }

  ~Intake() {
    for (auto& c : clients_) {
      if (c.fd >= 0) ::close(c.fd);
    }
    server_->Stop();
    io_.poll();
  }

  int clients() const { return static_cast<int>(clients_.size()); }

  void Write(int i, const uint8_t* data, std::size_t n) {
    if (clients_[i].fd < 0) return;
    // What does not fit the socket's buffer is lost, as from a peer that gave up.
    [[maybe_unused]] ssize_t k = ::send(clients_[i].fd, data, n, MSG_NOSIGNAL);
  }

  void CloseClient(int i) {
    if (clients_[i].fd >= 0) ::close(clients_[i].fd);
    clients_[i].fd = -1;
    clients_[i].attached = false;
  }

  // A new connection for client `i` (the old one closed) that logs in or
  // asks to reconnect; `pick` chooses the key, token and hand number.
  void Rejoin(int i, bool reconnect, uint8_t pick) {
    CloseClient(i);
    Settle();  // the server hears of the close first, as it would
    Client& c = clients_[i];
    c.fd = AdoptClient();
    c.pending.clear();
    const auto kind = static_cast<KeyKind>(pick % 5);
    const bool rightToken = (pick & 0x08) == 0, rightHand = (pick & 0x10) == 0;
    const int64_t now = UnixNow();
    std::string key;
    switch (kind) {
      case KeyKind::Session: key = c.sessionKey.empty() ? "none" : c.sessionKey; break;
      case KeyKind::Fresh: key = MintSessionKey(kSecret, AccountOf(i)); break;
      case KeyKind::Expired: key = MintSessionKey(kSecret, AccountOf(i), now - 100000); break;
      case KeyKind::OtherAccount: key = MintSessionKey(kSecret, AccountOf(i + 1)); break;
      case KeyKind::Garbage: key = "v1." + std::to_string(now) + ".00.00"; break;
    }
    auto frame = BuildLoginFrame(AccountOf(i), key);
    if (!frame) Broken("a login frame could not be built");
    if (reconnect) {
      MakeReconnectRequest(*frame, static_cast<uint16_t>(c.token ^ (rightToken ? 0 : 0x1234)),
                           c.countsFor + (rightHand ? 0 : 1));
      // Only the session's own key, with its token and hand, may come back.
      c.mustRefuse = !(kind == KeyKind::Session && !c.sessionKey.empty() && rightToken && rightHand);
    } else {
      // A key opens one session, while young, for its own account: the
      // session's key has done so already.
      c.mustRefuse = kind != KeyKind::Fresh;
      c.loginKey = key;
    }
    Write(i, frame->data(), frame->size());
  }

  // The frame a client at `i` would send for a move from its real hand.
  void Move(int i, uint8_t pick) {
    const auto [t, seat] = Place(i);
    if (!t) return;
    const auto seatBit = static_cast<uint8_t>(1u << seat);
    Frame f = ReadyFrame(seatBit);
    if (const Hand* h = t->hand()) {
      const Cards& held = h->cards(seat);
      Cards chosen;
      for (std::size_t k = 0; k < held.size() && k < 8; ++k) {
        if (pick & (1u << k)) chosen.push_back(held[k]);
      }
      PlayMsg m;
      m.seatBit = seatBit;
      m.kind = chosen.empty() ? play::kPass : play::kPlay;
      m.count = m.groupSize = static_cast<uint8_t>(chosen.size());
      for (std::size_t k = 0; k < chosen.size(); ++k) {
        m.tags[k] = TagOf(chosen[k]);
        m.cards[k] = chosen[k];
      }
      f = EncodePlay(m);
    }
    Write(i, f.data(), f.size());
  }

  // Runs the server until it has nothing left to do now, reading what it
  // sent; play reports seen by any live client keep the seats' counts.
  void Settle() {
    for (int round = 0; round < 64; ++round) {
      std::size_t ran = io_.poll();
      io_.restart();
      bool read = false;
      for (std::size_t i = 0; i < clients_.size(); ++i) read = Drain(i) || read;
      if (!ran && !read) break;
    }
  }

  void Check() {
    std::set<std::string> seated;
    for (std::size_t i = 0; const Table* t = server_->table(i); ++i) {
      if (watches_.size() <= i) watches_.resize(i + 1);
      CheckTable(static_cast<int>(i), *t, watches_[i]);
      for (int s = 0; s < kSeats; ++s) {
        const Player* p = t->seated(s);
        if (p && !p->bot && !seated.insert(p->account.name).second) Broken(p->account.name + " seated twice");
      }
    }
  }

 private:
  // A new connection handed to the server as if it had been accepted; the
  // client's end, non-blocking.
  int AdoptClient() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) Broken("socketpair");
    asio::ip::tcp::socket s(io_);
    asio::error_code ec;
    s.assign(asio::ip::tcp::v4(), fds[0], ec);
    if (ec) Broken("assign");
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    server_->Adopt(std::move(s));
    return fds[1];
  }

  void CheckTable(int index, const Table& t, TableWatch& w) {
    std::set<std::string> seatedNow;
    // A player may turn gold into store items at any time: what is kept is
    // the gold plus the price of the items held.
    int64_t gold = 0;
    for (int s = 0; s < kSeats; ++s) {
      if (const Player* p = t.seated(s)) {
        seatedNow.insert(p->account.name);
        if (p->account.gold < 0) Broken("negative gold at seat " + std::to_string(s));
        gold += p->account.gold + ItemsWorth(p->account);
      }
    }
    const Hand* h = t.hand();
    const std::pair<uint32_t, bool> stage{t.handNumber(), h != nullptr};
    // Settlement happens when a hand ends; seating changes move gold in and out.
    if (seatedNow == w.seated && stage == w.stage && gold != w.gold) {
      Broken("gold went from " + std::to_string(w.gold) + " to " + std::to_string(gold) + " with no settlement");
    }
    w.seated = seatedNow;
    w.gold = gold;
    w.stage = stage;
    if (!h) {
      w.hand = 0;
      return;
    }
    if (t.handNumber() != w.hand) {
      w.hand = t.handNumber();
      // Bots may have played already when we first look: from here on a
      // seat's cards only ever leave it.
      for (int s = 0; s < kSeats; ++s) {
        w.dealt[s] = h->cards(s);
        if (w.dealt[s].size() > static_cast<std::size_t>(kHandSize)) Broken("a hand of more than nine cards");
      }
    }
    std::set<CardWord> held;
    for (int s = 0; s < kSeats; ++s) {
      for (CardWord c : h->cards(s)) {
        if (!held.insert(c).second) Broken("a card held twice");
        if (std::find(w.dealt[s].begin(), w.dealt[s].end(), c) == w.dealt[s].end()) {
          Broken("seat " + std::to_string(s) + " holds a card it was not dealt");
        }
      }
      for (const Client& c : clients_) {
        if (c.fd >= 0 && c.attached && c.table == index && c.countsFor == w.hand &&
            c.counts[s] != static_cast<int>(h->cards(s).size())) {
          Broken("seat " + std::to_string(s) + " holds " + std::to_string(h->cards(s).size()) +
                 " cards but the reports leave it " + std::to_string(c.counts[s]));
        }
      }
    }
  }

  // The store's price of the items `account` holds, read through the
  // store's own listing.
  int64_t ItemsWorth(const Account& account) {
    Account copy = account;
    const Frame list = EncodeStoreRequest({prop_store::kList, 0});
    const std::optional<ShopAnswer> answer = AnswerShopRequest(*store_, copy, list, "fuzz-listing");
    if (!answer) Broken("the store does not list");
    int64_t worth = 0;
    for (const StoreEntryMsg& e : DecodeStoreReply(answer->reply).entries) worth += int64_t{e.owned} * e.price;
    return worth;
  }

  static std::string AccountOf(int client) { return "p" + std::to_string(client); }

  static int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // The table and seat of a client's account; null when not seated.
  std::pair<const Table*, int> Place(int client, int* index = nullptr) const {
    const std::string account = AccountOf(client);
    for (std::size_t i = 0; const Table* t = server_->table(i); ++i) {
      for (int s = 0; s < kSeats; ++s) {
        if (const Player* p = t->seated(s); p && p->account.name == account) {
          if (index) *index = static_cast<int>(i);
          return {t, s};
        }
      }
    }
    return {nullptr, -1};
  }

  bool Drain(std::size_t i) {
    Client& c = clients_[i];
    if (c.fd < 0) return false;
    bool any = false;
    uint8_t buf[8192];
    ssize_t n;
    while ((n = ::recv(c.fd, buf, sizeof buf, 0)) > 0) {
      any = true;
      c.pending.insert(c.pending.end(), buf, buf + n);
    }
    const bool ended = n == 0;
    while (c.pending.size() >= kFrameSize) {
      Frame f;
      std::copy_n(c.pending.begin(), kFrameSize, f.begin());
      c.pending.erase(c.pending.begin(), c.pending.begin() + kFrameSize);
      Observe(static_cast<int>(i), f);
    }
    if (ended) CloseClient(static_cast<int>(i));  // the server closed it
    return any;
  }

  // Keeps a client's view of the seats' counts, as the table client does.
  void Observe(int client, const Frame& f) {
    Client& c = clients_[client];
    if (const uint16_t token = ReadBE16(f, kTokenOffset)) c.token = token;
    const bool granted = (IsType(f, MsgType::Login) || IsType(f, MsgType::ReconnectReply)) && f[kSubCodeByte] == 1;
    if (granted && c.mustRefuse) Broken(AccountOf(client) + " was let in with a key, token or hand it must not use");
    if (IsType(f, MsgType::Login) && granted) c.sessionKey = c.loginKey;
    if (granted) c.attached = true;
    if (IsType(f, MsgType::Login) || IsType(f, MsgType::ReconnectReply)) c.mustRefuse = false;
    int index = -1;
    const Table* t = Place(client, &index).first;
    if (IsType(f, MsgType::Deal) && t && t->hand()) {
      c.table = index;
      c.countsFor = t->handNumber();
      c.counts.fill(kHandSize);
    } else if (IsType(f, MsgType::PlayReport)) {
      const PlayReportMsg report = DecodePlayReport(f);
      for (int s = 0; s < kSeats; ++s) {
        if (report.actorBit == (1u << s)) c.counts[s] -= report.count;
      }
    }
  }

  asio::io_context io_{1};
  PlayerStore* store_ = nullptr;  // owned by worker_
  std::unique_ptr<StoreWorker> worker_;
  std::unique_ptr<GameServer> server_;
  std::vector<Client> clients_;
  std::vector<TableWatch> watches_;
};

}  // namespace
}  // namespace vorlan::server

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  vorlan::server::Intake intake(1 + data[0] % 6);
  intake.Settle();
  intake.Check();
  std::size_t at = 1;
  while (at < size) {
    const uint8_t op = data[at++];
    const int client = (op >> 2) % intake.clients();
    // The byte after the record's lead, read before the lengths are bounded.
    const std::size_t arg = at < size ? data[at++] : 0;
    switch (op & 3) {
      case 0: {
        const std::size_t n = std::min<std::size_t>(arg + 1, size - at);
        intake.Write(client, data + at, n);
        at += n;
        break;
      }
      case 1: {
        const std::size_t n = std::min<std::size_t>(arg % 48, size - at);
        vorlan::Frame f{};
        std::copy_n(data + at, n, f.begin());
        at += n;
        intake.Write(client, f.data(), f.size());
        break;
      }
      case 2:
        intake.Move(client, static_cast<uint8_t>(arg));
        break;
      case 3:
        if (arg % 4 == 1 || arg % 4 == 2) {
          intake.Rejoin(client, arg % 4 == 1, at < size ? data[at++] : 0);
        } else {
          intake.CloseClient(client);
        }
        break;
    }
    intake.Settle();
    intake.Check();
  }
  return 0;
}
