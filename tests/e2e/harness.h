// Pieces the end-to-end tests against vorlan-server share: child processes,
// a relay that copies every frame between client and server, the client's
// control socket and the server's view of a hand read off the relay.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "keys/session_key.h"
#include "peer.h"
#include "protocol/messages.h"

namespace vorlan::e2e {

using namespace std::chrono_literals;
using Counts = std::array<int, 6>;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A server secret the server takes (long, owner-only) at `path`.
inline void WriteSecretFile(const std::string& path) {
  std::ofstream(path, std::ios::trunc) << "e2e-secret-0123456789abcdef0123456789";
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A child process with its own arguments and output files.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& outPath, const std::string& errPath) {
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) dup2(out, 1);
      if (err >= 0) dup2(err, 2);
      for (const std::string& e : env) putenv(strdup(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Process() {
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(20ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Running() { return pid_ > 0 && !status_ && !Reap(WNOHANG); }
  pid_t pid() const { return pid_; }
  // The exit status once the process has ended within the time.
  std::optional<int> Wait(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (pid_ > 0 && !status_ && !Reap(WNOHANG) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
    }
    return status_;
  }

 private:
  bool Reap(int flags) {
    int status = 0;
    if (waitpid(pid_, &status, flags) != pid_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Listens on a loopback port the client's 16-bit port field can carry,
// takes the client's connections one after the other and joins each to a
// new one to the server, keeping a copy of every whole frame in each
// direction. The test can cut the current pair, as a line that drops, and
// change the client's frames on their way.
class Relay {
 public:
  struct Seen {
    bool toClient;
    Frame frame;
    int connection;  // 1 for the first pair
    Clock::time_point at;
  };

  explicit Relay(uint16_t serverPort) : serverPort_(serverPort) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned seed = static_cast<unsigned>(getpid()) * 31u + static_cast<unsigned>(time(nullptr));
    for (int attempt = 0; attempt < 200 && port_ == 0; ++attempt) {
      uint16_t candidate = static_cast<uint16_t>(20000 + (seed + attempt * 7919u) % 12768);
      addr.sin_port = htons(candidate);
      if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) port_ = candidate;
    }
    listen(listen_, 4);
    thread_ = std::thread([this] { Run(); });
  }
  ~Relay() {
    stop_ = true;
    thread_.join();
    close(listen_);
  }
  uint16_t port() const { return port_; }
  std::vector<Seen> Frames() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
  }
  // The frames from the `from`th on, and how many there are in all.
  std::vector<Seen> FramesFrom(std::size_t from, std::size_t* total = nullptr) {
    std::lock_guard<std::mutex> lock(mu_);
    if (total) *total = seen_.size();
    if (from >= seen_.size()) return {};
    return std::vector<Seen>(seen_.begin() + static_cast<std::ptrdiff_t>(from), seen_.end());
  }
  int Connections() const { return connections_; }
  // Closes both sides of the current pair and returns once they are closed.
  void Cut() {
    cut_ = true;
    while (cut_ && !stop_) std::this_thread::sleep_for(5ms);
  }
  // Applied to each frame from the client before it goes on.
  void MutateToServer(std::function<void(Frame&)> f) {
    std::lock_guard<std::mutex> lock(mu_);
    mutate_ = std::move(f);
  }
  // Applied to each frame from the server before the client gets it.
  void MutateToClient(std::function<void(Frame&)> f) {
    std::lock_guard<std::mutex> lock(mu_);
    mutateToClient_ = std::move(f);
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addr.sin_port = htons(serverPort_);
      if (client < 0 || connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (client >= 0) close(client);
        close(server);
        continue;
      }
      ++connections_;
      Join(client, server);
      close(client);
      close(server);
      cut_ = false;
    }
  }

  // Copies until either side closes or the test cuts the line. The
  // client's frames go on whole, so a change can be made to them.
  void Join(int client, int server) {
    int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<uint8_t> pending[2];
    while (!stop_ && !cut_) {
      pollfd fds[2] = {{server, POLLIN, 0}, {client, POLLIN, 0}};
      if (poll(fds, 2, 20) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        uint8_t buf[8192];
        ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        auto& bytes = pending[i];
        bytes.insert(bytes.end(), buf, buf + n);
        while (bytes.size() >= kFrameSize) {
          Seen s{i == 0, {}, connections_, Clock::now()};
          std::copy(bytes.begin(), bytes.begin() + kFrameSize, s.frame.begin());
          bytes.erase(bytes.begin(), bytes.begin() + kFrameSize);
          std::lock_guard<std::mutex> lock(mu_);
          if (i == 1) {
            if (mutate_) mutate_(s.frame);
            send(server, s.frame.data(), kFrameSize, MSG_NOSIGNAL);
          } else {
            if (mutateToClient_) mutateToClient_(s.frame);
            send(client, s.frame.data(), kFrameSize, MSG_NOSIGNAL);
          }
          seen_.push_back(s);
        }
      }
    }
  }

  int listen_ = -1;
  uint16_t port_ = 0;
  uint16_t serverPort_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cut_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
  std::mutex mu_;
  std::vector<Seen> seen_;
  std::function<void(Frame&)> mutate_;
  std::function<void(Frame&)> mutateToClient_;
};

// The client's view, from its control socket.
struct ClientState {
  int own = 0;
  Counts counts{};
  bool myTurn = false, canAct = false, turnOpen = false, mustLead = false, autoPlay = false;
  int lastGroupSize = 0;
  std::vector<int> lastRanks;
  struct Card {
    int rank, wild, picture;
  };
  std::vector<Card> hand;
  bool notice = false;
};

inline std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) out.push_back(part);
  return out;
}

inline std::optional<ClientState> ParseState(const std::string& line) {
  std::istringstream in(line);
  ClientState s;
  std::string word, last, hand;
  int lastCount = 0;
  in >> word >> s.own >> word;
  if (word != "counts") return std::nullopt;
  for (int& c : s.counts) in >> c;
  in >> word >> s.myTurn >> word >> s.canAct >> word >> s.turnOpen >> word >> s.mustLead >> word >>
      s.autoPlay >> word >> word >> word >> s.lastGroupSize >> lastCount >> last >> word >> hand >>
      word >> s.notice;
  if (!in) return std::nullopt;
  if (last != "-") {
    for (const std::string& r : Split(last, ',')) s.lastRanks.push_back(std::stoi(r));
  }
  if (hand != "-") {
    for (const std::string& c : Split(hand, ',')) {
      auto f = Split(c, ':');
      s.hand.push_back({std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2])});
    }
  }
  return s;
}

class Control {
 public:
  bool Connect(const std::string& path, std::chrono::milliseconds within) {
    auto end = Clock::now() + within;
    while (Clock::now() < end) {
      fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
      if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
      close(fd_);
      fd_ = -1;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  ~Control() {
    if (fd_ >= 0) close(fd_);
  }
  std::string Ask(const std::string& line) {
    std::string out = line + "\n";
    if (send(fd_, out.data(), out.size(), MSG_NOSIGNAL) < 0) return "";
    std::string reply;
    char c;
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0 || recv(fd_, &c, 1, 0) != 1) return "";
      if (c == '\n') return reply;
      reply += c;
    }
  }
  std::optional<ClientState> State() { return ParseState(Ask("state")); }

 private:
  int fd_ = -1;
};

inline int SeatOf(uint8_t bit) {
  for (int s = 0; s < 6; ++s) {
    if (bit == (1u << s)) return s;
  }
  return -1;
}

// What the server has said about the hand so far, read from the relay.
struct ServerView {
  bool dealt = false;
  bool over = false;         // the report that ends play has come
  int results = 0;           // hand-result messages
  Counts counts{};           // by seat
  std::vector<Counts> history;  // after the deal and after each report
  Counts resultCounts{};     // by seat, from the hand results
  int ownPlays = 0;          // plays the client sent
  int ownPasses = 0;
  int ownPlaysReported = 0;  // of those, reported back with the same cards
  int ownSeat = -1;
  std::vector<std::vector<uint8_t>> sentPlays;  // ranks of each play sent, in order
};

inline ServerView ReadServerView(const std::vector<Relay::Seen>& frames, int ownSeat) {
  ServerView v;
  v.ownSeat = ownSeat;
  std::size_t nextOwnPlay = 0;
  // A server back from a restart sends its last deal or report again, and
  // a client takes it once.
  Frame lastHandFrame{};
  bool repeatMayFollow = false;
  for (const Relay::Seen& s : frames) {
    const Frame& f = s.frame;
    if (s.toClient && IsType(f, MsgType::ReconnectReply)) {
      repeatMayFollow = DecodeReconnectReply(f).accepted;
    }
    if (s.toClient && (IsType(f, MsgType::Deal) || IsType(f, MsgType::PlayReport))) {
      Frame bare = f;
      WriteBE16(bare, kTokenOffset, 0);
      const bool repeat = repeatMayFollow && bare == lastHandFrame;
      repeatMayFollow = false;
      lastHandFrame = bare;
      if (repeat) continue;
    }
    if (!s.toClient) {
      if (!IsType(f, MsgType::Play) || !v.dealt || v.over) continue;
      const PlayMsg sent = DecodePlay(f);
      if (sent.kind == play::kPlay) {
        ++v.ownPlays;
        std::vector<uint8_t> ranks;
        for (int k = 0; k < sent.count && k < kHandSize; ++k) ranks.push_back(RankOf(sent.cards[k]));
        v.sentPlays.push_back(ranks);
      }
      if (sent.kind == play::kPass) ++v.ownPasses;
      continue;
    }
    if (IsType(f, MsgType::Deal) && !v.dealt) {
      v.dealt = true;
      v.counts.fill(9);
      v.history = {v.counts};
    } else if (IsType(f, MsgType::PlayReport) && v.dealt && !v.over) {
      const PlayReportMsg report = DecodePlayReport(f);
      const int seat = SeatOf(report.actorBit);
      const int n = report.count;
      if (seat >= 0) v.counts[seat] -= n;
      v.history.push_back(v.counts);
      if (seat == ownSeat && n > 0 && nextOwnPlay < v.sentPlays.size()) {
        std::vector<uint8_t> ranks;
        for (int k = 0; k < n && k < kHandSize; ++k) ranks.push_back(RankOf(report.cards[k]));
        std::vector<uint8_t> sent = v.sentPlays[nextOwnPlay++];
        std::sort(ranks.begin(), ranks.end());
        std::sort(sent.begin(), sent.end());
        if (ranks == sent) ++v.ownPlaysReported;
      }
      if (report.situation == Situation::kHandOver) v.over = true;
    } else if (IsType(f, MsgType::HandResult) && v.over) {
      const HandResultMsg result = DecodeHandResult(f);
      const int seat = SeatOf(result.seatBit);
      if (seat >= 0) v.resultCounts[seat] = result.heldCount;
      ++v.results;
    }
  }
  return v;
}

// The client's counts by screen position, turned to seats.
inline Counts BySeat(const ClientState& s) {
  Counts out{};
  const int own = SeatOf(static_cast<uint8_t>(s.own));
  for (int p = 0; p < 6; ++p) out[(own + p) % 6] = s.counts[p];
  return out;
}

// True when the client's counts (by seat) are a state the server's reports
// led to. A sample can land between the relay's copy and the client's
// reading; our own count may run ahead, as the client counts its play off
// when it queues it. All zeros: the deal is not drawn yet.
inline bool CountsSeen(const ServerView& view, const Counts& mine, int own) {
  if (mine == Counts{}) return true;
  for (int ahead = 0; ahead <= 9; ++ahead) {
    Counts c = mine;
    c[own] += ahead;
    if (std::find(view.history.begin(), view.history.end(), c) != view.history.end()) return true;
  }
  return false;
}

// Takes the user's turn by clicks: leads all natural cards of the lowest
// rank, passes when following; then waits until the client has taken it up.
inline void TakeTurn(Control& control, const ClientState& s) {
  std::vector<int> picks;
  if (s.lastGroupSize == 0 && !s.hand.empty()) {
    const int low = s.hand.back().rank;
    for (const auto& c : s.hand) {
      if (c.rank == low && !c.wild) picks.push_back(c.picture);
    }
    if (picks.empty()) picks.push_back(s.hand.back().picture);
  }
  if (picks.empty()) {
    EXPECT_EQ(control.Ask("click Operation 2 left"), "ok");
  } else {
    for (int p : picks) EXPECT_EQ(control.Ask("click cardImage0 " + std::to_string(p) + " left"), "ok");
    EXPECT_EQ(control.Ask("click Operation 0 left"), "ok");
  }
  for (int i = 0; i < 50; ++i) {
    auto after = control.State();
    if (!after || !after->canAct) break;
    std::this_thread::sleep_for(20ms);
  }
}

// A quick player's turn: hint, then play what the hint raised, or pass
// when nothing could be played.
inline void TakeQuickTurn(Control& c) {
  c.Ask("click Operation 1 left");
  auto after = c.State();
  if (after && after->canAct && after->turnOpen) c.Ask("click Operation 0 left");
  after = c.State();
  if (after && after->canAct && after->turnOpen && after->lastGroupSize != 0) {
    c.Ask("click Operation 2 left");
  }
}

// Samples the client until the server has finished the hand, checking its
// counts against the server's after every play and taking its turns.
// `mayAct` is asked before each turn; it may cut the line instead.
struct HandOutcome {
  ServerView view;
  int turns = 0, turnsMatched = 0;
};
inline HandOutcome PlayHandOut(Control& control, Relay& relay, std::chrono::seconds limit,
                               const std::function<bool(const ServerView&)>& mayAct,
                               const std::string& clientErr) {
  HandOutcome out;
  const auto end = Clock::now() + limit;
  int own = -1;
  while (Clock::now() < end) {
    auto state = control.State();
    if (!state) {
      ADD_FAILURE() << "no state from the client: " << ReadFile(clientErr);
      break;
    }
    if (state->own != 0) own = SeatOf(static_cast<uint8_t>(state->own));
    out.view = ReadServerView(relay.Frames(), own);
    if (out.view.over && out.view.results == 6) break;
    if (out.view.dealt && !out.view.over && own >= 0) {
      const Counts mine = BySeat(*state);
      EXPECT_TRUE(CountsSeen(out.view, mine, own)) << "client counts not seen at the server";
      if (state->canAct && state->turnOpen && mayAct(out.view)) {
        ++out.turns;
        if (mine == out.view.counts) ++out.turnsMatched;
        TakeTurn(control, *state);
      }
    }
    std::this_thread::sleep_for(40ms);
  }
  EXPECT_TRUE(out.view.over && out.view.results == 6) << "the hand did not finish in time";
  return out;
}

// The ticker's two lines, as the client shows them.
inline std::string TickerText(Control& control) {
  return control.Ask("lines Table Sysmsg 0") + "|" + control.Ask("lines Table Sysmsg 1");
}

// The server with bots, a relay in front of it and the real client with its
// control socket, each test in its own folder.
class ServerTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = MakeRuntimeDir();
    lobby = std::make_unique<LobbyEndpoint>(base + "/vorlan", "Corvane");
    secretPath = base + "/secret";
    WriteSecretFile(secretPath);
  }
  void TearDown() override {
    control.reset();
    client.reset();
    relay.reset();
    server.reset();
    if (!HasFailure()) std::filesystem::remove_all(base);
  }

  // Starts the server with bots, the relay and the client; the options go
  // to the server after the ones every test needs.
  // `proxyFields` are fields 6 to 10 of the argument, each ended by "$".
  void Start(const std::vector<std::string>& serverOptions,
             const std::string& proxyFields = "0$$0$$$") {
    std::vector<std::string> argv = {VORLAN_SERVER_BIN, "--listen", "127.0.0.1:0", "--secret-file",
                                     secretPath, "--db", base + "/players.db", "--bots",
                                     "--verbose"};
    argv.insert(argv.end(), serverOptions.begin(), serverOptions.end());
    serverArgv = argv;
    server = std::make_unique<Process>(argv, std::vector<std::string>{}, base + "/server.out",
                                       base + "/server.err");
    serverPort = 0;
    for (int i = 0; i < 100 && serverPort == 0; ++i) {
      std::this_thread::sleep_for(50ms);
      std::string out = ReadFile(base + "/server.out");
      auto at = out.find("listening on 127.0.0.1:");
      if (at != std::string::npos) serverPort = static_cast<uint16_t>(std::stoi(out.substr(at + 23)));
    }
    ASSERT_NE(serverPort, 0) << ReadFile(base + "/server.err");
    relay = std::make_unique<Relay>(serverPort);
    ASSERT_NE(relay->port(), 0);
    const std::string secret = *ReadSecretFile(secretPath);
    const std::string argument = "alice$" + MintSessionKey(secret, "alice") + "$127.0.0.1$" +
                                 std::to_string(relay->port()) + "$测试房间$" + proxyFields + "0$$$" +
                                 propSwitch + "$0$";
    const std::string controlPath = base + "/control.sock";
    client = std::make_unique<Process>(
        std::vector<std::string>{VORLAN_BIN, argument},
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + base, "XDG_STATE_HOME=" + base + "/state",
                                 "QT_QPA_PLATFORM=offscreen", "VORLAN_TEST_CONTROL=" + controlPath},
        base + "/client.out", base + "/client.err");
    control = std::make_unique<Control>();
    ASSERT_TRUE(control->Connect(controlPath, 10s)) << ReadFile(base + "/client.err");
  }

  std::string base, secretPath;
  std::vector<std::string> serverArgv;  // as started, with --listen 127.0.0.1:0
  uint16_t serverPort = 0;              // where it listens
  std::string propSwitch = "0";  // start-up field 14: 1 lets the prop plug-in load
  std::unique_ptr<LobbyEndpoint> lobby;
  std::unique_ptr<Process> server;
  std::unique_ptr<Relay> relay;
  std::unique_ptr<Process> client;
  std::unique_ptr<Control> control;
};
}  // namespace vorlan::e2e
