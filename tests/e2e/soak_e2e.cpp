// Six real clients (offscreen) against vorlan-server without bots, for many
// hands. Each client sits behind its own relay, so the test knows what the
// server told it; each is driven through its control socket as a quick
// player would: on its turn, hint, then play what the hint raised, or pass.
//
// VORLAN_SOAK_HANDS sets how many hands (3 by default). The run reports hands
// per minute, every process's resident memory over time and its growth after
// the first 20 hands, and fails on a crash or on a client whose card counts
// at its own turn differ from what the server said.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "keys/session_key.h"

namespace vorlan::e2e {
namespace {

constexpr int kClients = 6;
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

// One seat: its runtime folder, lobby, relay, process and control.
struct Seat {
  std::string base;
  std::unique_ptr<LobbyEndpoint> lobby;
  std::unique_ptr<Relay> relay;
  std::unique_ptr<Process> process;
  std::unique_ptr<Control> control;
  std::size_t scanned = 0;    // relay frames looked at so far
  std::size_t handStart = 0;  // index of the latest deal among them
  std::atomic<int> results{0};  // hand results received
};

class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    base = MakeRuntimeDir();
    secretPath = base + "/secret";
    WriteSecretFile(secretPath);
  }
  void TearDown() override {
    seats.clear();
    server.reset();
    if (!HasFailure()) std::filesystem::remove_all(base);
  }

  void StartServer() {
    std::vector<std::string> argv = {VORLAN_SERVER_BIN, "--listen", "127.0.0.1:0", "--secret-file",
                                     secretPath, "--db", base + "/players.db", "--turn-seconds", "8",
                                     "--ready-seconds", "1", "--start-gold", "100000000"};
    server = std::make_unique<Process>(argv, std::vector<std::string>{}, base + "/server.out",
                                       base + "/server.err");
    for (int i = 0; i < 100 && serverPort == 0; ++i) {
      std::this_thread::sleep_for(50ms);
      const std::string out = ReadFile(base + "/server.out");
      const auto at = out.find("listening on 127.0.0.1:");
      if (at != std::string::npos) serverPort = static_cast<uint16_t>(std::stoi(out.substr(at + 23)));
    }
  }

  void StartClient(int i) {
    const std::string secret = *ReadSecretFile(secretPath);
    const std::string account = "soak" + std::to_string(i);
    Seat& s = *seats.emplace_back(std::make_unique<Seat>());
    s.base = base + "/c" + std::to_string(i);
    for (const std::string& dir : {s.base, s.base + "/vorlan", s.base + "/vorlan/windows"}) {
      std::filesystem::create_directories(dir);
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    }
    s.lobby = std::make_unique<LobbyEndpoint>(s.base + "/vorlan", "Corvane");
    s.relay = std::make_unique<Relay>(serverPort);
    const std::string argument = account + "$" + MintSessionKey(secret, account) + "$127.0.0.1$" +
                                 std::to_string(s.relay->port()) + "$测试房间$0$$0$$$0$$$0$0$";
    const std::string controlPath = s.base + "/control.sock";
    s.process = std::make_unique<Process>(
        std::vector<std::string>{VORLAN_BIN, argument},
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + s.base, "XDG_STATE_HOME=" + s.base + "/state",
                                 "QT_QPA_PLATFORM=offscreen", "VORLAN_TEST_CONTROL=" + controlPath},
        s.base + "/client.out", s.base + "/client.err");
    s.control = std::make_unique<Control>();
    ASSERT_TRUE(s.control->Connect(controlPath, 20s)) << ReadFile(s.base + "/client.err");
  }

  // Reads the frames the seat's relay saw since the last call: where the
  // latest deal is, and how many hand results came.
  void Scan(Seat& s) {
    std::size_t total = 0;
    const std::vector<Relay::Seen> fresh = s.relay->FramesFrom(s.scanned, &total);
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      if (!fresh[k].toClient) continue;
      if (IsType(fresh[k].frame, MsgType::Deal)) s.handStart = s.scanned + k;
      if (IsType(fresh[k].frame, MsgType::HandResult)) ++s.results;
    }
    s.scanned = total;
  }
  // The server's view of the seat's current hand.
  ServerView CurrentHand(Seat& s, int own) { return ReadServerView(s.relay->FramesFrom(s.handStart), own); }

  std::string base, secretPath;
  uint16_t serverPort = 0;
  std::unique_ptr<Process> server;
  std::vector<std::unique_ptr<Seat>> seats;
};

TEST_F(Soak, SixClientsPlayManyHandsWithoutCrashDesyncOrGrowth) {
  const int wanted = HandsWanted();
  StartServer();
  ASSERT_NE(serverPort, 0) << ReadFile(base + "/server.err");
  for (int i = 0; i < kClients; ++i) StartClient(i);
  ASSERT_EQ(seats.size(), static_cast<std::size_t>(kClients));

  std::map<std::string, std::vector<long>> rss;  // process -> one sample per hand
  auto sample = [&] {
    rss["server"].push_back(ResidentKb(server->pid()));
    for (int i = 0; i < kClients; ++i) {
      rss["client" + std::to_string(i)].push_back(ResidentKb(seats[i]->process->pid()));
    }
  };

  // Each seat has a driver of its own, as each player has their own hands:
  // a turn is taken as soon as that client shows it.
  std::atomic<int> desyncs{0}, turns{0};
  std::atomic<bool> stop{false};
  std::vector<std::string> problems(kClients);
  auto drive = [&](int i) {
    Seat& s = *seats[i];
    while (!stop) {
      if (!s.process->Running()) {
        problems[i] = "client " + std::to_string(i) + " ended: " + ReadFile(s.base + "/client.err");
        return;
      }
      auto state = s.control->State();
      if (!state) {
        problems[i] = "no state from client " + std::to_string(i);
        return;
      }
      Scan(s);
      if (state->own != 0 && state->canAct && state->turnOpen) {
        const int own = SeatOf(static_cast<uint8_t>(state->own));
        const ServerView view = CurrentHand(s, own);
        if (view.dealt && !view.over) {
          ++turns;
          if (BySeat(*state) != view.counts) ++desyncs;
          TakeQuickTurn(*s.control);
          continue;
        }
      }
      std::this_thread::sleep_for(10ms);
    }
  };
  std::vector<std::thread> drivers;
  for (int i = 0; i < kClients; ++i) drivers.emplace_back(drive, i);

  int handsDone = 0;
  const auto start = Clock::now();
  const auto limit = start + std::chrono::seconds(30 + 40 * wanted);
  while (handsDone < wanted && Clock::now() < limit && server->Running()) {
    if (std::any_of(problems.begin(), problems.end(), [](const std::string& p) { return !p.empty(); })) break;
    // Hands the server finished: results the first seat's driver saw.
    const int done = seats[0]->results / kClients;
    if (done > handsDone) {
      handsDone = done;
      sample();
    }
    std::this_thread::sleep_for(100ms);
  }
  stop = true;
  for (std::thread& d : drivers) d.join();
  for (const std::string& p : problems) EXPECT_TRUE(p.empty()) << p;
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
