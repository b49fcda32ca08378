// The table behind a SOCKS5 proxy, against a scripted proxy on the fake
// socket: what goes out at each step, the login after success, each
// refusal's message box, and a reconnect through the proxy.
#include <gtest/gtest.h>

#include "app/proxy.h"
#include "app/reconnect.h"
#include "transport/lobby_link.h"
#include "support/table_fixture.h"

namespace vorlan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Proxy type 5 at 127.0.0.1:1080 with user "user" and password "secretpw",
// to the game server 10.0.0.1:4000.
const std::string kProxyArgs =
    "alice$k3y-0123$10.0.0.1$4000$快乐大厅$5$127.0.0.1$1080$user$secretpw$0$$$0$0$";
// Greeting to a SOCKS5 proxy that offers two methods: no authentication and username/password.
const Bytes kGreeting = {5, 2, 0, 2};
// Username/password sub-negotiation. Each credential follows its length byte: 4 for "user" and 8
// for the password.
const Bytes kAuth = {1, 4, 'u', 's', 'e', 'r', 8, 's', 'e', 'c', 'r', 'e', 't', 'p', 'w'};
// IPv4 connect request for 10.0.0.1. The port is big-endian: 0x0F * 256 + 0xA0 = 3840 + 160 =
// 4000.
const Bytes kConnect = {5, 1, 0, 1, 10, 0, 0, 1, 0x0F, 0xA0};
const Bytes kConnectedV4 = {5, 0, 0, 1, 127, 0, 0, 1, 0x04, 0x38};

class ProxyTest : public TableFixture {
 protected:
  void StartThroughProxy() {
    ASSERT_TRUE(Start(kProxyArgs));
    EXPECT_EQ(fp.socket.host, "127.0.0.1");
    EXPECT_EQ(fp.socket.port, 1080);
    Tick(4);  // the connect job finds the proxy connected
  }
  // What the table wrote since the last call.
  Bytes Written() {
    // Clearing after reading means each call returns only bytes written since the last one. A bare
    // Written() call therefore just discards what went out so far.
    Bytes out = fp.socket.SentBytes();
    fp.socket.ClearSent();
    return out;
  }
  void FromProxy(const Bytes& b) { fp.socket.Deliver(b); }
  void ExpectNoLogin() {
    const auto posted = Posted();
    // On the proxy path, 771 reaches the lobby only after the connect reply. Until then the link
    // stays in handshake mode.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), 771u), 0);
    EXPECT_EQ(t().link.receiveMode, ReceiveMode::kProxyHandshake);
  }
};

TEST_F(ProxyTest, ThroughTheProxyTheLoginGoesOutAsOnADirectLine) {
  StartThroughProxy();
  EXPECT_EQ(Written(), kGreeting);
  // Method 2 makes the table send the credentials next. Method 0, as in the next test, goes
  // straight to the connect request.
  FromProxy({5, 2});
  EXPECT_EQ(Written(), kAuth);
  FromProxy({1, 0});
  EXPECT_EQ(Written(), kConnect);
  ExpectNoLogin();

  // The connect reply in two pieces, the second with the start of the
  // server's first frame behind it.
  const Frame reply = EncodeLoginReply({LoginResult::kAccepted, 2, 20, ""});
  // Three bytes of the ten-byte reply are not enough to act on, so the table writes nothing yet.
  FromProxy(Bytes(kConnectedV4.begin(), kConnectedV4.begin() + 3));
  EXPECT_TRUE(Written().empty());
  Bytes rest(kConnectedV4.begin() + 3, kConnectedV4.end());
  // The 100 frame bytes behind the reply must not be consumed by the handshake. They have to stay
  // buffered as the start of the login reply.
  rest.insert(rest.end(), reply.begin(), reply.begin() + 100);
  FromProxy(rest);
  const Bytes login = Written();
  EXPECT_EQ(login, Bytes(t().link.loginFrame.begin(), t().link.loginFrame.end()));
  EXPECT_EQ(login[kTypeByte], static_cast<uint8_t>(MsgType::Login));
  EXPECT_EQ(TickerLineOf(t(), 0), "连接代理服务器成功！");
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{771})) << "through a proxy the lobby hears only 771";
  EXPECT_TRUE(t().link.awaitingLoginReply);
  EXPECT_EQ(t().link.receiveMode, ReceiveMode::kDirect);

  // The reply can only be read whole if the earlier 100 bytes were kept and joined with these.
  FromProxy(Bytes(reply.begin() + 100, reply.end()));
  Tick(2);
  EXPECT_TRUE(t().link.reconnectAllowed) << "the login reply was read whole";
  EXPECT_TRUE(fp.dialogs.boxes.empty());
}

TEST_F(ProxyTest, TheTableWaitsForItsLoginAndWatchesTheLineFromTheProxysConnect) {
  ASSERT_TRUE(Start(kProxyArgs));
  // The browser's proxy setting is host:port followed by the user and the password, separated by
  // spaces.
  EXPECT_EQ(fp.browser.proxy, "127.0.0.1:1080 user secretpw") << "web pages go through it too";
  EXPECT_FALSE(t().link.awaitingLoginReply);
  EXPECT_FALSE(t().link.jobs[kJobMonitor].enabled);
  Tick(4);  // the connect job finds the proxy connected
  ASSERT_EQ(Written(), kGreeting);
  EXPECT_TRUE(t().link.awaitingLoginReply) << "set once the proxy is connected";
  EXPECT_TRUE(t().link.jobs[kJobMonitor].enabled) << "the connection monitor runs from then on";
  EXPECT_TRUE(Posted().empty()) << "no 22 on the proxy's path";

  // The lobby asking meanwhile hears that the table waits for its login,
  // and the handshake goes on.
  fp.windows.ToTable(kLobbyConnected, 0);
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{kLobbyAwaitingLogin}));
  // With method 0, no credentials are sent and the connect request follows at once.
  FromProxy({5, 0});
  EXPECT_EQ(Written(), kConnect);
  FromProxy(kConnectedV4);
  EXPECT_EQ(Written(), Bytes(t().link.loginFrame.begin(), t().link.loginFrame.end()));
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{kLobbyAwaitingLogin, 771}));
}

TEST_F(ProxyTest, EachRefusalShowsItsOwnMessageAndClosesTheLine) {
  struct Case {
    const char* name;
    std::vector<Bytes> replies;  // the proxy's answers, step by step
    bool stall;                  // then nothing more
    bool hangUp;                 // then the proxy closes the connection
    const char* text;
  } cases[] = {
      {"no acceptable method", {{5, 0xFF}}, false, false, "请求代理失败！"},
      {"not version 5", {{4, 0}}, false, false, "请求代理失败！"},
      {"password refused", {{5, 2}, {1, 1}}, false, false, "代理服务器用户验证失败！"},
      {"connect refused", {{5, 0}, {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}}, false, false,
       "通过代理连接主站失败！"},
      {"stalled greeting", {}, true, false, "请求代理失败！"},
      {"stalled authentication", {{5, 2}, {1}}, true, false, "代理服务器用户验证失败！"},
      {"hung up during the connect", {{5, 0}, {5, 0, 0}}, false, true, "通过代理连接主站失败！"},
  };
  // Each case gets its own fake platform and table, so no socket, dialog or clock state carries
  // over. Stderr is captured so the log can be checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::FakePlatform other;
    other.windows.open.insert(kLobby);
    Table table(other.platform);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(TableStartup(table, kProxyArgs));
    // 200 ms lets the connect job reach the proxy and send the greeting before any reply is
    // delivered.
    other.loop.Advance(200);
    const int64_t started = other.loop.NowMs();
    for (const Bytes& r : c.replies) other.socket.Deliver(r);
    if (c.hangUp) other.socket.PeerCloses();
    // Stalled cases go past the proxy step timeout, so the timeout alone must end the handshake.
    if (c.stall) other.loop.Advance(kProxyStepTimeoutMs + 100);
    other.loop.Advance(100);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(other.dialogs.boxes.size(), 1u);
    EXPECT_EQ(other.dialogs.boxes[0].first, c.text);
    EXPECT_EQ(TickerLine(table, 0), c.text);
    EXPECT_EQ(other.socket.State(), SocketState::Closed);
    EXPECT_FALSE(table.link.awaitingLoginReply) << "no login frame goes out";
    EXPECT_EQ(table.link.receiveMode, ReceiveMode::kDirect);
    EXPECT_FALSE(other.loop.exitCode());
    // Counted from the first reply, every case fails within one step timeout plus 300 ms. A stall
    // spends kProxyStepTimeoutMs + 100, then 100 more.
    EXPECT_LE(other.loop.NowMs() - started, kProxyStepTimeoutMs + 300);
    // The proxy password must never appear in the log, even though the cause of the failure is
    // logged.
    EXPECT_EQ(log.find("secretpw"), std::string::npos) << log;
    EXPECT_NE(log.find("proxy"), std::string::npos) << "the cause is logged";
  }
}

TEST_F(ProxyTest, AProxyThatCannotBeReachedEndsTheWaitAtOnce) {
  // A refused connect must end the proxy wait at once, without a message box and without waiting
  // for any step timeout.
  fp.socket.refuseConnects = true;
  ASSERT_TRUE(Start(kProxyArgs));
  Tick(5);
  EXPECT_EQ(TickerLineOf(t(), 0), kProxyUnreachableText);
  EXPECT_FALSE(t().link.jobs[kJobConnect].enabled);
  EXPECT_EQ(t().link.receiveMode, ReceiveMode::kDirect);
  EXPECT_TRUE(Written().empty());
  EXPECT_FALSE(fp.loop.exitCode());
}

TEST_F(ProxyTest, AFloodingProxyEndsTheStay) {
  StartThroughProxy();
  // kProxyBufferSize bytes fill the handshake buffer. The table shows no box, restores the lobby
  // and exits with the ring-overflow code.
  FromProxy(Bytes(kProxyBufferSize, 5));
  EXPECT_TRUE(fp.dialogs.boxes.empty());
  EXPECT_EQ(SysCommands().back(), kScRestore);
  EXPECT_EQ(fp.loop.exitCode(), kExitRingOverflow);
}

TEST_F(ProxyTest, AReconnectGoesThroughTheProxyAgain) {
  StartThroughProxy();
  FromProxy({5, 0});
  FromProxy(kConnectedV4);
  LoginAccepted();
  DealMsg deal;
  deal.handNumber = 9;
  Receive(EncodeDeal(deal));
  Tick(2);
  ASSERT_TRUE(t().table.handRunning);
  Written();

  // The line drops during a running hand. After one reconnect interval, the table opens the proxy
  // again rather than the game server.
  fp.socket.PeerCloses();
  Advance(kReconnectIntervalMs + 300);
  EXPECT_EQ(fp.socket.host, "127.0.0.1");
  EXPECT_EQ(fp.socket.port, 1080);
  // The handshake must come first on the new line. A frame queued before it would corrupt the
  // greeting.
  EXPECT_EQ(Written(), kGreeting) << "nothing queued leaks into the handshake";
  FromProxy({5, 0});
  EXPECT_EQ(Written(), kConnect);
  FromProxy(kConnectedV4);
  const Bytes request = Written();
  // After the connect reply, exactly one frame goes out: the reconnect request, carrying the hand
  // number 9 from the deal.
  ASSERT_EQ(request.size(), kFrameSize);
  Frame asFrame{};
  std::copy(request.begin(), request.end(), asFrame.begin());
  const std::optional<LoginMsg> reconnect = DecodeLogin(asFrame);
  ASSERT_TRUE(reconnect.has_value());
  EXPECT_TRUE(reconnect->reconnect);
  EXPECT_EQ(reconnect->handNumber, 9u);
  // Once the line is back, another interval must pass without the reconnect timer firing again.
  Advance(kReconnectIntervalMs);
  EXPECT_FALSE(t().timers.reconnect->Enabled());
}

}  // namespace
}  // namespace vorlan::testing
