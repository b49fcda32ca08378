// A whole game of three hands between the real client (offscreen) and
// vorlan-server with five bots: the score board after every hand, the ready
// countdown between hands, the hero list after the game, and leaving through
// the dialog back to the lobby.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace vorlan::e2e {
namespace {

class WholeGame : public ServerTableTest {
 protected:
  // Waits until `done` holds, asking again every 100 ms.
  bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return done();
  }
  int Count(bool toClient, uint8_t type, int subCode = -1) {
    int n = 0;
    for (const Relay::Seen& s : relay->Frames()) {
      if (s.toClient == toClient && s.frame[kTypeByte] == type && (subCode < 0 || s.frame[kSubCodeByte] == subCode)) ++n;
    }
    return n;
  }
  std::vector<std::string> Lines(const std::string& form, const std::string& list, int index) {
    std::string reply = control->Ask("lines " + form + " " + list + " " + std::to_string(index));
    return reply.empty() ? std::vector<std::string>{} : Split(reply, '\t');
  }
};

TEST_F(WholeGame, ThreeHandsScoreBoardsHeroListAndLeaving) {
  // The client's own countdown plays for it (two-second turns, no switch to
  // auto-play); the server waits for everybody's ready between hands.
  Start({"--bot-delay-ms", "50", "--ready-seconds", "40", "--turn-seconds", "2", "--timeouts",
         "0", "--grace-ms", "2500"});
  ASSERT_TRUE(WaitFor([&] { return Count(true, 20) >= 6; }, 20s)) << "the table did not fill";
  ASSERT_EQ(control->Ask("click AnNiu 2 left"), "ok");
  const std::string record = base + "/state/vorlan/info.qb";

  for (int hand = 1; hand <= 3; ++hand) {
    ASSERT_TRUE(WaitFor([&] { return Count(true, 9) >= 6 * hand; }, 150s))
        << "hand " << hand << " did not end: " << ReadFile(base + "/server.err");
    // The board shows every player's lines once the client has settled the
    // sixth result, which also adds the hand's line to the hero list.
    ASSERT_TRUE(WaitFor([&] { return Lines("Hero", "Grade", 0).size() >= std::size_t(hand); }, 10s))
        << "hand " << hand << " was not settled";
    EXPECT_EQ(control->Ask("visible Score"), "1") << hand;
    for (int p = 0; p < 6; ++p) {
      EXPECT_FALSE(Lines("Score", "State", p).empty()) << "hand " << hand << " position " << p;
      EXPECT_FALSE(control->Ask("caption Score ID " + std::to_string(p)).empty()) << p;
    }
    EXPECT_TRUE(std::filesystem::exists(record)) << "hand " << hand;
    if (hand < 3) {
      // Nobody presses a button: the 12-second countdown declares the user ready.
      const int readyBefore = Count(false, 16, 1);
      ASSERT_TRUE(WaitFor([&] { return Count(false, 16, 1) > readyBefore; }, 20s)) << hand;
    }
  }

  // After the game the hero list holds the three hands' outcomes and the
  // game score of each position.
  for (int p = 0; p < 6; ++p) {
    const auto lines = Lines("Hero", "Grade", p);
    EXPECT_GE(lines.size(), 3u) << "position " << p;
    EXPECT_FALSE(control->Ask("caption Hero sunScore " + std::to_string(p)).empty()) << p;
  }

  // Leaving through the dialog: the leave frame, the lobby restored, the
  // record file gone.
  while (lobby->Next(0)) {
  }
  ASSERT_EQ(control->Ask("key Table 27"), "ok");
  ASSERT_EQ(control->Ask("visible frmExit"), "1");
  ASSERT_EQ(control->Ask("click pbCloseMe 0 left frmExit"), "ok");
  EXPECT_TRUE(WaitFor([&] { return Count(false, 16, 0) >= 1; }, 5s)) << "no leave frame";
  bool restored = false;
  for (int i = 0; i < 10 && !restored; ++i) {
    auto m = lobby->Next(500);
    restored = m && m->message == 0x0112 && m->wparam == 0xF120;
  }
  EXPECT_TRUE(restored) << "the lobby was not restored";
  EXPECT_FALSE(std::filesystem::exists(record));
}

}  // namespace
}  // namespace vorlan::e2e
