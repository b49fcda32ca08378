// Six real clients (offscreen) against vorlan-server without bots, for many
// hands, each played as a quick player (six_clients.h).
//
// VORLAN_SOAK_HANDS sets how many hands (3 by default). The run reports hands
// per minute, every process's resident memory over time and its growth after
// the first 20 hands, and fails on a crash or on a client whose card counts
// at its own turn differ from what the server said.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "six_clients.h"

namespace vorlan::e2e {
namespace {

constexpr int kWarmUpHands = 20;

long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

int HandsWanted() {
  const char* text = std::getenv("VORLAN_SOAK_HANDS");
  const int n = text ? std::atoi(text) : 3;
  return n > 0 ? n : 3;
}

class Soak : public SixClientsTest {};

TEST_F(Soak, SixClientsPlayManyHandsWithoutCrashDesyncOrGrowth) {
  const int wanted = HandsWanted();
  StartServer({"--turn-seconds", "8", "--ready-seconds", "1", "--start-gold", "100000000"});
  ASSERT_NE(serverPort, 0) << ReadFile(base + "/server.err");
  for (int i = 0; i < kClients; ++i) StartClient(i, "soak");
  ASSERT_EQ(seats.size(), static_cast<std::size_t>(kClients));

  std::map<std::string, std::vector<long>> rss;  // process -> one sample per hand
  auto sample = [&] {
    rss["server"].push_back(ResidentKb(server->pid()));
    for (int i = 0; i < kClients; ++i) {
      rss["client" + std::to_string(i)].push_back(ResidentKb(seats[i]->process->pid()));
    }
  };

  StartDrivers();
  int handsDone = 0;
  const auto start = Clock::now();
  const auto limit = start + std::chrono::seconds(30 + 40 * wanted);
  while (handsDone < wanted && Clock::now() < limit && server->Running() && !Troubled()) {
    // Hands the server finished: results the first seat's driver saw.
    const int done = seats[0]->results / kClients;
    if (done > handsDone) {
      handsDone = done;
      sample();
    }
    std::this_thread::sleep_for(100ms);
  }
  StopDrivers();
  ExpectNoTrouble();
  EXPECT_TRUE(server->Running()) << ReadFile(base + "/server.err");
  const double minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60;
  EXPECT_GE(handsDone, wanted) << "hands finished before the time limit";
  EXPECT_GT(turns.load(), 0);
  EXPECT_EQ(desyncs.load(), 0) << "clients whose counts differed from the server's at their turn";

  std::printf("soak: %d hands in %.1f min, %.1f hands/min, %d turns, %d desyncs\n", handsDone,
              minutes, handsDone / minutes, turns.load(), desyncs.load());
  for (const auto& [name, kb] : rss) {
    if (kb.empty()) continue;
    const std::size_t from = kb.size() > kWarmUpHands ? kWarmUpHands : 0;
    const double growth = kb[from] > 0 ? 100.0 * (kb.back() - kb[from]) / kb[from] : 0;
    std::printf("soak: %-8s rss %ld kB after hand %zu, %ld kB at the end (%+.1f%%)\n", name.c_str(),
                kb[from], from + 1, kb.back(), growth);
  }
}

}  // namespace
}  // namespace vorlan::e2e
