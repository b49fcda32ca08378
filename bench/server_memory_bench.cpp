// Memory of vorlan-server per idle logged-in connection. The server runs in
// a child process (so that the clients' memory is not counted with it), with
// its default limits and a SQLite store; the clients connect, log in, read
// what they are sent and then stay silent. The server's resident memory and
// its heap in use are read when it has started, once the first thousand are
// in (the store and the allocator warmed up), and once all are in with the
// store's queue empty.
//
//   bench_server_memory [--connections N]   (default 19000)
//
// With VORLAN_BENCH_SERVER_WRAP=heaptrack (or another tool that runs a
// command), the server process runs under it, to see where its memory goes.
//
// Both ends of N connections need N descriptors each: the hard limit of a
// stock machine (20,000 here) sets the default.
#include "server/asio_config.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "keys/session_key.h"
#include "server/game_server.h"

using namespace vorlan;
using namespace vorlan::server;
using asio::ip::tcp;

namespace {

constexpr const char* kSecret = "bench-secret";
constexpr int kRequestsFd = 3, kRepliesFd = 4;

struct Sample {
  long rssKb = 0;
  long long heapBytes = 0;  // in use, as malloc counts it
  long long queued = 0;     // store jobs waiting
};

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

bool ReadAll(int fd, void* to, std::size_t n) {
  auto* p = static_cast<char*>(to);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

// The child: a server on the main thread; a second thread answers the
// parent's requests for a sample ('m') until told to stop ('q').
[[noreturn]] void Serve(int connections, int requests, int replies) {
  const auto dir = std::filesystem::temp_directory_path() / ("vorlan-membench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string error;
  auto store = PlayerStore::Open((dir / "players.db").string(), &error);
  if (!store) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::_Exit(1);
  }
  ServerOptions o;
  o.adminListen = "off";
  o.maxConnections = connections + 16;
  o.maxPerAddress = connections + 16;  // every client comes from 127.0.0.1
  o.loginSeconds = 600;                // the last of them may wait a while for the store
  o.readySeconds = 3600;               // nobody is dealt in while measured
  asio::io_context io(1);
  StoreWorker worker(io, std::move(store), [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  GameServer server(io, o, kSecret, worker);
  if (!server.Start(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::_Exit(1);
  }
  std::thread answering([&] {
    const uint16_t port = server.port();
    if (::write(replies, &port, sizeof port) != sizeof port) std::_Exit(1);
    char c = 0;
    while (ReadAll(requests, &c, 1) && c == 'm') {
      const struct mallinfo2 heap = mallinfo2();
      Sample s{ResidentKb(), static_cast<long long>(heap.uordblks + heap.hblkhd),
               static_cast<long long>(worker.queued())};
      if (::write(replies, &s, sizeof s) != sizeof s) break;
    }
    asio::post(io, [&] {
      server.Stop();
      io.stop();
    });
  });
  io.run();
  answering.join();
  worker.Finish(std::chrono::seconds(30));
  std::filesystem::remove_all(dir);
  std::_Exit(0);
}

// One client: logs in, then reads whatever comes, silent.
class IdleClient : public std::enable_shared_from_this<IdleClient> {
 public:
  IdleClient(asio::io_context& io, int index) : socket_(io), index_(index) {}
  void Start(const tcp::endpoint& ep, std::function<void(bool)> answered) {
    answered_ = std::move(answered);
    socket_.async_connect(ep, [self = shared_from_this()](asio::error_code ec) {
      if (ec) return self->Answer(false);
      const std::string name = "idle" + std::to_string(self->index_);
      LoginMsg login;
      login.account = name;
      login.key = MintSessionKey(kSecret, name);
      self->out_ = *EncodeLogin(login);
      asio::async_write(self->socket_, asio::buffer(self->out_), [](asio::error_code, std::size_t) {});
      self->Read();
    });
  }

 private:
  void Answer(bool accepted) {
    if (answered_) std::exchange(answered_, nullptr)(accepted);
  }
  void Read() {
    asio::async_read(socket_, asio::buffer(in_), [self = shared_from_this()](asio::error_code ec, std::size_t) {
      if (ec) return self->Answer(false);
      if (IsType(self->in_, MsgType::Login)) self->Answer(DecodeLoginReply(self->in_).result == kLoginAccepted);
      self->Read();
    });
  }

  tcp::socket socket_;
  int index_;
  Frame out_{}, in_{};
  std::function<void(bool)> answered_;
};

struct Child {
  pid_t pid = -1;
  int requests = -1, replies = -1;
  Sample Measure() const {
    Sample s;
    const char c = 'm';
    if (::write(requests, &c, 1) != 1 || !ReadAll(replies, &s, sizeof s)) std::fprintf(stderr, "server gone\n");
    return s;
  }
  // Once the store's queue has stayed empty for a second.
  Sample Settled() const {
    for (int quiet = 0; quiet < 2;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      quiet = Measure().queued == 0 ? quiet + 1 : 0;
    }
    return Measure();
  }
};

// Opens clients [from, to), at most `inFlight` logins waiting at once so
// that the listen backlog never overflows; returns the accepted ones.
int LogIn(asio::io_context& io, const tcp::endpoint& ep, int from, int to,
          std::vector<std::shared_ptr<IdleClient>>& clients) {
  constexpr int kInFlight = 200;
  int next = from, waiting = 0, accepted = 0, answered = 0;
  std::function<void()> startMore = [&] {
    while (waiting < kInFlight && next < to) {
      ++waiting;
      clients.push_back(std::make_shared<IdleClient>(io, next++));
      clients.back()->Start(ep, [&](bool ok) {
        --waiting;
        ++answered;
        accepted += ok;
        startMore();
      });
    }
  };
  startMore();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (answered < to - from && std::chrono::steady_clock::now() < deadline) {
    io.run_for(std::chrono::milliseconds(10));
  }
  return accepted;
}

void Print(const char* what, const Sample& a, const Sample& b, int n) {
  std::printf("%s: %d connections, RSS %+ld kB (%.2f KB each), heap in use %+lld kB (%.2f KB each)\n", what, n,
              b.rssKb - a.rssKb, static_cast<double>(b.rssKb - a.rssKb) / n, (b.heapBytes - a.heapBytes) / 1024,
              static_cast<double>(b.heapBytes - a.heapBytes) / 1024.0 / n);
}

}  // namespace

int main(int argc, char** argv) {
  int connections = 19000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--connections") connections = std::clamp(std::atoi(argv[i + 1]), 2000, 100000);
    // The server's half, run through the wrapper.
    if (a == "--serve") Serve(std::clamp(std::atoi(argv[i + 1]), 2000, 100000), kRequestsFd, kRepliesFd);
  }
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_cur < static_cast<rlim_t>(connections + 64)) {
    std::fprintf(stderr, "descriptor limit %lu too low for %d connections\n", static_cast<unsigned long>(lim.rlim_cur),
                 connections);
    return 1;
  }
  int toChild[2], fromChild[2];
  if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return 1;
  Child child;
  child.pid = ::fork();
  if (child.pid < 0) return 1;
  if (child.pid == 0) {
    // The server's ends of the pipes become descriptors 3 and 4 (see --serve).
    const int requests = ::dup(toChild[0]), replies = ::dup(fromChild[1]);
    for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
    ::dup2(requests, kRequestsFd);
    ::dup2(replies, kRepliesFd);
    ::close(requests);
    ::close(replies);
    if (const char* wrap = std::getenv("VORLAN_BENCH_SERVER_WRAP")) {
      const std::string n = std::to_string(connections);
      ::execlp(wrap, wrap, argv[0], "--serve", n.c_str(), static_cast<char*>(nullptr));
      std::perror(wrap);
      std::_Exit(1);
    }
    Serve(connections, kRequestsFd, kRepliesFd);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  child.requests = toChild[1];
  child.replies = fromChild[0];
  uint16_t port = 0;
  if (!ReadAll(child.replies, &port, sizeof port)) return 1;
  const tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);

  asio::io_context io(1);
  std::vector<std::shared_ptr<IdleClient>> clients;
  const Sample started = child.Settled();
  constexpr int kWarm = 1000;
  const auto t0 = std::chrono::steady_clock::now();
  int accepted = LogIn(io, ep, 0, kWarm, clients);
  const Sample warm = child.Settled();
  accepted += LogIn(io, ep, kWarm, connections, clients);
  const double loginSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  io.run_for(std::chrono::milliseconds(200));  // the last frames read
  const Sample full = child.Settled();
  std::printf("%d of %d logged in, in %.1f s; server RSS %ld kB at start, %ld kB with all in\n", accepted,
              connections, loginSeconds, started.rssKb, full.rssKb);
  Print("per connection, from the start", started, full, connections);
  Print("per connection, past the first 1000", warm, full, connections - kWarm);
  const char quit = 'q';
  if (::write(child.requests, &quit, 1) != 1) return 1;
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  return accepted == connections ? 0 : 1;
}
