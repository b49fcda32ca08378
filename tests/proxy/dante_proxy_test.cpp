// The SOCKS5 handshake against a real proxy: Debian's danted on loopback,
// checking user names and passwords against a throwaway system user, in front
// of a small echo server that stands in for the game server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "protocol/frame.h"
#include "transport/socks5.h"

namespace vorlan::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs a command without a shell; `input` goes to its standard input.
int RunCommand(const std::vector<std::string>& argv, const std::string& input = {}) {
  int in[2];
  if (pipe(in) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ListenOnLoopback(uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

int ConnectLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Reads what arrives within the time; empty on close or time-out.
Bytes ReadSome(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return {};
  Bytes buf(2048);
  const ssize_t r = recv(fd, buf.data(), buf.size(), 0);
  buf.resize(r > 0 ? static_cast<std::size_t>(r) : 0);
  return buf;
}

// The handshake over a blocking socket, as the table drives it: write what
// it asks, feed what arrives, tell it about a close and about the time.
struct Outcome {
  bool connected = false;
  std::optional<ProxyFailure> failure;
  Bytes gameBytes;
};

Outcome Handshake(int fd, const ProxySettings& settings) {
  ProxyHandshake h(settings);
  ProxyAction a = h.Start(NowMs());
  for (;;) {
    switch (a.kind) {
      case ProxyAction::Kind::kSend:
        if (!SendAll(fd, a.bytes.data(), a.bytes.size())) return {false, h.OnClosed(), {}};
        break;
      case ProxyAction::Kind::kConnected:
        return {true, std::nullopt, a.bytes};
      case ProxyAction::Kind::kFailed:
        return {false, a.failure, {}};
      case ProxyAction::Kind::kWait:
        break;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) == 0) {
      if (auto f = h.CheckDeadline(NowMs())) return {false, f, {}};
      a = {};
      continue;
    }
    uint8_t buf[512];
    const ssize_t r = recv(fd, buf, sizeof buf, 0);
    if (r <= 0) return {false, h.OnClosed(), {}};
    a = h.OnProxyData(buf, static_cast<std::size_t>(r), NowMs());
  }
}

class DanteProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "not root: the danted test creates a throwaway system user (CI runs as root)";
    }
    if (RunCommand({"sh", "-c", "command -v danted >/dev/null"}) != 0) {
      GTEST_SKIP() << "danted not installed (tools/install-deps.sh installs dante-server)";
    }
    dir_ = fs::temp_directory_path() / ("vorlan-dante-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    user_ = "vlproxy" + std::to_string(getpid());
    std::mt19937_64 rng(std::random_device{}());
    password_ = "pw-" + std::to_string(rng());
    ASSERT_EQ(RunCommand({"useradd", "-M", "-s", "/usr/sbin/nologin", user_}), 0)
        << "useradd " << user_;
    userMade_ = true;
    // The password goes through a pipe, never through a command line.
    ASSERT_EQ(RunCommand({"chpasswd"}, user_ + ":" + password_ + "\n"), 0);

    uint16_t port = 0;
    const int probe = ListenOnLoopback(&port);
    ASSERT_GE(probe, 0);
    close(probe);
    proxyPort_ = port;
    const fs::path conf = dir_ / "danted.conf";
    std::ofstream(conf) << "logoutput: " << (dir_ / "danted.log").string() << "\n"
                        << "internal: 127.0.0.1 port = " << proxyPort_ << "\n"
                        << "external: 127.0.0.1\n"
                        << "socksmethod: username\n"
                        << "user.privileged: root\n"
                        << "user.unprivileged: nobody\n"
                        << "client pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n}\n"
                        << "socks pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n}\n";
    danted_ = fork();
    if (danted_ == 0) {
      const std::string c = conf.string(), p = (dir_ / "danted.pid").string();
      execlp("danted", "danted", "-f", c.c_str(), "-p", p.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(danted_, 0);
    // Ready once it accepts connections.
    for (int i = 0; i < 100; ++i) {
      const int fd = ConnectLoopback(proxyPort_);
      if (fd >= 0) {
        close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "danted did not listen on port " << proxyPort_;
  }

  void TearDown() override {
    if (danted_ > 0) {
      kill(danted_, SIGTERM);
      waitpid(danted_, nullptr, 0);
    }
    if (userMade_) EXPECT_EQ(RunCommand({"userdel", user_}), 0) << "userdel " << user_;
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  ProxySettings Settings(std::string host, uint16_t port, bool rightPassword) const {
    return {std::move(host), port, user_, rightPassword ? password_ : password_ + "x"};
  }

  fs::path dir_;
  std::string user_, password_;
  bool userMade_ = false;
  uint16_t proxyPort_ = 0;
  pid_t danted_ = -1;
};

// A loopback server that echoes one frame back, like a game server would
// answer a login.
class EchoServer {
 public:
  EchoServer() : fd_(ListenOnLoopback(&port_)) {
    thread_ = std::thread([this] {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return;
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      Bytes got;
      while (got.size() < kFrameSize) {
        Bytes more = ReadSome(c, 5000);
        if (more.empty()) break;
        got.insert(got.end(), more.begin(), more.end());
      }
      SendAll(c, got.data(), got.size());
      close(c);
    });
  }
  ~EchoServer() {
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  uint16_t port_ = 0;
  int fd_;
  std::thread thread_;
};

TEST_F(DanteProxy, AFrameGoesThroughToTheServerAndBack) {
  // By address (type 1) and by name (type 3), which the proxy resolves.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    EchoServer echo;
    const int fd = ConnectLoopback(proxyPort_);
    ASSERT_GE(fd, 0);
    Outcome o = Handshake(fd, Settings(host, echo.port(), true));
    ASSERT_TRUE(o.connected) << (o.failure ? DescribeProxyFailure(*o.failure) : "");
    EXPECT_TRUE(o.gameBytes.empty()) << "the server says nothing before the login";

    Frame login = MakeFrame(MsgType::Login);
    for (std::size_t i = 16; i < kFrameSize; ++i) login[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(SendAll(fd, login.data(), login.size()));
    Bytes back;
    while (back.size() < kFrameSize) {
      Bytes more = ReadSome(fd, 5000);
      if (more.empty()) break;
      back.insert(back.end(), more.begin(), more.end());
    }
    EXPECT_EQ(back, Bytes(login.begin(), login.end()));
    close(fd);
  }
}

TEST_F(DanteProxy, RefusalsEndWithTheirOwnMessage) {
  struct Case {
    const char* name;
    bool rightPassword;
    bool serverListening;
    ProxyError error;
    const char* text;
  } cases[] = {
      {"wrong password", false, true, ProxyError::kAuthRefused, "代理服务器用户验证失败！"},
      {"nothing at the game port", true, false, ProxyError::kConnectRefused,
       "通过代理连接主站失败！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t port = 0;
    const int listener = ListenOnLoopback(&port);
    ASSERT_GE(listener, 0);
    if (!c.serverListening) close(listener);
    const int fd = ConnectLoopback(proxyPort_);
    ASSERT_GE(fd, 0);
    const auto start = NowMs();
    Outcome o = Handshake(fd, Settings("127.0.0.1", port, c.rightPassword));
    EXPECT_LT(NowMs() - start, kProxyStepTimeoutMs) << "a refusal is not a stall";
    ASSERT_FALSE(o.connected);
    ASSERT_TRUE(o.failure);
    EXPECT_EQ(o.failure->error, c.error) << DescribeProxyFailure(*o.failure);
    EXPECT_EQ(ProxyRefusalText(*o.failure), c.text);
    close(fd);
    if (c.serverListening) close(listener);
  }
}

}  // namespace
}  // namespace vorlan::testing
