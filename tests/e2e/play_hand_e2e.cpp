// Whole hands between the real client (offscreen) and vorlan-server with
// five bots. A relay between them reads every frame, so the test knows what
// the server said; the client's control socket clicks and reports its view.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "keys/session_key.h"
#include "harness.h"

namespace vorlan::e2e {
namespace {

class PlayHand : public ServerTableTest {
 protected:
  void Start(const std::vector<std::string>& options) {
    std::vector<std::string> all = {"--bot-delay-ms", "200", "--ready-seconds", "1"};
    all.insert(all.end(), options.begin(), options.end());
    ServerTableTest::Start(all);
  }

  // Samples the client until the server has finished the hand. Every count
  // the client shows must be one the server's reports led to; whenever the
  // client may act, they must be the server's latest. `onTurn` acts for the
  // user when it is its turn.
  ServerView PlayOneHand(const std::function<void(const ClientState&)>& onTurn,
                         std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    int own = -1;
    ServerView view;
    while (Clock::now() < end) {
      auto state = control->State();
      if (!state) {
        ADD_FAILURE() << "no state from the client: " << ReadFile(base + "/client.err");
        break;
      }
      if (state->own != 0) own = SeatOf(static_cast<uint8_t>(state->own));
      view = ReadServerView(relay->Frames(), own);
      if (view.over && view.results == 6) break;
      if (view.dealt && !view.over && own >= 0) {
        const Counts mine = BySeat(*state);
        // A sample can land between the relay's copy and the client's
        // reading; it must be a state the server went through, or the time
        // before the deal is drawn. Our own count may run ahead: the client
        // counts its play off when it queues it, before it reaches the relay.
        bool known = mine == Counts{};
        for (int ahead = 0; ahead <= 9 && !known; ++ahead) {
          Counts c = mine;
          c[own] += ahead;
          known = std::find(view.history.begin(), view.history.end(), c) != view.history.end();
        }
        auto show = [](const Counts& c) {
          std::string out;
          for (int n : c) out += std::to_string(n) + " ";
          return out;
        };
        EXPECT_TRUE(known) << "client counts " << show(mine) << "not seen at the server, latest "
                           << show(view.counts);
        if (state->canAct && state->turnOpen) {
          ++turnsSeen;
          if (mine == view.counts) ++turnsMatched;
          onTurn(*state);
        }
      }
      std::this_thread::sleep_for(40ms);
    }
    EXPECT_TRUE(view.over && view.results == 6) << "the hand did not finish in time";
    return view;
  }

  void CheckServerAccepted(const ServerView& view) {
    const std::string log = ReadFile(base + "/server.err");
    EXPECT_EQ(log.find("refused from alice"), std::string::npos) << log;
    EXPECT_GT(view.ownPlays, 0);
    EXPECT_EQ(view.ownPlaysReported, view.ownPlays);
    // The counts the reports add up to are the ones the hand results state.
    EXPECT_EQ(view.counts, view.resultCounts);
    EXPECT_GT(turnsSeen, 0);
  }

  int turnsSeen = 0, turnsMatched = 0;
};

TEST_F(PlayHand, AutoPlayAfterATimeoutPlaysTheWholeHand) {
  // Two timeouts allowed by the server: the client's limit is one, so its
  // first timeout hands every later turn to auto-play. The grace keeps the
  // server from acting before the client does.
  Start({"--turn-seconds", "3", "--timeouts", "2", "--grace-ms", "6000"});
  bool sawAutoPlay = false;
  ServerView view = PlayOneHand([&](const ClientState& s) { sawAutoPlay |= s.autoPlay; }, 150s);
  CheckServerAccepted(view);
  EXPECT_TRUE(sawAutoPlay);
  EXPECT_EQ(turnsMatched, turnsSeen);
}

TEST_F(PlayHand, ClicksOnCardsAndButtonsPlayTheWholeHand) {
  Start({"--turn-seconds", "30", "--timeouts", "5"});
  int clickedPlays = 0, clickedPasses = 0;
  std::optional<std::vector<ClientState::Card>> lastHand;
  auto click = [&](const std::string& what) {
    std::string reply = control->Ask("click " + what);
    EXPECT_EQ(reply, "ok") << what;
  };
  auto onTurn = [&](const ClientState& s) {
    if (lastHand && lastHand->size() == s.hand.size() && clickedPlays + clickedPasses > 0) {
      // Still the same turn as the last click: wait for the client.
      auto again = control->State();
      if (again && !again->canAct) return;
    }
    std::vector<int> picks;  // pictures to raise
    if (s.lastGroupSize == 0) {
      // Lead the lowest rank, all its natural cards.
      const int low = s.hand.back().rank;
      for (const auto& c : s.hand) {
        if (c.rank == low && !c.wild) picks.push_back(c.picture);
      }
      if (picks.empty()) picks.push_back(s.hand.back().picture);
    } else {
      const int need = static_cast<int>(s.lastRanks.size());
      const int key = *std::min_element(s.lastRanks.begin(), s.lastRanks.end());
      std::map<int, std::vector<int>> naturals;
      for (const auto& c : s.hand) {
        if (!c.wild) naturals[c.rank].push_back(c.picture);
      }
      for (const auto& [rank, pictures] : naturals) {
        if (rank > key && static_cast<int>(pictures.size()) >= need) {
          picks.assign(pictures.begin(), pictures.begin() + need);
          break;
        }
      }
    }
    if (picks.empty()) {
      click("Operation 2 left");
      ++clickedPasses;
    } else {
      for (int p : picks) click("cardImage0 " + std::to_string(p) + " left");
      click("Operation 0 left");
      ++clickedPlays;
    }
    lastHand = s.hand;
    // Wait until the click has been taken up.
    for (int i = 0; i < 50; ++i) {
      auto after = control->State();
      if (!after || !after->canAct) break;
      std::this_thread::sleep_for(20ms);
    }
  };
  ServerView view = PlayOneHand(onTurn, 150s);
  CheckServerAccepted(view);
  EXPECT_EQ(turnsMatched, turnsSeen);
  EXPECT_GT(clickedPlays, 0);
  EXPECT_EQ(view.ownPlays, clickedPlays);
  EXPECT_EQ(view.ownPasses, clickedPasses);
}

}  // namespace
}  // namespace vorlan::e2e
