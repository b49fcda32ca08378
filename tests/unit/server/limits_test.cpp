// The server's limits on strangers, through real sockets: connections per
// address, frames per second, frames no client sends, and (in
// session_test.cpp) the login deadline and the send queue cap.
#include <gtest/gtest.h>

#include "harness.h"
#include "server/limits.h"
#include "server/wire.h"

namespace vorlan::server::testing {
namespace {

bool LogsIn(TestClient& c, const std::string& account) {
  c.Send(TestClient::LoginFrame(account));
  auto reply = c.Next();
  return reply && DecodeLoginReply(*reply).result == kLoginAccepted;
}

// Reads what `c` is sent until a frame matches, or the time is up.
template <typename Match>
bool Hears(TestClient& c, Match match, Ms within = Ms(3000)) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < until) {
    auto f = c.Next(Ms(100));
    if (f && match(*f)) return true;
  }
  return false;
}

TEST(Limits, OneAddressHoldsAtMostItsShareOfConnections) {
  ServerOptions o = TestOptions();
  o.maxPerAddress = 3;
  ServerFixture server(o);
  std::vector<std::unique_ptr<TestClient>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<TestClient>(server.port()));
  TestClient fourth(server.port());
  EXPECT_TRUE(fourth.ClosedWithin(Ms(1000))) << "one over the limit is closed at once";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(LogsIn(*held[i], "held" + std::to_string(i))) << i;

  held[0]->Close();
  // The server notices the close on its own time; a new connection fits once it has.
  bool admitted = false;
  for (int attempt = 0; attempt < 40 && !admitted; ++attempt) {
    TestClient again(server.port());
    admitted = LogsIn(again, "again");
    if (!admitted) std::this_thread::sleep_for(Ms(50));
  }
  EXPECT_TRUE(admitted) << "a closed connection frees its place";
}

TEST(Limits, AFloodIsCutOffAndTheTableGoesOnForTheOthers) {
  ServerOptions o = TestOptions();
  o.maxFramesPerSecond = 20;
  ServerFixture server(o);
  TestClient steady(server.port()), other(server.port()), flooder(server.port());
  ASSERT_TRUE(LogsIn(steady, "steady"));
  ASSERT_TRUE(LogsIn(other, "other"));
  ASSERT_TRUE(LogsIn(flooder, "flooder"));

  // Well under the rate for two seconds: never cut off.
  for (int i = 0; i < 20; ++i) {
    steady.Send(MakeFrame(MsgType::KeepAlive));
    std::this_thread::sleep_for(Ms(100));
  }
  // Five hundred frames at once: far over the burst of forty.
  std::vector<uint8_t> flood;
  const Frame keepAlive = MakeFrame(MsgType::KeepAlive);
  for (int i = 0; i < 500; ++i) flood.insert(flood.end(), keepAlive.begin(), keepAlive.end());
  flooder.SendBytes(flood.data(), flood.size());
  EXPECT_TRUE(flooder.ClosedWithin(Ms(3000)));
  EXPECT_TRUE(Hears(other, [](const Frame& f) { return IsType(f, MsgType::UserLeft) && DecodeUserLeft(f).account == "flooder"; }))
      << "the others hear that the flooder left";

  steady.Send(ChatFrame(0, "still playing"));
  EXPECT_TRUE(Hears(other, [](const Frame& f) { return IsType(f, MsgType::Chat) && DecodeChat(f).text == "still playing"; }));
  EXPECT_FALSE(steady.ClosedWithin(Ms(200)));
}

TEST(Limits, FramesNoClientSendsCloseTheConnectionAtTheLimit) {
  ServerOptions o = TestOptions();
  o.maxInvalidFrames = 5;
  ServerFixture server(o);
  for (bool loggedIn : {false, true}) {
    SCOPED_TRACE(loggedIn ? "seated" : "before login");
    TestClient c(server.port());
    if (loggedIn) {
      ASSERT_TRUE(LogsIn(c, "garbler"));
    }
    const Frame bad = MakeFrame(static_cast<MsgType>(77));
    Frame serverOnly = MakeFrame(MsgType::Deal);  // only ever sent by the server
    for (int i = 0; i < 4; ++i) {
      c.Send(i % 2 ? bad : serverOnly);
      c.Send(MakeFrame(MsgType::KeepAlive));  // valid frames do not reset the count
    }
    EXPECT_FALSE(c.ClosedWithin(Ms(300))) << "four are tolerated";
    c.Send(bad);
    EXPECT_TRUE(c.ClosedWithin(Ms(2000))) << "the fifth closes";
  }
}

// The rules of the gate itself, on a clock we set.
TEST(Limits, TheFrameGateRefillsAtTheSteadyRate) {
  using Clock = FrameGate::Clock;
  FrameGate gate({10, 20, 0});
  const Frame f = MakeFrame(MsgType::KeepAlive);
  Clock::time_point t{std::chrono::seconds(100)};
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(gate.Admit(f, t)) << i;
  EXPECT_FALSE(gate.Admit(f, t)) << "the burst is spent";
  t += std::chrono::milliseconds(500);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gate.Admit(f, t)) << "half a second earns five, " << i;
  EXPECT_FALSE(gate.Admit(f, t));
  t += std::chrono::seconds(60);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(gate.Admit(f, t)) << "a long pause refills only the burst, " << i;
  EXPECT_FALSE(gate.Admit(f, t));
  FrameGate open;
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(open.Admit(f, t)) << "no limits: everything passes";
}

}  // namespace
}  // namespace vorlan::server::testing
