// The real client behind a real SOCKS5 proxy (danted on loopback, see
// support/dante.h) in front of the relay and vorlan-server with bots: a
// whole hand plays as on a direct line, and a wrong password says so.
#include <gtest/gtest.h>

#include "harness.h"
#include "support/dante.h"

namespace vorlan::e2e {
namespace {

class ProxyHand : public ServerTableTest {
 protected:
  void SetUp() override {
    ServerTableTest::SetUp();
    if (std::string why = testing::Dante::SkipReason(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    ASSERT_TRUE(dante_.Start(&error)) << error;
  }
  void StartThroughProxy(const std::string& password) {
    Start({"--bot-delay-ms", "200", "--ready-seconds", "1", "--turn-seconds", "30", "--timeouts",
           "5"},
          "5$127.0.0.1$" + std::to_string(dante_.port()) + "$" + dante_.user() + "$" + password + "$");
  }
  std::string ClientOutput() {
    return ReadFile(base + "/client.err") + ReadFile(base + "/client.out");
  }

  testing::Dante dante_;
};

TEST_F(ProxyHand, AWholeHandPlaysThroughTheProxy) {
  StartThroughProxy(dante_.password());
  HandOutcome hand = PlayHandOut(*control, *relay, 150s, [](const ServerView&) { return true; },
                                 base + "/client.err");
  EXPECT_EQ(hand.view.counts, hand.view.resultCounts);
  EXPECT_GT(hand.turns, 0);
  EXPECT_EQ(hand.turnsMatched, hand.turns);
  EXPECT_EQ(hand.view.ownPlaysReported, hand.view.ownPlays);
  // The relay saw the login as the first frame: nothing of the handshake
  // leaked into the game stream.
  auto frames = relay->Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_FALSE(frames[0].toClient);
  EXPECT_TRUE(IsType(frames[0].frame, MsgType::Login));
  EXPECT_EQ(ClientOutput().find(dante_.password()), std::string::npos) << "the password never shows";
}

TEST_F(ProxyHand, AWrongPasswordShowsItsMessage) {
  StartThroughProxy(dante_.password() + "x");
  std::string ticker;
  for (auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
    ticker = TickerText(*control);
    if (ticker.find("代理服务器用户验证失败！") != std::string::npos) break;
  }
  EXPECT_NE(ticker.find("代理服务器用户验证失败！"), std::string::npos) << ticker;
  EXPECT_NE(ClientOutput().find("代理服务器用户验证失败！"), std::string::npos) << "the message box";
  EXPECT_EQ(relay->Connections(), 0) << "the proxy never reached the server";
  EXPECT_TRUE(client->Running()) << "the user can go back to the lobby";
  EXPECT_EQ(ClientOutput().find(dante_.password()), std::string::npos) << "the password never shows";
}

}  // namespace
}  // namespace vorlan::e2e
