// The game connection on a plain socket: connecting by address and by name,
// failures reported as failed connects, bytes both ways, the peer's close
// after its last bytes, and our close still delivering what was sent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_socket.h"

namespace vorlan::testing {
namespace {

// A listening loopback socket; the test accepts and talks by hand.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (peer_ >= 0) close(peer_);
    close(fd_);
  }
  uint16_t port() const { return port_; }
  int Accept() { return peer_ = accept(fd_, nullptr, nullptr); }
  int peer() const { return peer_; }

 private:
  int fd_ = -1, peer_ = -1;
  uint16_t port_ = 0;
};

// A port with nothing listening: bound, never listened on.
uint16_t ClosedPort(int& holder) {
  holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// Everything the peer reads up to the end; `cleanEnd` tells a close (FIN)
// from a reset.
std::string ReadPeer(int fd, bool& cleanEnd) {
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  cleanEnd = n == 0;
  return out;
}

class GameSocketTest : public ::testing::Test {
 protected:
  GameSocketTest() {
    socket.onDataArrival = [this] {
      auto bytes = socket.ReadAll();
      received.insert(received.end(), bytes.begin(), bytes.end());
    };
    socket.onPeerClosed = [this] {
      closedAfter = received.size();
      ++peerClosed;
    };
  }
  // Long enough for a slow name server to say a name does not exist.
  bool Wait(const std::function<bool()>& done) { return loop.WaitPumping(20000, done); }
  std::string Received() const { return std::string(received.begin(), received.end()); }

  qt::QtEventLoop loop;
  qt::QtSocket socket{loop};
  std::vector<uint8_t> received;
  std::size_t closedAfter = 0;
  int peerClosed = 0;
};

TEST_F(GameSocketTest, ConnectsByAddressOrNameAndCarriesBytesBothWays) {
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    Listener server;
    received.clear();
    socket.Connect(host, server.port());
    EXPECT_EQ(socket.State(), SocketState::Connecting);
    ASSERT_TRUE(Wait([&] { return socket.State() == SocketState::Connected; }));
    EXPECT_FALSE(socket.ConnectFailed());
    ASSERT_GE(server.Accept(), 0);
    const std::string hello = "login frame";
    socket.Send(reinterpret_cast<const uint8_t*>(hello.data()), hello.size());
    char buf[64] = {};
    ASSERT_EQ(read(server.peer(), buf, sizeof buf), static_cast<ssize_t>(hello.size()));
    EXPECT_EQ(std::string(buf, hello.size()), hello);
    ASSERT_EQ(write(server.peer(), "reply", 5), 5);
    ASSERT_TRUE(Wait([&] { return Received() == "reply"; }));
    socket.Close();
    EXPECT_EQ(socket.State(), SocketState::Closed);
  }
}

TEST_F(GameSocketTest, AFailedConnectIsReportedAndLeavesTheSocketClosed) {
  int holder = -1;
  struct Case {
    const char* what;
    std::string host;
    uint16_t port;
  } cases[] = {
      {"a refused port", "127.0.0.1", ClosedPort(holder)},
      {"a name that does not resolve", "no-such-host.invalid", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    socket.Connect(c.host, c.port);
    ASSERT_TRUE(Wait([&] { return socket.ConnectFailed(); }));
    EXPECT_EQ(socket.State(), SocketState::Closed);
    EXPECT_EQ(peerClosed, 0) << "a connection that never was is not closed by a peer";
  }
  close(holder);
}

TEST_F(GameSocketTest, ThePeersLastBytesArriveBeforeItsClose) {
  Listener server;
  socket.Connect("127.0.0.1", server.port());
  ASSERT_TRUE(Wait([&] { return socket.State() == SocketState::Connected; }));
  ASSERT_GE(server.Accept(), 0);
  ASSERT_EQ(write(server.peer(), "last words", 10), 10);
  shutdown(server.peer(), SHUT_WR);
  ASSERT_TRUE(Wait([&] { return peerClosed > 0; }));
  EXPECT_EQ(Received(), "last words");
  EXPECT_EQ(closedAfter, 10u);
  EXPECT_EQ(socket.State(), SocketState::Closed);
  const std::string late = "x";
  socket.Send(reinterpret_cast<const uint8_t*>(late.data()), late.size());  // dropped, no crash
}

TEST_F(GameSocketTest, OurCloseEndsTheConnectionAfterWhatWasSentEvenOverUnreadBytes) {
  Listener server;
  socket.Connect("127.0.0.1", server.port());
  ASSERT_TRUE(Wait([&] { return socket.State() == SocketState::Connected; }));
  ASSERT_GE(server.Accept(), 0);
  // Bytes from the server still waiting in our socket, the event loop not
  // yet run, then the leave frame and the close at once: closing over
  // unread bytes would reset the connection instead of ending it.
  ASSERT_EQ(write(server.peer(), "unread", 6), 6);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::vector<uint8_t> leave(272, 0x5a);
  socket.Send(leave.data(), leave.size());
  socket.Close();
  bool cleanEnd = false;
  EXPECT_EQ(ReadPeer(server.peer(), cleanEnd), std::string(272, 0x5a));
  EXPECT_TRUE(cleanEnd) << "the connection was reset, not closed";
}

}  // namespace
}  // namespace vorlan::testing
