// The SOCKS5 handshake against scripted proxy replies, fed in every split.
#include "transport/socks5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlan::testing {
namespace {

using Bytes = std::vector<uint8_t>;
using Kind = ProxyAction::Kind;

// Turns a string into its bytes with no terminator, so each length byte in the messages below
// counts characters only.
Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Appends b to the copy a and returns it, so nested calls can build each message from its header,
// length byte and text.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Greeting of version 5 that offers two methods, 0 (none) and 2 (user name and password); every
// script writes it first.
const Bytes kGreeting = {5, 2, 0, 2};
// "user" / "secret": 1, 4, u s e r, 6, s e c r e t — 13 bytes.
const Bytes kAuth = Cat(Cat({1, 4}, Str("user")), Cat({6}, Str("secret")));
// Connect command with address type 1; the port is big-endian, 31 * 256 + 64 = 8000, the port that
// Settings gives.
const Bytes kConnectIp = {5, 1, 0, 1, 192, 168, 1, 20, 31, 64};  // 192.168.1.20:8000
// Success reply that binds an IPv4 address: 4 header bytes, 4 address bytes and 2 port bytes, 10
// in all.
const Bytes kReplyIp = {5, 0, 0, 1, 127, 0, 0, 1, 0x9C, 0x40};
// Success reply that binds a name: type 3, length 9, the nine letters and a port, so 4 + 1 + 9 + 2
// = 16 bytes.
const Bytes kReplyName = Cat(Cat({5, 0, 0, 3, 9}, Str("localhost")), {0x1F, 0x40});
// Success reply that binds an IPv6 address: type 4 takes 16 address bytes, so 4 + 16 + 2 = 22
// bytes.
const Bytes kReplyV6 = Cat(Cat({5, 0, 0, 4}, Bytes(16, 0xAB)), {0x12, 0x34});
const Bytes kGame = {0, 0, 0, 29, 0xEE, 0xFF};  // the start of the game stream

// Port 8000 and the credentials encoded in kAuth, so the last two bytes of every connect request
// match these settings.
ProxySettings Settings(std::string host = "192.168.1.20") {
  return ProxySettings{std::move(host), 8000, "user", "secret"};
}

struct Exchange {
  Bytes request;  // what the handshake must write
  Bytes reply;    // what the proxy answers
};

// How a script ends: connected, or refused at a stage with an error.
struct End {
  bool connects;
  ProxyStage stage;
  ProxyError error;
  // The proxy's reply code, compared with the failure's code; it is 0 where a stage fails for
  // another reason.
  uint8_t code;
};
// Stage and error are not read once connects is true, because RunScript returns before it checks
// them.
const End kConnects{true, ProxyStage::kConnect, {}, 0};
End Refused(ProxyStage stage, ProxyError error, uint8_t code = 0) {
  return {false, stage, error, code};
}

struct Script {
  const char* name;
  ProxySettings settings;
  std::vector<Exchange> steps;
  Bytes trailing;  // game bytes right behind the last reply
  End end;
};

const ProxyStage G = ProxyStage::kGreeting, A = ProxyStage::kAuth, C = ProxyStage::kConnect;
// A host name goes with address type 3 and a length byte, which is 18 here.
const Bytes kConnectName = Cat(Cat({5, 1, 0, 3, 18}, Str("tables.vorlan.test")), {31, 64});
// Four dotted numbers with one above 255 do not parse as IPv4, so the text goes out as a 10-byte
// name.
const Bytes kConnectOutOfRange = Cat(Cat({5, 1, 0, 3, 10}, Str("10.0.0.256")), {31, 64});

// Each script lists its exchanges in order, and a failing script stops at the exchange whose reply
// is refused. Method 1 counts as malformed because the greeting offered only 0 and 2.
std::vector<Script> Scripts() {
  const ProxySettings ip = Settings();
  // {5, 0} picks no authentication and leads straight to the connect; {5, 2} picks user and
  // password, so the 13-byte kAuth request follows, and {1, 0} accepts it.
  const Exchange noAuth{kGreeting, {5, 0}}, userAuth{kGreeting, {5, 2}}, authOk{kAuth, {1, 0}};
  // clang-format off
  return {
      {"no authentication", ip, {noAuth, {kConnectIp, kReplyIp}}, kGame, kConnects},
      {"user and password", ip, {userAuth, authOk, {kConnectIp, kReplyIp}}, kGame, kConnects},
      {"bound address as a name", ip, {noAuth, {kConnectIp, kReplyName}}, kGame, kConnects},
      {"bound address IPv6", ip, {userAuth, authOk, {kConnectIp, kReplyV6}}, kGame, kConnects},
      {"no trailing bytes", ip, {noAuth, {kConnectIp, kReplyIp}}, {}, kConnects},
      {"host name goes as address type 3", Settings("tables.vorlan.test"),
       {noAuth, {kConnectName, kReplyIp}}, kGame, kConnects},
      {"dotted but out of range is a name", Settings("10.0.0.256"),
       {noAuth, {kConnectOutOfRange, kReplyIp}}, {}, kConnects},
      {"method 0xFF", ip, {{kGreeting, {5, 0xFF}}}, {}, Refused(G, ProxyError::kNoAcceptableMethod)},
      {"greeting of version 4", ip, {{kGreeting, {4, 0}}}, {}, Refused(G, ProxyError::kMalformedReply)},
      {"method not offered", ip, {{kGreeting, {5, 1}}}, {}, Refused(G, ProxyError::kMalformedReply)},
      {"password refused", ip, {userAuth, {kAuth, {1, 1}}}, {}, Refused(A, ProxyError::kAuthRefused)},
      {"auth reply of version 5", ip, {userAuth, {kAuth, {5, 0}}}, {},
       Refused(A, ProxyError::kMalformedReply)},
      {"connect refused by rule set", ip, {noAuth, {kConnectIp, {5, 2}}}, {},
       Refused(C, ProxyError::kConnectRefused, 2)},
      {"connect reply of version 4", ip, {noAuth, {kConnectIp, {4, 0}}}, {},
       Refused(C, ProxyError::kMalformedReply)},
      {"connect reply of address type 2", ip, {noAuth, {kConnectIp, {5, 0, 0, 2}}}, {},
       Refused(C, ProxyError::kMalformedReply)},
  };
  // clang-format on
}

// Runs a script with the proxy's bytes cut into chunks of `chunk` bytes
// (0 = each reply in one piece) and checks that the handshake acts exactly
// when a reply is complete, never earlier, and hands back what follows.
void RunScript(const Script& s, std::size_t chunk) {
  // One test runs every script at every split, so each failure names its script and chunk.
  SCOPED_TRACE(std::string(s.name) + ", chunk " + std::to_string(chunk));
  ProxyHandshake h(s.settings);
  ProxyAction a = h.Start(0);
  for (std::size_t i = 0; i < s.steps.size(); ++i) {
    const Exchange& step = s.steps[i];
    ASSERT_EQ(a.kind, Kind::kSend) << "before step " << i;
    ASSERT_EQ(a.bytes, step.request) << "request of step " << i;
    // After each send the step counter reads 2 for the greeting, 4 for the auth request (which
    // begins with 1) and 6 for the connect.
    EXPECT_EQ(h.proxyStep(), 2 * (i == 0 ? 1 : step.request[0] == 1 ? 2 : 3));
    const bool last = i + 1 == s.steps.size();
    // Trailing game bytes come only behind the last reply, in the same arrival as it.
    const Bytes wire = last ? Cat(step.reply, s.trailing) : step.reply;
    const std::size_t piece = chunk == 0 ? wire.size() : chunk;
    std::size_t fed = 0;
    // Clears the previous send so that the loop below, which feeds data only while the action is a
    // wait, starts afresh.
    a = {};
    while (fed < wire.size() && a.kind == Kind::kWait) {
      const std::size_t n = std::min(piece, wire.size() - fed);
      a = h.OnProxyData(wire.data() + fed, n, 100);
      fed += n;
    }
    ASSERT_NE(a.kind, Kind::kWait) << "a whole reply of step " << i << " is waited for";
    ASSERT_GE(fed, step.reply.size()) << "acted on step " << i << " before its reply was complete";
    // The handshake must act on the piece that completes the reply, so fewer than piece bytes can
    // lie past it: a 10-byte reply in chunks of 3 is fed 3, 6, 9, 12, and 12 - 10 = 2 < 3.
    ASSERT_LT(fed - step.reply.size(), piece) << "acted late on step " << i;
    if (a.kind == Kind::kConnected) {
      // What came with the reply is handed back; the rest would have gone
      // straight to the receive ring.
      Bytes game = Cat(a.bytes, Bytes(wire.begin() + fed, wire.end()));
      // With chunk 7 on the no-authentication script, feeding stops at byte 14 of 16: a.bytes
      // holds bytes 10 to 13, and the last two are appended to make the six game bytes.
      EXPECT_EQ(game, s.trailing);
    }
  }
  if (s.end.connects) {
    ASSERT_EQ(a.kind, Kind::kConnected);
    // Once connected, received data goes straight through and no longer passes the handshake.
    EXPECT_EQ(h.receiveMode(), ReceiveMode::kDirect);
    EXPECT_FALSE(h.OnClosed()) << "a closed game connection is no longer the proxy's business";
    // A time far past any step limit still raises nothing after success.
    EXPECT_FALSE(h.CheckDeadline(1'000'000));
    return;
  }
  ASSERT_EQ(a.kind, Kind::kFailed);
  ASSERT_TRUE(a.failure);
  EXPECT_EQ(a.failure->stage, s.end.stage);
  EXPECT_EQ(a.failure->error, s.end.error);
  EXPECT_EQ(a.failure->code, s.end.code);
  EXPECT_EQ(h.receiveMode(), ReceiveMode::kProxyHandshake);
  // Nothing more happens on a failed handshake.
  const uint8_t more[] = {5, 0};
  EXPECT_EQ(h.OnProxyData(more, 2, 200).kind, Kind::kWait);
  EXPECT_FALSE(h.OnClosed());
}

TEST(Socks5Handshake, ScriptsEndRightWhateverTheSplit) {
  for (const Script& s : Scripts()) {
    // Sizes from 1 to 23 cut the replies at many offsets, and some sizes are larger than a whole
    // reply; 0 sends each reply whole.
    for (std::size_t chunk : {0, 1, 2, 3, 4, 5, 7, 11, 23}) RunScript(s, chunk);
  }
}

TEST(Socks5Handshake, EachStageHasItsOwnMessage) {
  struct Case {
    ProxyStage stage;
    ProxyError error;
    const char* text;
  } cases[] = {
      {G, ProxyError::kNoAcceptableMethod, "请求代理失败！"},
      {G, ProxyError::kStalled, "请求代理失败！"},
      {A, ProxyError::kAuthRefused, "代理服务器用户验证失败！"},
      {A, ProxyError::kCredentialsTooLong, "代理服务器用户验证失败！"},
      {C, ProxyError::kConnectRefused, "通过代理连接主站失败！"},
      {C, ProxyError::kClosed, "通过代理连接主站失败！"},
      {C, ProxyError::kOverflow, ""},  // no message: back to the lobby
  };
  // Each stage's two errors share one text, except that an overflow at the connect stage gets the
  // empty text.
  for (const Case& c : cases) EXPECT_EQ(ProxyRefusalText({c.stage, c.error, 0}), c.text);
}

TEST(Socks5Handshake, EveryConnectFailureCodeIsARefusalOfTheConnect) {
  // Every nonzero reply code up to 255 must fail the connect and keep that very code.
  for (int code = 1; code <= 255; ++code) {
    ProxyHandshake h(Settings());
    h.Start(0);
    const uint8_t greet[] = {5, 0};
    ASSERT_EQ(h.OnProxyData(greet, 2, 0).kind, Kind::kSend);
    const uint8_t reply[] = {5, static_cast<uint8_t>(code), 0, 1, 0, 0, 0, 0, 0, 0};
    ProxyAction a = h.OnProxyData(reply, sizeof reply, 0);
    ASSERT_EQ(a.kind, Kind::kFailed) << code;
    EXPECT_EQ(a.failure->error, ProxyError::kConnectRefused);
    EXPECT_EQ(a.failure->code, code);
    // The log line must name the code in the form "code N".
    EXPECT_NE(DescribeProxyFailure(*a.failure).find("code " + std::to_string(code)),
              std::string::npos);
  }
}

// The proxy hangs up after any number of bytes of the user/password
// handshake: the step that was running fails, with its own message.
TEST(Socks5Handshake, ACutAtEveryOffsetFailsTheRunningStep) {
  // The user-and-password path ends with the 16-byte name reply, so cuts fall at many offsets
  // inside every stage.
  const std::vector<Exchange> steps = {
      {kGreeting, {5, 2}}, {kAuth, {1, 0}}, {kConnectIp, kReplyName}};
  const ProxyStage stages[] = {G, A, C};
  for (std::size_t cutStep = 0; cutStep < steps.size(); ++cutStep) {
    // cutAt stops one short of the reply's size, so the reply is never complete when the proxy
    // hangs up.
    for (std::size_t cutAt = 0; cutAt < steps[cutStep].reply.size(); ++cutAt) {
      SCOPED_TRACE("step " + std::to_string(cutStep) + " after " + std::to_string(cutAt) +
                   " bytes");
      ProxyHandshake h(Settings());
      ASSERT_EQ(h.Start(0).kind, Kind::kSend);
      for (std::size_t i = 0; i < cutStep; ++i) {
        ASSERT_EQ(h.OnProxyData(steps[i].reply.data(), steps[i].reply.size(), 0).kind, Kind::kSend);
      }
      // A cut at 0 means the proxy hung up before it sent anything for this step.
      if (cutAt > 0) {
        ASSERT_EQ(h.OnProxyData(steps[cutStep].reply.data(), cutAt, 0).kind, Kind::kWait);
      }
      auto failure = h.OnClosed();
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->stage, stages[cutStep]);
      EXPECT_EQ(failure->error, ProxyError::kClosed);
      EXPECT_FALSE(h.OnClosed()) << "one failure only";
    }
  }
}

TEST(Socks5Handshake, AStalledStepFailsAfterItsTimeLimit) {
  ProxyHandshake h(Settings());
  ASSERT_EQ(h.Start(1000).kind, Kind::kSend);
  EXPECT_FALSE(h.CheckDeadline(1000 + kProxyStepTimeoutMs - 1));
  // A reply just in time starts the clock of the next step.
  const uint8_t greet[] = {5, 2};
  // A complete reply at 9000 restarts the clock, so this step's limit counts from 9000 and not
  // from 1000.
  ASSERT_EQ(h.OnProxyData(greet, 2, 9000).kind, Kind::kSend);
  EXPECT_FALSE(h.CheckDeadline(9000 + kProxyStepTimeoutMs - 1));
  // Half a reply does not keep the step alive.
  const uint8_t half[] = {1};
  ASSERT_EQ(h.OnProxyData(half, 1, 15000).kind, Kind::kWait);
  // The limit counts from 9000, the last complete reply, even though a byte arrived at 15000.
  auto failure = h.CheckDeadline(9000 + kProxyStepTimeoutMs);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->stage, A);
  EXPECT_EQ(failure->error, ProxyError::kStalled);
  EXPECT_EQ(ProxyRefusalText(*failure), "代理服务器用户验证失败！");
}

TEST(Socks5Handshake, LongCredentialsAndUnsendableHostsAreRefusedBeforeAnythingIsSent) {
  // 255 is the largest value a one-byte length field holds, and 256 is one past it.
  const std::string max(255, 'x'), over(256, 'x');
  struct Case {
    ProxySettings settings;
    bool sends;
    ProxyStage stage;
    ProxyError error;
  } cases[] = {
      {{"10.0.0.1", 1, max, max}, true, {}, {}},
      {{"10.0.0.1", 1, over, "pw"}, false, A, ProxyError::kCredentialsTooLong},
      {{"10.0.0.1", 1, "user", over}, false, A, ProxyError::kCredentialsTooLong},
      {{max, 1, "user", "pw"}, true, {}, {}},
      {{over, 1, "user", "pw"}, false, C, ProxyError::kBadHost},
      {{"", 1, "user", "pw"}, false, C, ProxyError::kBadHost},
  };
  // Refusals come straight from Start with no request bytes: credentials fail at the auth stage
  // and hosts at the connect stage, so nothing reaches the proxy at all. The 255-x host is not
  // dotted and fits as a name.
  for (const Case& c : cases) {
    ProxyHandshake h(c.settings);
    ProxyAction a = h.Start(0);
    if (c.sends) {
      EXPECT_EQ(a.kind, Kind::kSend);
      continue;
    }
    ASSERT_EQ(a.kind, Kind::kFailed);
    EXPECT_TRUE(a.bytes.empty());
    EXPECT_EQ(a.failure->stage, c.stage);
    EXPECT_EQ(a.failure->error, c.error);
  }
  // 255 bytes each still fit: 1 + 1 + 255 + 1 + 255.
  ProxyHandshake h({"10.0.0.1", 1, max, max});
  h.Start(0);
  const uint8_t greet[] = {5, 2};
  // {5, 2} selects user and password, so the next send is the auth request.
  EXPECT_EQ(h.OnProxyData(greet, 2, 0).bytes.size(), 513u);
}

TEST(Socks5Handshake, MoreThan1023WaitingBytesOverflowTheProxyBuffer) {
  // The connect reply and 1013 game bytes fill 1023 bytes: still handed back.
  for (std::size_t game : {1013u, 1014u}) {
    ProxyHandshake h(Settings());
    h.Start(0);
    const uint8_t greet[] = {5, 0};
    // {5, 0} skips authentication, so the next reply is the connect reply.
    h.OnProxyData(greet, 2, 0);
    const Bytes wire = Cat(kReplyIp, Bytes(game, 7));
    ProxyAction a = h.OnProxyData(wire.data(), wire.size(), 0);
    if (game == 1013) {
      ASSERT_EQ(a.kind, Kind::kConnected);
      EXPECT_EQ(a.bytes.size(), game);
    } else {
      // At 1014 game bytes the arrival is 1024 bytes, one past the buffer, and the handshake fails
      // instead of handing anything back.
      ASSERT_EQ(a.kind, Kind::kFailed);
      EXPECT_EQ(a.failure->error, ProxyError::kOverflow);
      EXPECT_EQ(ProxyRefusalText(*a.failure), "");
    }
  }
}

TEST(Socks5Handshake, BytesBehindAGreetingReplyAreGarbage) {
  // The proxy speaks only when asked; more than its reply in one arrival
  // means the stream is not what the handshake thinks it is.
  ProxyHandshake h(Settings());
  h.Start(0);
  const uint8_t reply[] = {5, 0, 9};
  ProxyAction a = h.OnProxyData(reply, sizeof reply, 0);
  ASSERT_EQ(a.kind, Kind::kFailed);
  EXPECT_EQ(a.failure->stage, G);
  EXPECT_EQ(a.failure->error, ProxyError::kMalformedReply);
}

TEST(Socks5Handshake, StartingAgainBeginsFromTheGreeting) {
  // A reconnect through the proxy reuses the handshake after a failure.
  ProxyHandshake h(Settings());
  h.Start(0);
  const uint8_t refused[] = {5, 0xFF};
  ASSERT_EQ(h.OnProxyData(refused, 2, 0).kind, Kind::kFailed);
  // Starting again at 50,000 puts the step back to the greeting and starts the clock at the new
  // time.
  ProxyAction a = h.Start(50'000);
  ASSERT_EQ(a.kind, Kind::kSend);
  EXPECT_EQ(a.bytes, kGreeting);
  EXPECT_EQ(h.proxyStep(), proxy_step::kGreetingSent);
  EXPECT_FALSE(h.CheckDeadline(50'000 + kProxyStepTimeoutMs - 1));
  const uint8_t ok[] = {5, 0};
  // After the restart, method 0 leads straight to the same connect request as the first run.
  EXPECT_EQ(h.OnProxyData(ok, 2, 50'001).bytes, kConnectIp);
}

TEST(Socks5Handshake, TheLogLineNeverCarriesThePassword) {
  ProxyHandshake h({"10.0.0.1", 1, "user", "hunter2-secret"});
  h.Start(0);
  const uint8_t greet[] = {5, 2}, refused[] = {1, 1};
  h.OnProxyData(greet, 2, 0);
  ProxyAction a = h.OnProxyData(refused, 2, 0);
  ASSERT_TRUE(a.failure);
  const std::string line = DescribeProxyFailure(*a.failure);
  // The failure text names the stage and the refusal only, and the password must not appear in it.
  EXPECT_EQ(line, "proxy authentication: user name or password refused");
  EXPECT_EQ(line.find("hunter2"), std::string::npos);
}

TEST(Socks5Handshake, OnlyFourDecimalNumbersAreAnIpv4Address) {
  struct Case {
    const char* host;
    bool ip;
  } cases[] = {
      {"10.0.0.1", true},   {"255.255.255.255", true}, {"0.0.0.0", true},  {"256.0.0.1", false},
      {"1.2.3", false},     {"1.2.3.4.5", false},      {"1..2.3", false},  {"1.2.3.4 ", false},
      {"", false},          {"1234.1.1.1", false},     {"a.b.c.d", false}, {"-1.2.3.4", false},
      {"localhost", false}, {"1.2.3.", false},
  };
  // Only exactly four dot-separated decimal numbers from 0 to 255 parse; empty parts, signs,
  // letters, a trailing dot or space, and three or five parts all fail.
  for (const Case& c : cases) EXPECT_EQ(ParseDottedIpv4(c.host).has_value(), c.ip) << c.host;
  EXPECT_EQ(*ParseDottedIpv4("192.168.1.20"), (std::array<uint8_t, 4>{192, 168, 1, 20}));
}

}  // namespace
}  // namespace vorlan::testing
