/*
 * Loopback peers for the end-to-end tests. ScriptedServer binds a listening TCP socket on a random
 * port, accepts one connection at a time and cuts its byte stream into fixed-size frames, keeping
 * any surplus in `pending_`. LobbyEndpoint binds a title on a WindowBus and hands out drained
 * messages in order. ClientProcess forks and execs the client, reaping it in Wait or killing it on
 * destruction. Every timeout becomes a deadline that MsLeft turns back into poll milliseconds.
 */
#include "peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace vorlan::e2e {
namespace {
int MsLeft(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  // Clamped at zero so a passed deadline makes poll return at once; a negative timeout would make
  // poll wait forever.
  return left > 0 ? static_cast<int>(left) : 0;
}
}  // namespace

ScriptedServer::ScriptedServer() {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  // SO_REUSEADDR lets a port still in TIME_WAIT from an earlier run bind again.
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The start-up argument takes ports up to 32767 only, below the kernel's
  // ephemeral range: try ports in 20000..32767 until one binds.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Mixing in the process id and the clock gives tests running in parallel different starting
  // ports.
  unsigned seed = static_cast<unsigned>(getpid()) * 7919u +
                  static_cast<unsigned>(Clock::now().time_since_epoch().count());
  // If all 200 attempts fail, `port_` stays 0.
  for (int attempt = 0; attempt < 200; ++attempt) {
    // 12768 is 32768 minus 20000, so every candidate is in 20000..32767; with seed%12768 = 0 the
    // first two tries are 20000 and 22585 (104729 mod 12768 = 2585).
    uint16_t candidate = static_cast<uint16_t>(20000 + (seed + attempt * 104729u) % 12768);
    addr.sin_port = htons(candidate);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      port_ = candidate;
      break;
    }
  }
  listen(listen_, 4);
}

ScriptedServer::~ScriptedServer() {
  DropConnection();
  if (listen_ >= 0) close(listen_);
}

void ScriptedServer::DropConnection() {
  if (conn_ >= 0) close(conn_);
  conn_ = -1;
  // Leftover bytes of a partial frame are dropped so they cannot join the next connection's
  // stream.
  pending_.clear();
}

bool ScriptedServer::Accept(int timeoutMs) {
  // Any earlier connection is closed first; false means the poll timed out or failed, or accept
  // failed.
  DropConnection();
  pollfd p{listen_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  conn_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  int one = 1;
  // TCP_NODELAY sends each small frame at once instead of holding it back.
  setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return conn_ >= 0;
}

std::optional<Frame> ScriptedServer::NextFrame(int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // One deadline covers every poll in the loop; close, error or timeout returns nullopt but keeps
  // the partial bytes.
  while (pending_.size() < kFrameSize) {
    if (conn_ < 0) return std::nullopt;
    pollfd p{conn_, POLLIN, 0};
    if (poll(&p, 1, MsLeft(end)) <= 0) return std::nullopt;
    uint8_t buf[4096];
    ssize_t n = recv(conn_, buf, sizeof buf, 0);
    if (n <= 0) return std::nullopt;
    pending_.insert(pending_.end(), buf, buf + n);
  }
  Frame f;
  std::copy(pending_.begin(), pending_.begin() + kFrameSize, f.begin());
  pending_.erase(pending_.begin(), pending_.begin() + kFrameSize);
  return f;
}

bool ScriptedServer::Send(const Frame& f) {
  // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a short send also counts as
  // failure.
  return conn_ >= 0 && send(conn_, f.data(), f.size(), MSG_NOSIGNAL) == kFrameSize;
}

bool ScriptedServer::WaitClosed(int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Data read while waiting is kept in `pending_`, so frames sent before the close can still be
  // taken with NextFrame; true at once when there is no connection.
  while (conn_ >= 0) {
    pollfd p{conn_, POLLIN, 0};
    if (poll(&p, 1, MsLeft(end)) <= 0) return false;
    uint8_t buf[4096];
    ssize_t n = recv(conn_, buf, sizeof buf, 0);
    if (n <= 0) return true;
    pending_.insert(pending_.end(), buf, buf + n);
  }
  return true;
}

LobbyEndpoint::LobbyEndpoint(const std::string& runtimeDir, const std::string& title)
    : bus_(runtimeDir) {
  // Binding the title is what lets the client address this endpoint over the bus.
  bus_.Bind(title);
}

std::optional<WindowMessage> LobbyEndpoint::Next(int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!queued_.empty()) {
      WindowMessage m = queued_.front();
      queued_.erase(queued_.begin());
      return m;
    }
    pollfd p{bus_.fd(), POLLIN, 0};
    if (poll(&p, 1, MsLeft(end)) <= 0) return std::nullopt;
    // A Drain that yields nothing loops back to poll within the same deadline.
    queued_ = bus_.Drain();
  }
}

bool LobbyEndpoint::ToTable(const std::string& tableTitle, uint32_t message) {
  // The message's other two fields are sent as zero.
  return bus_.Deliver(tableTitle, {message, 0, 0});
}

ClientProcess::ClientProcess(const std::string& binary, const std::string& argument,
                             const std::vector<std::string>& env, const std::string& stderrPath) {
  pid_ = fork();
  if (pid_ == 0) {
    if (!stderrPath.empty()) {
      int fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) dup2(fd, 2);
    }
    // putenv adds to the inherited environment rather than replacing it; the strings stay valid
    // because exec follows.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(binary.c_str(), binary.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    // 127 marks a failed exec, as shells do.
    _exit(127);
  }
}

ClientProcess::~ClientProcess() {
  // Only a child Wait has not seen end is killed and reaped, so none is left behind as a zombie.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> ClientProcess::Wait(int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Polls every 20 ms without blocking; once known, the status is cached and later calls return at
  // once.
  while (!status_) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

std::string MakeRuntimeDir() {
  char tmpl[] = "/tmp/vorlan-e2e-XXXXXX";
  std::string base = mkdtemp(tmpl);
  chmod(base.c_str(), 0700);
  std::string runtime = base + "/vorlan";
  mkdir(runtime.c_str(), 0700);
  mkdir((runtime + "/windows").c_str(), 0700);
  // Returns the base folder; the `vorlan/windows` tree inside it is created with 0700.
  return base;
}

}  // namespace vorlan::e2e
