// The server's limits on strangers, through real sockets: connections per
// address, frames per second, frames no client sends, and (in
// session_test.cpp) the login deadline and the send queue cap.
#include <gtest/gtest.h>

#include "harness.h"
#include "server/limits.h"
#include "keys/session_key.h"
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

TEST(Limits, IPv6CountsByItsSlash64AndIPv4Exactly) {
  const struct {
    const char* address;
    const char* group;
  } cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      {"203.0.113.8", "203.0.113.8"},
      {"::ffff:203.0.113.7", "203.0.113.7"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressGroup(asio::ip::make_address(c.address)), c.group) << c.address;

  // One /64 holds the cap however many of its addresses it uses.
  AddressCounts counts(2);
  EXPECT_TRUE(counts.Add(AddressGroup(asio::ip::make_address("2001:db8:1:2::1"))));
  EXPECT_TRUE(counts.Add(AddressGroup(asio::ip::make_address("2001:db8:1:2::2"))));
  EXPECT_FALSE(counts.Add(AddressGroup(asio::ip::make_address("2001:db8:1:2::3"))));
  EXPECT_TRUE(counts.Add(AddressGroup(asio::ip::make_address("2001:db8:1:3::1")))) << "the next /64";
  EXPECT_TRUE(counts.Add(AddressGroup(asio::ip::make_address("203.0.113.7"))));
  EXPECT_TRUE(counts.Add(AddressGroup(asio::ip::make_address("203.0.113.8")))) << "IPv4 neighbours apart";
}

TEST(Limits, TheConnectionCapFitsTheDescriptorLimit) {
  const struct {
    int wanted;
    bool given;
    uint64_t limit;
    int max;
    bool refused;
  } cases[] = {
      {4096, false, 1024, 1024 - kReservedDescriptors, false},  // the default, lowered
      {4096, false, 1u << 20, 4096, false},
      {4096, true, 1024, 4096, true},                           // asked for: refused
      {992, true, 1024, 992, false},
      {993, true, 1024, 993, true},
      {10, false, 16, 10, true},                                // no room at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wanted) + (c.given ? " given" : " default") + ", limit " + std::to_string(c.limit));
    const ConnectionBudget b = FitConnections(c.wanted, c.given, c.limit);
    EXPECT_EQ(b.refused, c.refused);
    if (!c.refused) {
      EXPECT_EQ(b.maxConnections, c.max);
    }
    EXPECT_EQ(b.message.empty(), !c.refused && c.max == c.wanted) << b.message;
  }
}

// The program at a low descriptor limit: it takes the hard limit, fits its
// cap, and says so.
TEST(Limits, TheProgramFitsItsConnectionsToItsDescriptors) {
  const struct {
    int soft, hard;
    std::vector<std::string> options;
    bool starts;
    const char* says;
  } cases[] = {
      {128, 128, {}, true, "at most 96 connections instead of 4096"},
      {128, 256, {}, true, "at most 224 connections"},  // the soft limit raised to the hard one
      {128, 128, {"--max-connections", "96"}, true, ""},
      {128, 128, {"--max-connections", "500"}, false, "ulimit -n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.soft) + "/" + std::to_string(c.hard));
    TempDir dir;
    ServerProgram server({ProgramArgs(dir, c.options), {"XDG_RUNTIME_DIR=" + dir.path.string()}, c.soft, c.hard});
    if (c.starts) {
      EXPECT_NE(server.port(), 0) << server.Errors();
    } else {
      EXPECT_EQ(server.Wait(Ms(5000)), 2);
    }
    const std::string errors = server.Errors();
    if (*c.says) {
      EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    } else {
      EXPECT_EQ(errors, "");
    }
  }
}

// Out of descriptors, the listener once tried again at once and spun a core
// for as long as connections waited.
TEST(Limits, OutOfDescriptorsTheListenerWaitsInsteadOfSpinning) {
  TempDir dir;
  // Descriptors the program did not count on leave it room for a few
  // connections only.
  ServerProgram server({ProgramArgs(dir, {"--max-connections", "90"}),
                        {"XDG_RUNTIME_DIR=" + dir.path.string()}, 128, 128, 90});
  ASSERT_NE(server.port(), 0) << server.Errors();
  std::vector<std::unique_ptr<TestClient>> held;
  for (int i = 0; i < 60; ++i) held.push_back(std::make_unique<TestClient>(server.port()));
  std::this_thread::sleep_for(Ms(300));
  const double before = server.CpuSeconds();
  std::this_thread::sleep_for(Ms(2000));
  const double used = server.CpuSeconds() - before;
  EXPECT_LT(used, 0.4) << "CPU seconds in two seconds of waiting";
  const std::string errors = server.Errors();
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = errors.find("accept failed", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 1u) << "one line for the burst: " << errors;

  // Once descriptors are free again, a waiting connection is served.
  held.resize(5);
  TestClient late(server.port());
  late.Send(TestClient::LoginFrame("late", MintSessionKey(kProgramSecret, "late")));
  // Generous: the dead connections queued before it are accepted and closed first.
  EXPECT_TRUE(late.Next(Ms(15000))) << "a login is answered once descriptors are free; the server said:\n"
                                    << server.Errors();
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
