// Six real clients at one table, no bots, for a whole game of three hands;
// in the last hand the server is killed with cards in every hand and
// started again on the same address. Every client comes back to the same
// hand with the same cards, the game ends, and its gold is settled once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "keys/session_key.h"

namespace vorlan::e2e {
namespace {

constexpr int kClients = 6;

struct Seat {
  std::string base;
  std::unique_ptr<LobbyEndpoint> lobby;
  std::unique_ptr<Relay> relay;
  std::unique_ptr<Process> process;
  std::unique_ptr<Control> control;
  std::size_t scanned = 0, handStart = 0;
  std::atomic<int> results{0};
};

// One number from the store: the first column of the first row.
int64_t Query(const std::string& db, const char* sql) {
  sqlite3* handle = nullptr;
  int64_t out = -1;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(handle);
  return out;
}

class RestartTable : public ::testing::Test {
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
  void StartServer(uint16_t port, const std::string& log) {
    std::vector<std::string> argv = {VORLAN_SERVER_BIN,
                                     "--listen",
                                     "127.0.0.1:" + std::to_string(port),
                                     "--secret-file",
                                     secretPath,
                                     "--db",
                                     base + "/players.db",
                                     "--turn-seconds",
                                     "10",
                                     "--ready-seconds",
                                     "1",
                                     "--name",
                                     "six"};
    server = std::make_unique<Process>(argv, std::vector<std::string>{}, base + "/" + log + ".out",
                                       base + "/" + log + ".err");
    for (int i = 0; i < 100 && serverPort == 0; ++i) {
      std::this_thread::sleep_for(50ms);
      const std::string out = ReadFile(base + "/" + log + ".out");
      const auto at = out.find("listening on 127.0.0.1:");
      if (at != std::string::npos)
        serverPort = static_cast<uint16_t>(std::stoi(out.substr(at + 23)));
    }
  }
  void StartClient(int i) {
    const std::string secret = *ReadSecretFile(secretPath);
    const std::string account = "six" + std::to_string(i);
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
  bool Accepted(Seat& s) {
    for (const Relay::Seen& f : s.relay->Frames()) {
      if (f.toClient && f.connection == 2 && IsType(f.frame, MsgType::ReconnectReply))
        return DecodeReconnectReply(f.frame).accepted;
    }
    return false;
  }

  std::string base, secretPath;
  uint16_t serverPort = 0;
  std::unique_ptr<Process> server;
  std::vector<std::unique_ptr<Seat>> seats;
};

TEST_F(RestartTable, SixClientsComeBackToTheSameHandAfterAKillAndTheGameSettlesOnce) {
  StartServer(0, "server");
  ASSERT_NE(serverPort, 0) << ReadFile(base + "/server.err");
  for (int i = 0; i < kClients; ++i) StartClient(i);

  // Each seat plays as a quick player. `hold` stops them taking turns, so
  // the server is killed while it waits for a player, its journal written.
  std::atomic<int> desyncs{0}, turns{0}, turnsAfterRestart{0};
  std::atomic<bool> stop{false}, hold{false}, restarted{false};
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
      if (!hold && state->own != 0 && state->canAct && state->turnOpen) {
        const ServerView view = ReadServerView(s.relay->FramesFrom(s.handStart),
                                               SeatOf(static_cast<uint8_t>(state->own)));
        if (view.dealt && !view.over) {
          ++turns;
          if (restarted) ++turnsAfterRestart;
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

  const auto limit = Clock::now() + 300s;
  int turnsAtThirdHand = -1;
  while (seats[0]->results < 3 * kClients && Clock::now() < limit) {
    if (std::any_of(problems.begin(), problems.end(),
                    [](const std::string& p) { return !p.empty(); }))
      break;
    if (turnsAtThirdHand < 0 && seats[0]->results >= 2 * kClients) turnsAtThirdHand = turns;
    if (!restarted && turnsAtThirdHand >= 0 && turns >= turnsAtThirdHand + 6) {
      hold = true;
      std::this_thread::sleep_for(500ms);
      kill(server->pid(), SIGKILL);
      if (!server->Wait(10s)) {
        ADD_FAILURE() << "the killed server did not end";
        break;
      }
      StartServer(serverPort, "server2");
      restarted = true;
      hold = false;
    }
    std::this_thread::sleep_for(100ms);
  }
  stop = true;
  for (std::thread& d : drivers) d.join();
  for (const std::string& p : problems) EXPECT_TRUE(p.empty()) << p;
  ASSERT_TRUE(restarted) << "the third hand never came";
  EXPECT_EQ(seats[0]->results.load(), 3 * kClients) << "the game did not end";
  for (int i = 0; i < kClients; ++i)
    EXPECT_TRUE(Accepted(*seats[i])) << "client " << i << " came back";
  EXPECT_GT(turnsAfterRestart.load(), 0);
  EXPECT_EQ(desyncs.load(), 0) << "clients whose cards differed from the server's at their turn";
  EXPECT_NE(ReadFile(base + "/server2.err").find("resumed hand"), std::string::npos);

  // One game, settled once, every account's gold the sum of its ledger.
  server.reset();
  const std::string db = base + "/players.db";
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM settlements WHERE kind = 'game'"), 1);
  EXPECT_EQ(Query(db,
                  "SELECT COUNT(*) FROM accounts a WHERE a.gold <> (SELECT SUM(gold) FROM ledger l"
                  " WHERE l.account = a.name)"),
            0);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM hands"), 0) << "no hand left in the journal";
}

}  // namespace
}  // namespace vorlan::e2e
