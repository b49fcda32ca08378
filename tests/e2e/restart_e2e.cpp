// The server goes away mid-hand, killed or stopped, with the real client at
// the table and cards in its hand, and a new server starts on the same
// address: the client comes back on its own to the same hand with the same
// cards, and the hand plays out. On SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include "harness.h"
#include "support/postgres_cluster.h"

namespace vorlan::e2e {
namespace {

class Restart : public ServerTableTest {
 protected:
  void Start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> all = {"--bot-delay-ms", "200", "--turn-seconds", "30",
                                    "--timeouts",     "5",   "--name",         "e2e-north"};
    all.insert(all.end(), extra.begin(), extra.end());
    ServerTableTest::Start(all);
  }
  // Ends the server with `signal` and starts a new one on the same address
  // with the same settings.
  void RestartServer(int signal) {
    kill(server->pid(), signal);
    const std::optional<int> status = server->Wait(20s);
    ASSERT_TRUE(status) << "the server did not end";
    if (signal == SIGTERM) EXPECT_EQ(*status, 0) << ReadFile(base + "/server.err");
    std::vector<std::string> argv = serverArgv;
    *std::find(argv.begin(), argv.end(), "127.0.0.1:0") = "127.0.0.1:" + std::to_string(serverPort);
    server = std::make_unique<Process>(argv, std::vector<std::string>{}, base + "/server2.out",
                                       base + "/server2.err");
    restarted = Clock::now();
  }
  std::optional<Relay::Seen> First(MsgType type, bool toClient, int connection) {
    for (const Relay::Seen& s : relay->Frames()) {
      if (IsType(s.frame, type) && s.toClient == toClient && s.connection == connection) return s;
    }
    return std::nullopt;
  }
  // Plays the hand out through the client, ending the server with `signal`
  // on the user's second turn, when the server waits for the user and its
  // journal has every action; then checks the client's way back.
  void PlayThroughRestart(int signal) {
    int turns = 0;
    auto mayAct = [&](const ServerView&) {
      if (restarted) return First(MsgType::ReconnectReply, true, 2).has_value();
      if (++turns < 2) return true;
      const auto cards = control->State()->hand.size();
      RestartServer(signal);
      handBefore = cards;
      return false;
    };
    HandOutcome hand = PlayHandOut(*control, *relay, 200s, mayAct, base + "/client.err");
    ASSERT_TRUE(restarted) << "the user never had a second turn";
    auto reply = First(MsgType::ReconnectReply, true, 2);
    ASSERT_TRUE(reply) << ReadFile(base + "/client.err") << ReadFile(base + "/server2.err");
    EXPECT_TRUE(DecodeReconnectReply(reply->frame).accepted) << ReadFile(base + "/server2.err");
    EXPECT_LT(reply->at - *restarted, 10s) << "back within the client's first retries";
    EXPECT_NE(ReadFile(base + "/server2.err").find("resumed hand"), std::string::npos);
    EXPECT_GT(handBefore, 0u) << "cards in hand when the server went";
    // Every turn after the restart found the client's cards where the
    // server had them, and the hand ran to its results.
    EXPECT_EQ(hand.view.counts, hand.view.resultCounts);
    EXPECT_GT(hand.turns, 1);
    EXPECT_EQ(hand.turnsMatched, hand.turns);
    EXPECT_EQ(hand.view.ownPlaysReported, hand.view.ownPlays);
    EXPECT_EQ(relay->Connections(), 2);
    EXPECT_TRUE(client->Running());
  }

  std::optional<Clock::time_point> restarted;
  std::size_t handBefore = 0;
};

TEST_F(Restart, AKilledServerStartedAgainResumesTheHand) {
  Start();
  PlayThroughRestart(SIGKILL);
}

TEST_F(Restart, AServerStoppedForAnUpgradeResumesTheHand) {
  Start();
  PlayThroughRestart(SIGTERM);
}

TEST_F(Restart, AKilledServerResumesTheHandFromPostgreSQL) {
  if (const std::string why = vorlan::testing::PostgresCluster::SkipReason(); !why.empty())
    GTEST_SKIP() << why;
  vorlan::testing::PostgresCluster cluster;
  std::string why;
  ASSERT_TRUE(cluster.Create(&why)) << why;
  Start({"--db", cluster.Uri()});
  PlayThroughRestart(SIGKILL);
}

}  // namespace
}  // namespace vorlan::e2e
