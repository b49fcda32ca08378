// A line that drops between the real client and vorlan-server with bots:
// the relay between them is cut, and the client comes back on its own
// during a hand, is refused, or stays away between hands.
#include <gtest/gtest.h>

#include "app/reconnect.h"
#include "app/table.h"
#include "harness.h"

namespace vorlan::e2e {
namespace {

constexpr MsgType kReconnectRequest = MsgType::ReconnectRequest, kReconnectReply = MsgType::ReconnectReply;

class Reconnect : public ServerTableTest {
 protected:
  void Start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> all = {"--bot-delay-ms", "200", "--turn-seconds", "30", "--timeouts",
                                    "5"};
    all.insert(all.end(), extra.begin(), extra.end());
    ServerTableTest::Start(all);
  }
  std::string ClientErr() { return ReadFile(base + "/client.err"); }

  // The first frame of `type` in a direction on connection `connection`.
  std::optional<Relay::Seen> First(MsgType type, bool toClient, int connection) {
    for (const Relay::Seen& s : relay->Frames()) {
      if (IsType(s.frame, type) && s.toClient == toClient && s.connection == connection) return s;
    }
    return std::nullopt;
  }
  // The token of the last frame the server sent before the cut.
  uint16_t LastTokenBefore(Clock::time_point cut) {
    uint16_t token = 0;
    for (const Relay::Seen& s : relay->Frames()) {
      if (s.toClient && s.at <= cut) token = ReadBE16(s.frame, kTokenOffset);
    }
    return token;
  }
  // Cuts the line on the user's second turn, so the server waits for the
  // user and nothing is in flight.
  std::function<bool(const ServerView&)> CutOnSecondTurn(std::optional<Clock::time_point>& cutAt) {
    return [this, &cutAt, turns = 0](const ServerView&) mutable {
      if (cutAt) return First(kReconnectReply, true, 2).has_value();
      if (++turns < 2) return true;
      cutAt = Clock::now();
      relay->Cut();
      return false;
    };
  }
};

TEST_F(Reconnect, ACutMidHandIsMendedAtTheFirstAttemptAndTheHandPlaysOut) {
  Start();
  std::optional<Clock::time_point> cutAt;
  bool sawTrying = false, sawBack = false;
  auto cutOnSecondTurn = CutOnSecondTurn(cutAt);
  auto mayAct = [&](const ServerView& v) {
    const bool act = cutOnSecondTurn(v);
    // From the cut until the reply has been shown, watch the ticker closely.
    for (auto end = Clock::now() + 8s; cutAt && !sawBack && Clock::now() < end;) {
      const std::string text = TickerText(*control);
      sawTrying |= text.find("正在重新连接服务器...") != std::string::npos;
      sawBack |= text.find("正在重连服务器，请等待...！") != std::string::npos;
      std::this_thread::sleep_for(20ms);
    }
    return act;
  };
  HandOutcome hand = PlayHandOut(*control, *relay, 150s, mayAct, base + "/client.err");
  ASSERT_TRUE(cutAt) << "the user never had a second turn";

  auto request = First(kReconnectRequest, false, 2);
  ASSERT_TRUE(request) << ClientErr();
  // Attempts come every 3 s (their exact times are checked on the virtual
  // clock); on a busy machine the first may come late, but it comes before
  // a second attempt would be due.
  EXPECT_LT(request->at - *cutAt, 2 * std::chrono::milliseconds(kReconnectIntervalMs));
  EXPECT_EQ(ReadBE16(request->frame, kTokenOffset), LastTokenBefore(*cutAt))
      << "the request carries the session's token";
  auto reply = First(kReconnectReply, true, 2);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(DecodeReconnectReply(reply->frame).accepted) << ReadFile(base + "/server.err");
  EXPECT_TRUE(sawTrying);
  EXPECT_TRUE(sawBack);

  // The hand ran to its end, with the client's counts the server's at every
  // turn, before the cut and after.
  EXPECT_EQ(hand.view.counts, hand.view.resultCounts);
  EXPECT_GT(hand.turns, 1);
  EXPECT_EQ(hand.turnsMatched, hand.turns);
  EXPECT_EQ(hand.view.ownPlaysReported, hand.view.ownPlays);
  EXPECT_EQ(relay->Connections(), 2);
  EXPECT_TRUE(client->Running());
}

TEST_F(Reconnect, ARefusedReconnectRestoresTheLobbyAndEndsTheClient) {
  Start();
  // The request reaches the server with a token that is not the seat's.
  relay->MutateToServer([](Frame& f) {
    if (IsType(f, kReconnectRequest)) f[kTokenOffset] ^= 0x5A;
  });
  std::optional<Clock::time_point> cutAt;
  auto mayAct = CutOnSecondTurn(cutAt);
  const auto end = Clock::now() + 120s;
  while (!cutAt && Clock::now() < end) {
    auto s = control->State();
    ASSERT_TRUE(s) << ClientErr();
    if (s->canAct && s->turnOpen && mayAct(ServerView{})) TakeTurn(*control, *s);
    std::this_thread::sleep_for(40ms);
  }
  ASSERT_TRUE(cutAt);
  // Drain what the lobby heard before the cut.
  while (lobby->Next(0)) {
  }
  std::optional<int> status = client->Wait(10s);
  ASSERT_TRUE(status) << "the client did not end";
  EXPECT_EQ(*status, kExitReconnectFailed);
  auto reply = First(kReconnectReply, true, 2);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(DecodeReconnectReply(reply->frame).accepted);
  EXPECT_NE(ClientErr().find("重连服务器失败，退出后请重新入座！"), std::string::npos) << ClientErr();
  bool restored = false;
  while (auto m = lobby->Next(500)) restored |= m->message == 0x0112 && m->wparam == 0xF120;
  EXPECT_TRUE(restored) << "the lobby window was asked to restore itself";
}

TEST_F(Reconnect, ACutBetweenHandsIsNotReconnected) {
  // The next hand waits for the ready countdown.
  Start({"--ready-seconds", "20"});
  HandOutcome hand = PlayHandOut(*control, *relay, 150s, [](const ServerView&) { return true; },
                                 base + "/client.err");
  ASSERT_TRUE(hand.view.over);
  relay->Cut();
  std::this_thread::sleep_for(7s);
  EXPECT_EQ(relay->Connections(), 1);
  EXPECT_FALSE(First(kReconnectRequest, false, 2));
  EXPECT_TRUE(client->Running());
  EXPECT_NE(TickerText(*control).find("与服务器的连接已断开，请返回大厅重新入座！"), std::string::npos)
      << TickerText(*control);
}

}  // namespace
}  // namespace vorlan::e2e
