// The SOCKS5 handshake against a real proxy (support/dante.h), in front of a
// small echo server that stands in for the game server.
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
#include "support/dante.h"
#include "transport/socks5.h"

namespace vorlan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Uses the steady clock, so wall-clock changes cannot move the handshake's deadlines or the timing
// check.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// sin_port stays 0, so the kernel picks a free port, which getsockname reads back into *port. On
// any failure the socket is closed, -1 is returned and *port is left as it was.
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

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a closed peer into an
// error instead of SIGPIPE, and a zero or negative write gives false.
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
  // A close (0) and an error (-1) both give an empty buffer, just like a time-out. One call
  // returns at most 2048 bytes.
  buf.resize(r > 0 ? static_cast<std::size_t>(r) : 0);
  return buf;
}

// The handshake over a blocking socket, as the table drives it: write what
// it asks, feed what arrives, tell it about a close and about the time.
struct Outcome {
  bool connected = false;
  std::optional<ProxyFailure> failure;
  // Bytes that followed the proxy's final reply, from the game server, passed on with kConnected.
  Bytes gameBytes;
};

// Each action is carried out, then the proxy gets up to 100 ms to answer. A quiet interval lets
// CheckDeadline report a stalled step.
Outcome Handshake(int fd, const ProxySettings& settings) {
  ProxyHandshake h(settings);
  ProxyAction a = h.Start(NowMs());
  for (;;) {
    switch (a.kind) {
      case ProxyAction::Kind::kSend:
        // A failed write counts as the proxy closing; OnClosed supplies the failure.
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
      // Clears the last action so its bytes are not sent again on the next pass.
      a = {};
      continue;
    }
    uint8_t buf[512];
    const ssize_t r = recv(fd, buf, sizeof buf, 0);
    // Zero means the proxy closed and negative means an error; both end through OnClosed.
    if (r <= 0) return {false, h.OnClosed(), {}};
    a = h.OnProxyData(buf, static_cast<std::size_t>(r), NowMs());
  }
}

class DanteProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = Dante::SkipReason(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    ASSERT_TRUE(dante_.Start(&error)) << error;
    proxyPort_ = dante_.port();
  }

  // The wrong password is the right one with "x" appended, so it always differs.
  ProxySettings Settings(std::string host, uint16_t port, bool rightPassword) const {
    return {std::move(host), port, dante_.user(),
            rightPassword ? dante_.password() : dante_.password() + "x"};
  }

  Dante dante_;
  uint16_t proxyPort_ = 0;
};

// A loopback server that echoes one frame back, like a game server would
// answer a login.
class EchoServer {
 public:
  // port_ is declared before fd_, so its own default is set first and then overwritten by
  // ListenOnLoopback. The thread accepts one client within 5 s, gathers a full frame or whatever
  // came before 5 s of silence, and echoes it back.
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
  // The listener is shut down before the join and closed only after it, so the thread never polls
  // a descriptor that is closed or reused.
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
    // A connection through the proxy must not carry server bytes before the login.
    EXPECT_TRUE(o.gameBytes.empty()) << "the server says nothing before the login";

    Frame login = MakeFrame(MsgType::Login);
    // Bytes from 16 on get i*7 truncated to a byte, so byte 40 is 24. Any loss or reordering then
    // shows in the comparison.
    for (std::size_t i = 16; i < kFrameSize; ++i) login[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(SendAll(fd, login.data(), login.size()));
    Bytes back;
    // Stops at a full frame, or early if 5 s pass with nothing.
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
    // Takes a free port. In the no-server case it is closed at once, so the proxy's connect to it
    // is refused.
    const int listener = ListenOnLoopback(&port);
    ASSERT_GE(listener, 0);
    if (!c.serverListening) close(listener);
    const int fd = ConnectLoopback(proxyPort_);
    ASSERT_GE(fd, 0);
    const auto start = NowMs();
    Outcome o = Handshake(fd, Settings("127.0.0.1", port, c.rightPassword));
    // Finishing within one step's time-out shows the failure came from the proxy's reply, not from
    // CheckDeadline.
    EXPECT_LT(NowMs() - start, kProxyStepTimeoutMs) << "a refusal is not a stall";
    ASSERT_FALSE(o.connected);
    ASSERT_TRUE(o.failure);
    EXPECT_EQ(o.failure->error, c.error) << DescribeProxyFailure(*o.failure);
    EXPECT_EQ(ProxyRefusalText(*o.failure), c.text);
    close(fd);
    // The listener was already closed in the no-server case, so it is closed here only once.
    if (c.serverListening) close(listener);
  }
}

}  // namespace
}  // namespace vorlan::testing
