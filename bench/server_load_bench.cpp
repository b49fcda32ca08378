// Load test of vorlan-server on loopback: N tables of six protocol clients
// that act the moment it is their turn, against two minimal Asio servers
// measured in the same run with as many connections: an echo of 272-byte
// frames, and a fan-out that writes every frame it reads to the six
// connections of its group, as a play is reported to a table, each of the
// six sending in turn. Prints hands/s, frames/s, p99 frame latency and the
// ratios to both.
//
//   bench_server_load [--tables N] [--seconds S]
//   bench_server_load --paced [--tables N] [--seconds S] [--flooder]
//   bench_server_load --record FILE [--hands N]
//   ... [--postgres URI | --postgres private [--fsync]] [--without-journal | --no-journal]
//   ... [--churn R]
//   bench_server_load --settlements --postgres URI|private [--fsync] [--seconds S]
//
// With --paced, every table makes one play per second, as people do, and
// the figures are the percentiles of play-to-report at that pace; the echo
// is paced the same (one frame a second per six connections), so its round
// trip is the floor this machine puts under any answer at that pace; the
// fan-out too (one frame a second per group, written to all six), the floor
// under a report that goes to a whole table.
// With --flooder as well, the paced run is made twice, the second time with
// a stranger flooding the server (see Flooder), and both are printed.
//
// With --postgres, the game is measured a second time in the same run with
// its player store in that PostgreSQL database instead of a SQLite file,
// and both are printed.
//
// With --without-journal, each game measured (SQLite, and PostgreSQL when
// given) is measured again with the hand journal off, and the ratios of p99
// with/without the journal are printed. With --no-journal, the game is
// measured with its journal off only, as `vorlan-server --no-journal` runs.
// --postgres private starts a PostgreSQL cluster of its own as the store's
// tests do (a Unix socket in a temporary folder, removed at the end), with
// fsync off as theirs, or on with --fsync. Each run prints how many logins
// the store took and how fast, and how busy the store was.
//
// With --churn R, R new players a second arrive while the game is measured:
// each logs in (a new account in the store) and leaves once answered, so
// the store is busy as it is when people come and go; their logins are
// counted and timed.
//
// With --settlements, no game: settlements per second that one PostgreSQL
// takes from one store, then from two at once (two servers' workers, each
// on its own connection), with a commit per settlement and group commit.
//
// With --record, one table plays N hands (3 by default) and every frame seat
// 0 received is written to FILE, 272 bytes each: the recording the per-frame
// benchmark replays.
//
// The server (or the echo) runs on one thread and the clients on another,
// all on 127.0.0.1. Counts and run time are bounded by the arguments.
#include "server/asio_config.h"

#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "keys/session_key.h"
#include "server/game_rules.h"
#include "server/game_server.h"
#include "server/profile.h"
#include "server/wire.h"
#include "fan_out_server.h"
#include "support/postgres_cluster.h"

using namespace vorlan;
using namespace vorlan::server;
using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

namespace {

constexpr const char* kBenchSecret = "bench-secret";

struct Stats {
  // Recording: the frames client 0 received, until it has seen this many
  // hands end (0: not recording).
  int recordHands = 0;
  std::vector<Frame> recorded;
  bool recordingDone = false;
  uint64_t framesSent = 0;
  uint64_t framesReceived = 0;
  uint64_t hands = 0;
  std::vector<double> latencyUs;
  bool measuring = false;
  // Paced: a client waits this long after its turn comes before it plays.
  std::chrono::milliseconds actDelay{0};
  // The store's jobs made so far, and queued now (the game only).
  std::function<std::size_t()> storeJobs, storeQueued;
  // New players logging in (and leaving) per second while measured.
  double churnRate = 0;
};

enum class Load { Echo, FanOut, Game };

// One connection of the load: keeps a frame in flight and counts.
class LoadClient : public std::enable_shared_from_this<LoadClient> {
 public:
  LoadClient(asio::io_context& io, Stats& stats, Load load, int index)
      : socket_(io), stats_(stats), load_(load), index_(index) {}

  void Start(const tcp::endpoint& ep, std::atomic<int>& connected) {
    socket_.async_connect(ep, [self = shared_from_this(), &connected](asio::error_code ec) {
      if (ec) {
        std::fprintf(stderr, "connect failed: %s\n", ec.message().c_str());
        return;
      }
      self->socket_.set_option(tcp::no_delay(true));
      ++connected;
      self->Read();
      if (self->load_ == Load::FanOut) {
        Frame join = MakeFrame(MsgType::KeepAlive);
        bench::WriteU32(join, bench::kFanOutGroupAt, static_cast<uint32_t>(self->index_ / kSeats));
        self->Send(join);
      } else if (self->load_ == Load::Game) {
        const std::string name = "load" + std::to_string(self->index_);
        LoginMsg login;
        login.account = name;
        login.key = MintSessionKey(kBenchSecret, name);
        self->Send(*EncodeLogin(login));  // names and keys are ASCII
      } else {
        self->EchoWhenDue(/*first=*/true);
      }
    });
  }

  bool loggedIn() const { return loggedIn_; }
  bool answered() const { return answered_; }

 private:
  void Read() {
    asio::async_read(socket_, asio::buffer(in_), [self = shared_from_this()](asio::error_code ec, std::size_t) {
      if (ec) return;
      if (self->stats_.measuring) ++self->stats_.framesReceived;
      if (self->index_ == 0) self->Record();
      if (self->load_ == Load::Game) {
        self->OnGameFrame();
      } else if (self->load_ == Load::FanOut) {
        self->OnFanOutFrame();
      } else {
        self->Sample();
        self->EchoWhenDue(/*first=*/false);
      }
      self->Read();
    });
  }

  void Send(const Frame& f) {
    out_.push_back(f);
    if (out_.size() == 1) WriteNext();
  }
  void WriteNext() {
    asio::async_write(socket_, asio::buffer(out_.front()), [self = shared_from_this()](asio::error_code ec, std::size_t) {
      if (ec) return;
      if (self->stats_.measuring) ++self->stats_.framesSent;
      self->out_.erase(self->out_.begin());
      if (!self->out_.empty()) self->WriteNext();
    });
  }

  // At a human pace the echo gets what the game gets: one frame a second
  // from each group of six connections, at random times.
  void EchoWhenDue(bool first) {
    if (stats_.actDelay.count() == 0) {
      SendEcho();
      return;
    }
    const int mean = static_cast<int>(stats_.actDelay.count()) * kSeats;
    std::uniform_int_distribution<int> spread(first ? 0 : mean / 2, first ? mean : mean * 3 / 2);
    if (!timer_) timer_ = std::make_unique<asio::steady_timer>(socket_.get_executor());
    timer_->expires_after(std::chrono::milliseconds(spread(rng_)));
    timer_->async_wait([self = shared_from_this()](asio::error_code ec) {
      if (!ec) self->SendEcho();
    });
  }

  void SendEcho() {
    Frame f = MakeFrame(MsgType::KeepAlive);
    sentAt_ = Clock::now();
    Send(f);
  }
  void Sample() {
    if (stats_.measuring && sentAt_ != Clock::time_point{}) {
      stats_.latencyUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sentAt_).count());
    }
    sentAt_ = {};
  }

  // Frame n of a group's sequence came: the member whose turn is n sends
  // frame n + 1 (the server's start frame is frame 0); its own frame back
  // is its round trip.
  void OnFanOutFrame() {
    const uint32_t n = bench::ReadU32(in_, bench::kFanOutSeqAt);
    if (n == fanOutSent_ && sentAt_ != Clock::time_point{}) Sample();
    if (static_cast<int>(n % kSeats) != index_ % kSeats) return;
    fanOutSent_ = n + 1;
    if (stats_.actDelay.count() == 0) return SendFanOut();
    // Paced as the game's players are (see ActWhenDue).
    if (!timer_) timer_ = std::make_unique<asio::steady_timer>(socket_.get_executor());
    std::uniform_int_distribution<int> spread(stats_.actDelay.count() / 2, stats_.actDelay.count() * 3 / 2);
    timer_->expires_after(std::chrono::milliseconds(spread(rng_)));
    timer_->async_wait([self = shared_from_this()](asio::error_code ec) {
      if (!ec) self->SendFanOut();
    });
  }
  void SendFanOut() {
    Frame f = MakeFrame(MsgType::KeepAlive);
    bench::WriteU32(f, bench::kFanOutSeqAt, fanOutSent_);
    sentAt_ = Clock::now();
    Send(f);
  }

  void Record() {
    if (stats_.recordHands == 0 || stats_.recordingDone) return;
    stats_.recorded.push_back(in_);
    if (IsType(in_, MsgType::HandResult) && results_ + 1 == kSeats &&
        ++handsRecorded_ == stats_.recordHands) {
      stats_.recordingDone = true;
    }
  }

  void SendReady() { Send(ReadyFrame(SeatBit(seat_ < 0 ? 0 : seat_))); }

  void OnGameFrame() {
    const Frame& f = in_;
    switch (TypeOf(f)) {
      case MsgType::Login:
        loggedIn_ = DecodeLoginReply(f).result == kLoginAccepted;
        answered_ = true;
        SendReady();
        break;
      case MsgType::UserInfo:
        if (seat_ < 0) seat_ = SeatOfBit(f[kSeatByte]);
        break;
      case MsgType::Deal: {
        const DealMsg deal = DecodeDeal(f);
        hand_.assign(deal.cards.begin(), deal.cards.end());
        results_ = 0;
        break;
      }
      case MsgType::PlayReport:
        OnPlayReport(DecodePlayReport(f));
        break;
      case MsgType::HandResult:
        if (++results_ == kSeats) SendReady();
        break;
      default:
        break;
    }
  }

  void OnPlayReport(const PlayReportMsg& report) {
    const int actor = SeatOfBit(report.actorBit);
    const int n = std::min<int>(report.count, kHandSize);
    if (actor == seat_ && sentAt_ != Clock::time_point{}) Sample();
    const Cards cards(report.cards.begin(), report.cards.begin() + n);
    if (OpensTrick(report.situation)) {
      last_ = PlayToBeat{};
    } else if (n > 0) {
      last_ = PlayToBeat{report.groupSize, PlayKey(cards), actor, {}};
    }
    if (actor == seat_) {
      for (const CardWord c : cards) {
        auto it = std::find_if(hand_.begin(), hand_.end(),
                               [&](CardWord h) { return Identity(h) == Identity(c); });
        if (it != hand_.end()) hand_.erase(it);
      }
    }
    const bool handOver = report.situation == Situation::kHandOver;
    if (handOver && seat_ == 0 && stats_.measuring) ++stats_.hands;
    if (!handOver && SeatOfBit(report.nextBit) == seat_) ActWhenDue();
  }

  void ActWhenDue() {
    if (stats_.actDelay.count() == 0) {
      Act();
      return;
    }
    if (!timer_) timer_ = std::make_unique<asio::steady_timer>(socket_.get_executor());
    // Half to one and a half times the pace, at random: tables that all
    // started together would otherwise play in lockstep, a thousand plays in
    // the same millisecond, which no room of people does.
    std::uniform_int_distribution<int> spread(stats_.actDelay.count() / 2, stats_.actDelay.count() * 3 / 2);
    timer_->expires_after(std::chrono::milliseconds(spread(rng_)));
    timer_->async_wait([self = shared_from_this()](asio::error_code ec) {
      if (!ec) self->Act();
    });
  }

  void Act() {
    Cards play = ChooseBotPlay(hand_, last_);
    PlayMsg m;
    m.seatBit = SeatBit(seat_);
    m.kind = play.empty() ? play::kPass : play::kPlay;
    m.count = static_cast<uint8_t>(play.size());
    m.groupSize = m.count;
    std::copy_n(play.begin(), std::min<std::size_t>(play.size(), kHandSize), m.cards.begin());
    sentAt_ = Clock::now();
    Send(EncodePlay(m));
  }

  tcp::socket socket_;
  Stats& stats_;
  Load load_;
  int index_;
  uint32_t fanOutSent_ = 0;
  Frame in_{};
  std::vector<Frame> out_;
  Clock::time_point sentAt_{};
  bool loggedIn_ = false;
  bool answered_ = false;  // the login had its reply, yes or no
  int seat_ = -1;
  Cards hand_;
  PlayToBeat last_;
  int results_ = 0;
  int handsRecorded_ = 0;
  std::unique_ptr<asio::steady_timer> timer_;
  std::mt19937 rng_{static_cast<unsigned>(index_) * 2654435761u + 1};
};

// The baseline: read a frame, write it back, on one io_context.
class EchoSession : public std::enable_shared_from_this<EchoSession> {
 public:
  explicit EchoSession(tcp::socket s) : socket_(std::move(s)) { socket_.set_option(tcp::no_delay(true)); }
  void Read() {
    asio::async_read(socket_, asio::buffer(frame_), [self = shared_from_this()](asio::error_code ec, std::size_t) {
      if (ec) return;
      asio::async_write(self->socket_, asio::buffer(self->frame_),
                        [self](asio::error_code ec2, std::size_t) {
                          if (!ec2) self->Read();
                        });
    });
  }

 private:
  tcp::socket socket_;
  Frame frame_{};
};

void AcceptEcho(tcp::acceptor& acceptor) {
  acceptor.async_accept([&acceptor](asio::error_code ec, tcp::socket s) {
    if (ec) return;
    std::make_shared<EchoSession>(std::move(s))->Read();
    AcceptEcho(acceptor);
  });
}

// Players coming and going while the tables play: `rate` times a second a
// new account connects, logs in (the store reads it, creates it, takes its
// lease, settles the login, notes its table) and leaves once answered (a
// leave settlement, the lease given back). Runs on the clients' io_context.
class Churn {
 public:
  Churn(asio::io_context& io, tcp::endpoint ep, double rate) : io_(io), ep_(ep), timer_(io), rate_(rate) {}
  void Start() {
    if (rate_ > 0) Next();
  }
  void Stop() { timer_.cancel(); }
  int accepted = 0, refused = 0;
  std::vector<double> latencyUs;  // connect to login reply

 private:
  void Next() {
    timer_.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate_)));
    timer_.async_wait([this](asio::error_code ec) {
      if (ec) return;
      Arrive("churn" + std::to_string(count_++));
      Next();
    });
  }
  void Arrive(const std::string& name) {
    struct Visit {
      explicit Visit(asio::io_context& io) : socket(io) {}
      tcp::socket socket;
      Frame login{}, reply{};
      Clock::time_point start = Clock::now();
    };
    auto v = std::make_shared<Visit>(io_);
    LoginMsg login;
    login.account = name;
    login.key = MintSessionKey(kBenchSecret, name);
    v->login = *EncodeLogin(login);
    v->socket.async_connect(ep_, [this, v](asio::error_code ec) {
      if (ec) return;
      asio::async_write(v->socket, asio::buffer(v->login), [](asio::error_code, std::size_t) {});
      asio::async_read(v->socket, asio::buffer(v->reply), [this, v](asio::error_code ec2, std::size_t) {
        if (ec2 || !IsType(v->reply, MsgType::Login)) return;
        latencyUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - v->start).count());
        ++(DecodeLoginReply(v->reply).result == kLoginAccepted ? accepted : refused);
        asio::error_code ignored;
        v->socket.close(ignored);
      });
    });
  }

  asio::io_context& io_;
  tcp::endpoint ep_;
  asio::steady_timer timer_;
  double rate_;
  int count_ = 0;
};

// A stranger on the line, on a thread of its own: it connects, never logs
// in and sends 272-byte frames at 5,000 a second, garbage types on one
// connection and keep-alives on the next; whenever the server closes it, it
// connects again at once.
class Flooder {
 public:
  explicit Flooder(uint16_t port) : thread_([this, port] { Run(port); }) {}
  ~Flooder() {
    stop_ = true;
    thread_.join();
  }
  uint64_t frames() const { return frames_; }
  uint64_t connections() const { return connections_; }

 private:
  void Run(uint16_t port) {
    std::mt19937 random(7);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    while (!stop_) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      timeval limit{0, 100'000};
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
      if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      const bool garbage = connections_++ % 2 == 0;
      bool open = true;
      while (open && !stop_) {
        // Fifty frames every ten milliseconds.
        for (int i = 0; i < 50 && open; ++i) {
          Frame f = MakeFrame(garbage ? static_cast<MsgType>(random() % 256) : MsgType::KeepAlive);
          if (garbage) {
            for (uint8_t& b : f) b = static_cast<uint8_t>(random());
          }
          open = send(fd, f.data(), f.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(f.size());
          if (open) ++frames_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      close(fd);
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> frames_{0}, connections_{0};
  std::thread thread_;
};

struct Result {
  double framesPerSecond = 0;
  double handsPerSecond = 0;
  double p50Us = 0, p99Us = 0, p999Us = 0;
  int connections = 0;
  // Logins: accepted and refused, and the time from the first connection
  // to the last reply.
  int loginsAccepted = 0, loginsRefused = 0;
  double loginSeconds = 0;
  // CPU time of the serving thread while measured, per frame carried.
  double serverCpuUsPerFrame = 0;
  // The store: jobs made while measured, per second; game settlements
  // written over the whole run.
  double storeJobsPerSecond = 0;
  long gameSettlements = 0;
  double storeDrainSeconds = 0;  // after the start-up logins, until the queue was empty
  // Logins of players arriving while measured: answered yes and no, and
  // percentiles of connect-to-reply.
  int churnAccepted = 0, churnRefused = 0;
  double churnP50Us = 0, churnP99Us = 0;
};

double ThreadCpuSeconds(std::thread& thread) {
  clockid_t id;
  timespec ts{};
  if (pthread_getcpuclockid(thread.native_handle(), &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Opens `count` clients against the endpoint, waits until all are up (and
// logged in for the game), then measures for `seconds`.
// `beforeWarmUp` runs once every client is up, before the warm-up;
// `serving` is the thread that answers.
Result RunLoad(uint16_t port, int count, Load load, double seconds, Stats& stats, std::thread& serving,
               const std::function<void()>& beforeWarmUp = {}) {
  asio::io_context io(1);
  std::atomic<int> connected{0};
  const bool game = load == Load::Game;
  std::vector<std::shared_ptr<LoadClient>> clients;
  const tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_shared<LoadClient>(io, stats, load, i));
    clients.back()->Start(ep, connected);
  }
  const auto opened = Clock::now();
  const auto deadline = opened + std::chrono::seconds(60);
  auto ready = [&] {
    if (connected < count) return false;
    return !game || std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->answered(); });
  };
  while (!ready() && Clock::now() < deadline) io.run_for(std::chrono::milliseconds(10));
  Result r;
  r.connections = connected;
  r.loginSeconds = std::chrono::duration<double>(Clock::now() - opened).count();
  for (const auto& c : clients) {
    if (c->loggedIn()) ++r.loginsAccepted;
    else if (c->answered()) ++r.loginsRefused;
  }
  if (stats.recordHands > 0) {
    while (!stats.recordingDone && Clock::now() < deadline) io.run_for(std::chrono::milliseconds(20));
    return r;
  }
  // The writes that follow the start-up logins (their settlements, their
  // tables) are made before measuring, so that what is measured is the
  // store's steady state; how long that took is printed.
  const auto drainStart = Clock::now();
  while (stats.storeQueued && stats.storeQueued() > 0 && Clock::now() < deadline + std::chrono::seconds(60))
    io.run_for(std::chrono::milliseconds(10));
  r.storeDrainSeconds = std::chrono::duration<double>(Clock::now() - drainStart).count();
  if (beforeWarmUp) beforeWarmUp();
  io.run_for(std::chrono::milliseconds(500));  // warm up
  stats.measuring = true;
  const auto start = Clock::now();
  const double cpuStart = ThreadCpuSeconds(serving);
  const std::size_t jobsStart = stats.storeJobs ? stats.storeJobs() : 0;
  Churn churn(io, ep, game ? stats.churnRate : 0);
  churn.Start();
  io.run_for(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double serverCpu = ThreadCpuSeconds(serving) - cpuStart;
  if (stats.storeJobs) r.storeJobsPerSecond = static_cast<double>(stats.storeJobs() - jobsStart) / elapsed;
  stats.measuring = false;
  churn.Stop();
  if (game && stats.churnRate > 0) io.run_for(std::chrono::seconds(6));  // the last arrivals' answers
  r.churnAccepted = churn.accepted;
  r.churnRefused = churn.refused;
  if (!churn.latencyUs.empty()) {
    std::sort(churn.latencyUs.begin(), churn.latencyUs.end());
    r.churnP50Us = churn.latencyUs[churn.latencyUs.size() / 2];
    r.churnP99Us = churn.latencyUs[std::min(churn.latencyUs.size() - 1, churn.latencyUs.size() * 99 / 100)];
  }
  const uint64_t frames = stats.framesSent + stats.framesReceived;
  r.framesPerSecond = frames / elapsed;
  if (frames > 0) r.serverCpuUsPerFrame = serverCpu * 1e6 / static_cast<double>(frames);
  r.handsPerSecond = stats.hands / elapsed;
  if (!stats.latencyUs.empty()) {
    auto& v = stats.latencyUs;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * q))]; };
    r.p50Us = at(0.50);
    r.p99Us = at(0.99);
    r.p999Us = at(0.999);
  }
  return r;
}

// A database in a private cluster started as the store's tests start
// theirs (a Unix socket in a temporary folder); its URI, or empty.
std::string PrivateDatabase(std::unique_ptr<vorlan::testing::PostgresCluster>& cluster, bool fsync) {
  std::string error;
  cluster = std::make_unique<vorlan::testing::PostgresCluster>(fsync);
  if (!cluster->Create(&error)) {
    std::fprintf(stderr, "cannot start a PostgreSQL cluster: %s\n", error.c_str());
    return {};
  }
  auto admin = OpenPostgres(cluster->Uri(), &error);
  if (!admin || admin->Run("CREATE DATABASE bench", {}) != SqlStatus::Ok) {
    std::fprintf(stderr, "cannot make the bench database: %s\n", admin ? admin->LastError().c_str() : error.c_str());
    return {};
  }
  std::fprintf(stderr, "private PostgreSQL cluster, fsync %s\n", fsync ? "on" : "off");
  return cluster->Uri("bench");
}

long GameSettlements(const std::string& where) {
  std::string error;
  auto db = IsPostgresUri(where) ? OpenPostgres(where, &error) : OpenSqlite(where, &error);
  SqlResult r;
  if (!db || db->Run("SELECT COUNT(*) FROM settlements WHERE kind = $1", {std::string("game")}, &r) != SqlStatus::Ok ||
      r.rows.empty()) {
    return -1;
  }
  return std::atol(r.rows[0][0].c_str());
}

void PrintStore(const char* store, const Result& r) {
  std::printf("logins (%s store): %d accepted, %d refused, of %d, answered in %.1f s (%.0f accepted/s)\n", store,
              r.loginsAccepted, r.loginsRefused, r.connections, r.loginSeconds,
              r.loginSeconds > 0 ? r.loginsAccepted / r.loginSeconds : 0.0);
  std::printf("store (%s): queue empty %.1f s after the logins; %.0f jobs/s while measured, %ld game settlements in "
              "the run\n",
              store, r.storeDrainSeconds, r.storeJobsPerSecond, r.gameSettlements);
  if (r.churnAccepted + r.churnRefused > 0) {
    std::printf("arrivals (%s store): %d logins accepted, %d refused; login p50 %.0f us, p99 %.0f us\n", store,
                r.churnAccepted, r.churnRefused, r.churnP50Us, r.churnP99Us);
  }
}

// Settlements per second that one database takes from `servers` stores
// writing at once. Each store is what a server has: a worker on a
// connection of its own, its own server id and its own accounts (leases
// keep two servers off one account); a feeder keeps its queue full with
// settlements shaped like a game's end (six accounts, gold moved between
// them). The stores share this process, as two servers on this machine
// would share its two cores.
double SettlementRate(const std::string& uri, int servers, std::size_t batchLimit, double seconds) {
  static int round = 0;
  ++round;
  constexpr int kAccounts = 600;
  asio::io_context io;  // settlements answer nobody: nothing is posted
  std::vector<std::unique_ptr<StoreWorker>> workers;
  for (int s = 0; s < servers; ++s) {
    std::string error;
    auto store = PlayerStore::Open(uri, &error);
    if (!store) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return -1;
    }
    const std::string prefix = "r" + std::to_string(round) + "s" + std::to_string(s);
    store->setServer("bench-" + prefix);
    workers.push_back(std::make_unique<StoreWorker>(
        io, std::move(store), [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }));
    for (int a = 0; a < kAccounts; ++a) {
      workers.back()->Submit([name = prefix + "a" + std::to_string(a)](PlayerStore& st) {
        return st.Create(NewAccount(name, 1'000'000'000)) || !st.lost();
      });
    }
  }
  for (auto& w : workers) w->Finish(std::chrono::seconds(60));
  for (auto& w : workers) w->setBatchLimit(batchLimit);
  std::atomic<bool> stop{false};
  std::vector<std::thread> feeders;
  for (int s = 0; s < servers; ++s) {
    feeders.emplace_back([&, s] {
      StoreWorker& w = *workers[s];
      const std::string prefix = "r" + std::to_string(round) + "s" + std::to_string(s);
      for (uint64_t seq = 0; !stop; ) {
        if (w.queued() >= 2 * StoreWorker::kDefaultBatchLimit) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        Settlement st{prefix + "-" + std::to_string(++seq), "game", static_cast<uint32_t>(seq), 0, {}};
        for (int seat = 0; seat < kSeats; ++seat) {
          AccountChange c;
          c.account = prefix + "a" + std::to_string((seq * kSeats + seat) % kAccounts);
          c.gold = seat == 0 ? 50 : -10;
          c.points = 1;
          st.changes.push_back(c);
        }
        w.Settle(std::move(st));
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm up
  std::size_t before = 0, after = 0;
  for (auto& w : workers) before += w->done();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  for (auto& w : workers) after += w->done();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  for (auto& f : feeders) f.join();
  for (auto& w : workers) w->Finish(std::chrono::seconds(60));
  return static_cast<double>(after - before) / elapsed;
}

int RunSettlementBench(const std::string& uri, double seconds) {
  std::printf("settlements (six accounts each) per second into one PostgreSQL, %.0f s each:\n", seconds);
  for (const int servers : {1, 2}) {
    for (const std::size_t limit : {std::size_t{1}, StoreWorker::kDefaultBatchLimit}) {
      const double rate = SettlementRate(uri, servers, limit, seconds);
      if (rate < 0) return 1;
      std::printf("  %s, %s: %.0f/s\n", servers == 1 ? "one store" : "two stores at once",
                  limit == 1 ? "a commit per settlement" : "group commit", rate);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int tables = 334;  // 2004 connections
  double seconds = 8;
  std::string recordPath;
  int recordHands = 3;
  bool paced = false;
  bool flooder = false;
  bool compareJournal = false;
  bool journal = true;  // of the game being measured
  bool fsync = false;
  bool settlements = false;
  double churn = 0;
  std::string postgres;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--paced") {
      paced = true;
      continue;
    }
    if (a == "--flooder") {
      flooder = true;
      continue;
    }
    if (a == "--without-journal") {
      compareJournal = true;
      continue;
    }
    if (a == "--no-journal") {
      journal = false;
      continue;
    }
    if (a == "--fsync") {
      fsync = true;
      continue;
    }
    if (a == "--settlements") {
      settlements = true;
      continue;
    }
    if (a == "--tables") tables = std::clamp(std::atoi(value), 1, 2000);
    if (a == "--seconds") seconds = std::clamp(std::atof(value), 1.0, 600.0);
    if (a == "--record") recordPath = value;
    if (a == "--hands") recordHands = std::clamp(std::atoi(value), 1, 100);
    if (a == "--postgres") postgres = value;
    if (a == "--churn") churn = std::clamp(std::atof(value), 0.0, 2000.0);
    ++i;
  }
  if (!recordPath.empty()) tables = 1;
  std::unique_ptr<vorlan::testing::PostgresCluster> cluster;
  if (postgres == "private" && (postgres = PrivateDatabase(cluster, fsync)).empty()) return 1;
  if (settlements) {
    if (postgres.empty()) {
      std::fprintf(stderr, "--settlements needs --postgres URI (or private)\n");
      return 2;
    }
    return RunSettlementBench(postgres, seconds);
  }
  const int connections = tables * kSeats;
  // Both ends of every connection live in this process.
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_cur < static_cast<rlim_t>(2 * connections + 64)) {
    std::fprintf(stderr, "descriptor limit %lu too low for %d connections\n", static_cast<unsigned long>(lim.rlim_cur),
                 connections);
    return 1;
  }

  // A baseline server on one thread of its own, `serve` setting it up on
  // the acceptor, measured under the same load as the game.
  auto runFloor = [&](const char* name, Load load, const std::function<std::shared_ptr<void>(tcp::acceptor&)>& serve) {
    asio::io_context io(1);
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    acceptor.listen(asio::socket_base::max_listen_connections);
    std::shared_ptr<void> served = serve(acceptor);
    std::thread server([&] { io.run(); });
    pthread_setname_np(server.native_handle(), name);  // for perf --comm
    Stats stats;
    if (paced) stats.actDelay = std::chrono::milliseconds(1000);
    Result r = RunLoad(acceptor.local_endpoint().port(), connections, load, seconds, stats, server);
    io.stop();
    server.join();
    return r;
  };
  Result echo, fanOut;
  if (recordPath.empty()) {
    echo = runFloor("echo", Load::Echo, [](tcp::acceptor& a) {
      AcceptEcho(a);
      return std::shared_ptr<void>();
    });
    // The fan-out floor; paced, its six members play in turn at the game's
    // pace, so that its round trip is what six reports to one table cost.
    fanOut = runFloor("fan-out", Load::FanOut,
                      [](tcp::acceptor& a) { return std::make_shared<bench::FanOutServer>(a); });
  }

  // The game server, in process, with a throw-away store; with `flood`, a
  // flooder runs while the load is measured.
  Stats gameStats;
  uint64_t floodFrames = 0, floodConnections = 0;
  auto runGame = [&](bool flood, const std::string& storeAt = {}) -> std::optional<Result> {
    gameStats = Stats{};
    gameStats.churnRate = churn;
    gameStats.recordHands = recordPath.empty() ? 0 : recordHands;
    if (paced) gameStats.actDelay = std::chrono::milliseconds(1000);
    const auto dir = std::filesystem::temp_directory_path() / ("vorlan-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    auto store = PlayerStore::Open(storeAt.empty() ? (dir / "players.db").string() : storeAt, &error);
    if (!store) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return std::nullopt;
    }
    ServerOptions o;
    o.host = "127.0.0.1";
    o.adminListen = "off";
    // Every client comes from 127.0.0.1; arrivals may wait up to 5 s each.
    const int arriving = static_cast<int>(churn * 6);
    o.maxConnections = connections + arriving + 16;
    o.maxPerAddress = connections + arriving + 16;
    // Unpaced clients act the moment the server answers; at a human pace
    // the server's own limit holds, and cuts a flooder off.
    if (!paced) o.maxFramesPerSecond = 0;
    o.readySeconds = 30;
    o.idleSeconds = 600;
    o.loginSeconds = 60;
    o.startGold = 1'000'000'000;  // nobody is put out during the run
    o.journal = journal;
    asio::io_context io(1);
    StoreWorker worker(io, std::move(store), [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    gameStats.storeJobs = [&worker] { return worker.done(); };
    gameStats.storeQueued = [&worker] { return worker.queued(); };
    GameServer server(io, o, kBenchSecret, worker);
    if (!server.Start(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return std::nullopt;
    }
    std::thread thread([&] { io.run(); });
    pthread_setname_np(thread.native_handle(), "game");  // for perf --comm
    std::unique_ptr<Flooder> flooding;
    Result game = RunLoad(server.port(), connections, Load::Game, seconds, gameStats, thread, [&] {
      if (flood) flooding = std::make_unique<Flooder>(server.port());
    });
    if (flooding) {
      floodFrames = flooding->frames();
      floodConnections = flooding->connections();
      flooding.reset();
    }
    asio::post(io, [&] {
      server.Stop();
      io.stop();
    });
    thread.join();
    worker.Finish(std::chrono::seconds(30));
    gameStats.storeJobs = nullptr;
    gameStats.storeQueued = nullptr;
    game.gameSettlements = GameSettlements(storeAt.empty() ? (dir / "players.db").string() : storeAt);
    std::filesystem::remove_all(dir);
    return game;
  };
  const std::optional<Result> ran = runGame(false);
  if (!ran) return 1;
  const Result game = *ran;

  if (!recordPath.empty()) {
    if (!gameStats.recordingDone) {
      std::fprintf(stderr, "the table did not finish %d hands\n", recordHands);
      return 1;
    }
    std::FILE* out = std::fopen(recordPath.c_str(), "wb");
    if (!out) {
      std::perror(recordPath.c_str());
      return 1;
    }
    for (const Frame& f : gameStats.recorded) std::fwrite(f.data(), 1, f.size(), out);
    std::fclose(out);
    std::printf("recorded %zu frames of %d hands into %s\n", gameStats.recorded.size(), recordHands,
                recordPath.c_str());
    return 0;
  }
  if (paced) {
    std::printf("paced: %d tables, one play per table per second, %d connections held\n", tables,
                game.connections);
    std::printf("play-to-report: p50 %.0f us, p99 %.0f us, p99.9 %.0f us (%.1f hands/s, %.0f frames/s)\n",
                game.p50Us, game.p99Us, game.p999Us, game.handsPerSecond, game.framesPerSecond);
    std::printf("echo at the same pace: p50 %.0f us, p99 %.0f us, p99.9 %.0f us (%.0f frames/s)\n", echo.p50Us,
                echo.p99Us, echo.p999Us, echo.framesPerSecond);
    std::printf("fan-out at the same pace: p50 %.0f us, p99 %.0f us, p99.9 %.0f us (%.0f frames/s)\n", fanOut.p50Us,
                fanOut.p99Us, fanOut.p999Us, fanOut.framesPerSecond);
    std::printf("ratio game/echo p50: %.2f, p99: %.2f\n", echo.p50Us > 0 ? game.p50Us / echo.p50Us : 0.0,
                echo.p99Us > 0 ? game.p99Us / echo.p99Us : 0.0);
    std::printf("ratio game/fan-out p50: %.2f, p99: %.2f\n", fanOut.p50Us > 0 ? game.p50Us / fanOut.p50Us : 0.0,
                fanOut.p99Us > 0 ? game.p99Us / fanOut.p99Us : 0.0);
    std::optional<Result> pg;
    PrintStore("SQLite", game);
    if (!postgres.empty()) {
      pg = runGame(false, postgres);
      if (!pg) return 1;
      PrintStore("PostgreSQL", *pg);
      std::printf("with PostgreSQL: play-to-report p50 %.0f us, p99 %.0f us, p99.9 %.0f us (%.1f hands/s)\n",
                  pg->p50Us, pg->p99Us, pg->p999Us, pg->handsPerSecond);
      std::printf("ratio p99 PostgreSQL/SQLite: %.2f\n", game.p99Us > 0 ? pg->p99Us / game.p99Us : 0.0);
    }
    if (compareJournal) {
      journal = false;
      const std::optional<Result> off = runGame(false);
      if (!off) return 1;
      std::printf("SQLite without the journal: play-to-report p50 %.0f us, p99 %.0f us, p99.9 %.0f us\n",
                  off->p50Us, off->p99Us, off->p999Us);
      std::printf("ratio p99 SQLite with/without the journal: %.2f\n", off->p99Us > 0 ? game.p99Us / off->p99Us : 0.0);
      if (pg) {
        const std::optional<Result> pgOff = runGame(false, postgres);
        if (!pgOff) return 1;
        std::printf("PostgreSQL without the journal: play-to-report p50 %.0f us, p99 %.0f us, p99.9 %.0f us\n",
                    pgOff->p50Us, pgOff->p99Us, pgOff->p999Us);
        std::printf("ratio p99 PostgreSQL with/without the journal: %.2f\n",
                    pgOff->p99Us > 0 ? pg->p99Us / pgOff->p99Us : 0.0);
      }
      journal = true;
    }
    if (!flooder) return 0;
    const std::optional<Result> flooded = runGame(true);
    if (!flooded) return 1;
    std::printf("with a flooder (%.0f frames/s on %llu connections, each cut off by the server):\n",
                floodFrames / (seconds + 0.5), static_cast<unsigned long long>(floodConnections));
    std::printf("play-to-report: p50 %.0f us, p99 %.0f us, p99.9 %.0f us\n", flooded->p50Us, flooded->p99Us,
                flooded->p999Us);
    std::printf("ratio p99 with/without the flooder: %.2f\n", game.p99Us > 0 ? flooded->p99Us / game.p99Us : 0.0);
    return 0;
  }
  std::printf("connections held: echo %d, fan-out %d, game %d (of %d)\n", echo.connections, fanOut.connections,
              game.connections, connections);
  std::printf("echo: %.0f frames/s, p99 round trip %.0f us\n", echo.framesPerSecond, echo.p99Us);
  std::printf("fan-out: %.0f frames/s, p99 round trip %.0f us\n", fanOut.framesPerSecond, fanOut.p99Us);
  std::printf("game: %.1f hands/s, %.0f frames/s, p99 play-to-report %.0f us\n", game.handsPerSecond,
              game.framesPerSecond, game.p99Us);
  if (!postgres.empty()) {
    const std::optional<Result> pg = runGame(false, postgres);
    if (!pg) return 1;
    std::printf("game with PostgreSQL: %.1f hands/s, %.0f frames/s, p99 play-to-report %.0f us\n",
                pg->handsPerSecond, pg->framesPerSecond, pg->p99Us);
  }
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("ratio game/echo frames per second: %.2f, game/fan-out: %.2f\n",
              ratio(game.framesPerSecond, echo.framesPerSecond), ratio(game.framesPerSecond, fanOut.framesPerSecond));
  // The clients share the machine: at saturation they, not the server, may
  // set the pace. The serving thread's own cost per frame tells them apart.
  std::printf("serving thread CPU per frame: echo %.2f us, fan-out %.2f us, game %.2f us, ratio game/echo %.2f, "
              "game/fan-out %.2f\n",
              echo.serverCpuUsPerFrame, fanOut.serverCpuUsPerFrame, game.serverCpuUsPerFrame,
              ratio(game.serverCpuUsPerFrame, echo.serverCpuUsPerFrame),
              ratio(game.serverCpuUsPerFrame, fanOut.serverCpuUsPerFrame));
  return 0;
}
