// Whole hands between the real client (offscreen) and vorlan-server with
// five bots. A relay between them reads every frame, so the test knows what
// the server said; the client's control socket clicks and reports its view.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "keys/session_key.h"
#include "peer.h"

namespace vorlan::e2e {
namespace {

using namespace std::chrono_literals;
using Counts = std::array<int, 6>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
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
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(20ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// Listens on a loopback port the client's 16-bit port field can carry,
// takes the client's connection and joins it to the server's, keeping a copy
// of every whole frame in each direction.
class Relay {
 public:
  struct Seen {
    bool toClient;
    Frame frame;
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
    listen(listen_, 1);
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

 private:
  void Run() {
    pollfd p{listen_, POLLIN, 0};
    while (!stop_ && poll(&p, 1, 100) <= 0) {
    }
    if (stop_) return;
    int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(serverPort_);
    if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(client);
      close(server);
      return;
    }
    int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<uint8_t> pending[2];
    while (!stop_) {
      pollfd fds[2] = {{server, POLLIN, 0}, {client, POLLIN, 0}};
      if (poll(fds, 2, 100) <= 0) continue;
      bool closed = false;
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        uint8_t buf[8192];
        ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
        if (n <= 0) {
          closed = true;
          break;
        }
        send(i == 0 ? client : server, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
        auto& bytes = pending[i];
        bytes.insert(bytes.end(), buf, buf + n);
        while (bytes.size() >= kFrameSize) {
          Seen s{i == 0, {}};
          std::copy(bytes.begin(), bytes.begin() + kFrameSize, s.frame.begin());
          bytes.erase(bytes.begin(), bytes.begin() + kFrameSize);
          std::lock_guard<std::mutex> lock(mu_);
          seen_.push_back(s);
        }
      }
      if (closed) break;
    }
    close(client);
    close(server);
  }

  int listen_ = -1;
  uint16_t port_ = 0;
  uint16_t serverPort_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::vector<Seen> seen_;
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

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) out.push_back(part);
  return out;
}

std::optional<ClientState> ParseState(const std::string& line) {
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

int SeatOf(uint8_t bit) {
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

ServerView ReadServerView(const std::vector<Relay::Seen>& frames, int ownSeat) {
  ServerView v;
  v.ownSeat = ownSeat;
  std::size_t nextOwnPlay = 0;
  for (const Relay::Seen& s : frames) {
    const Frame& f = s.frame;
    if (!s.toClient) {
      if (f[3] == 7 && f[15] == 2 && v.dealt && !v.over) {
        ++v.ownPlays;
        std::vector<uint8_t> ranks;
        for (int k = 0; k < f[17] && k < 9; ++k) ranks.push_back(f[32 + 4 * k]);
        v.sentPlays.push_back(ranks);
      }
      if (f[3] == 7 && f[15] == 1 && v.dealt && !v.over) ++v.ownPasses;
      continue;
    }
    if (f[3] == 1 && !v.dealt) {
      v.dealt = true;
      v.counts.fill(9);
      v.history = {v.counts};
    } else if (f[3] == 6 && v.dealt && !v.over) {
      const int seat = SeatOf(f[6]);
      const int n = f[17];
      if (seat >= 0) v.counts[seat] -= n;
      v.history.push_back(v.counts);
      if (seat == ownSeat && n > 0 && nextOwnPlay < v.sentPlays.size()) {
        std::vector<uint8_t> ranks;
        for (int k = 0; k < n && k < 9; ++k) ranks.push_back(f[20 + 4 * k]);
        std::vector<uint8_t> sent = v.sentPlays[nextOwnPlay++];
        std::sort(ranks.begin(), ranks.end());
        std::sort(sent.begin(), sent.end());
        if (ranks == sent) ++v.ownPlaysReported;
      }
      if (f[15] == 10) v.over = true;
    } else if (f[3] == 9 && v.over) {
      const int seat = SeatOf(f[6]);
      if (seat >= 0) v.resultCounts[seat] = f[16];
      ++v.results;
    }
  }
  return v;
}

// The client's counts by screen position, turned to seats.
Counts BySeat(const ClientState& s) {
  Counts out{};
  const int own = SeatOf(static_cast<uint8_t>(s.own));
  for (int p = 0; p < 6; ++p) out[(own + p) % 6] = s.counts[p];
  return out;
}

class PlayHand : public ::testing::Test {
 protected:
  void SetUp() override {
    base = MakeRuntimeDir();
    lobby = std::make_unique<LobbyEndpoint>(base + "/vorlan", "Corvane");
    secretPath = base + "/secret";
    std::ofstream(secretPath) << "e2e-play-secret-0123456789";
  }
  void TearDown() override {
    control.reset();
    client.reset();
    relay.reset();
    server.reset();
    if (!HasFailure()) std::filesystem::remove_all(base);
  }

  // Starts the server with bots, the relay and the client.
  void Start(const std::vector<std::string>& serverOptions) {
    std::vector<std::string> argv = {VORLAN_SERVER_BIN, "--listen", "127.0.0.1:0", "--secret-file",
                                     secretPath, "--db", base + "/players.db", "--bots",
                                     "--bot-delay-ms", "200", "--ready-seconds", "1", "--verbose"};
    argv.insert(argv.end(), serverOptions.begin(), serverOptions.end());
    server = std::make_unique<Process>(argv, std::vector<std::string>{}, base + "/server.out",
                                       base + "/server.err");
    uint16_t serverPort = 0;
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
    const std::string argument = "alice$" + SessionKeyFor(secret, "alice") + "$127.0.0.1$" +
                                 std::to_string(relay->port()) + "$测试房间$0$$0$$$0$$$0$0$";
    const std::string controlPath = base + "/control.sock";
    client = std::make_unique<Process>(
        std::vector<std::string>{VORLAN_BIN, argument},
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + base, "XDG_STATE_HOME=" + base + "/state",
                                 "QT_QPA_PLATFORM=offscreen", "VORLAN_TEST_CONTROL=" + controlPath},
        base + "/client.out", base + "/client.err");
    control = std::make_unique<Control>();
    ASSERT_TRUE(control->Connect(controlPath, 10s)) << ReadFile(base + "/client.err");
  }

  // Samples the client until the server has finished the hand. Every count
  // the client shows must be one the server's reports led to; whenever the
  // client may act, they must be the server's latest. `onTurn` acts for the
  // user when it is its turn.
  ServerView PlayOneHand(const std::function<void(const ClientState&)>& onTurn,
                         std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    int own = -1;
    ServerView view;
    while (Clock::now() < end) {
      auto state = control->State();
      if (!state) {
        ADD_FAILURE() << "no state from the client: " << ReadFile(base + "/client.err");
        break;
      }
      if (state->own != 0) own = SeatOf(static_cast<uint8_t>(state->own));
      view = ReadServerView(relay->Frames(), own);
      if (view.over && view.results == 6) break;
      if (view.dealt && !view.over && own >= 0) {
        const Counts mine = BySeat(*state);
        // A sample can land between the relay's copy and the client's
        // reading; it must be a state the server went through, or the time
        // before the deal is drawn. Our own count may run ahead: the client
        // counts its play off when it queues it, before it reaches the relay.
        bool known = mine == Counts{};
        for (int ahead = 0; ahead <= 9 && !known; ++ahead) {
          Counts c = mine;
          c[own] += ahead;
          known = std::find(view.history.begin(), view.history.end(), c) != view.history.end();
        }
        auto show = [](const Counts& c) {
          std::string out;
          for (int n : c) out += std::to_string(n) + " ";
          return out;
        };
        EXPECT_TRUE(known) << "client counts " << show(mine) << "not seen at the server, latest "
                           << show(view.counts);
        if (state->canAct && state->turnOpen) {
          ++turnsSeen;
          if (mine == view.counts) ++turnsMatched;
          onTurn(*state);
        }
      }
      std::this_thread::sleep_for(40ms);
    }
    EXPECT_TRUE(view.over && view.results == 6) << "the hand did not finish in time";
    return view;
  }

  void CheckServerAccepted(const ServerView& view) {
    const std::string log = ReadFile(base + "/server.err");
    EXPECT_EQ(log.find("refused from alice"), std::string::npos) << log;
    EXPECT_GT(view.ownPlays, 0);
    EXPECT_EQ(view.ownPlaysReported, view.ownPlays);
    // The counts the reports add up to are the ones the hand results state.
    EXPECT_EQ(view.counts, view.resultCounts);
    EXPECT_GT(turnsSeen, 0);
  }

  std::string base, secretPath;
  std::unique_ptr<LobbyEndpoint> lobby;
  std::unique_ptr<Process> server;
  std::unique_ptr<Relay> relay;
  std::unique_ptr<Process> client;
  std::unique_ptr<Control> control;
  int turnsSeen = 0, turnsMatched = 0;
};

TEST_F(PlayHand, AutoPlayAfterATimeoutPlaysTheWholeHand) {
  // Two timeouts allowed by the server: the client's limit is one, so its
  // first timeout hands every later turn to auto-play. The grace keeps the
  // server from acting before the client does.
  Start({"--turn-seconds", "3", "--timeouts", "2", "--grace-ms", "6000"});
  bool sawAutoPlay = false;
  ServerView view = PlayOneHand([&](const ClientState& s) { sawAutoPlay |= s.autoPlay; }, 150s);
  CheckServerAccepted(view);
  EXPECT_TRUE(sawAutoPlay);
  EXPECT_EQ(turnsMatched, turnsSeen);
}

TEST_F(PlayHand, ClicksOnCardsAndButtonsPlayTheWholeHand) {
  Start({"--turn-seconds", "30", "--timeouts", "5"});
  int clickedPlays = 0, clickedPasses = 0;
  std::optional<std::vector<ClientState::Card>> lastHand;
  auto click = [&](const std::string& what) {
    std::string reply = control->Ask("click " + what);
    EXPECT_EQ(reply, "ok") << what;
  };
  auto onTurn = [&](const ClientState& s) {
    if (lastHand && lastHand->size() == s.hand.size() && clickedPlays + clickedPasses > 0) {
      // Still the same turn as the last click: wait for the client.
      auto again = control->State();
      if (again && !again->canAct) return;
    }
    std::vector<int> picks;  // pictures to raise
    if (s.lastGroupSize == 0) {
      // Lead the lowest rank, all its natural cards.
      const int low = s.hand.back().rank;
      for (const auto& c : s.hand) {
        if (c.rank == low && !c.wild) picks.push_back(c.picture);
      }
      if (picks.empty()) picks.push_back(s.hand.back().picture);
    } else {
      const int need = static_cast<int>(s.lastRanks.size());
      const int key = *std::min_element(s.lastRanks.begin(), s.lastRanks.end());
      std::map<int, std::vector<int>> naturals;
      for (const auto& c : s.hand) {
        if (!c.wild) naturals[c.rank].push_back(c.picture);
      }
      for (const auto& [rank, pictures] : naturals) {
        if (rank > key && static_cast<int>(pictures.size()) >= need) {
          picks.assign(pictures.begin(), pictures.begin() + need);
          break;
        }
      }
    }
    if (picks.empty()) {
      click("Operation 2 left");
      ++clickedPasses;
    } else {
      for (int p : picks) click("cardImage0 " + std::to_string(p) + " left");
      click("Operation 0 left");
      ++clickedPlays;
    }
    lastHand = s.hand;
    // Wait until the click has been taken up.
    for (int i = 0; i < 50; ++i) {
      auto after = control->State();
      if (!after || !after->canAct) break;
      std::this_thread::sleep_for(20ms);
    }
  };
  ServerView view = PlayOneHand(onTurn, 150s);
  CheckServerAccepted(view);
  EXPECT_EQ(turnsMatched, turnsSeen);
  EXPECT_GT(clickedPlays, 0);
  EXPECT_EQ(view.ownPlays, clickedPlays);
  EXPECT_EQ(view.ownPasses, clickedPasses);
}

}  // namespace
}  // namespace vorlan::e2e
