// Six real clients (offscreen) at one table of vorlan-server without bots.
// Each sits behind a relay of its own, so the test knows what the server
// told it, and each has a driver thread that plays it through its control
// socket as a quick player would: on its turn, hint, then play what the
// hint raised, or pass; and counts the turns at which the client's card
// counts differ from what the server said.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "keys/session_key.h"

namespace vorlan::e2e {

constexpr int kClients = 6;

// One seat: its runtime folder, lobby, relay, process and control.
struct ClientSeat {
  std::string base;
  std::unique_ptr<LobbyEndpoint> lobby;
  std::unique_ptr<Relay> relay;
  std::unique_ptr<Process> process;
  std::unique_ptr<Control> control;
  std::size_t scanned = 0;      // relay frames looked at so far
  std::size_t handStart = 0;    // index of the latest deal among them
  std::atomic<int> results{0};  // hand results received
};

class SixClientsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = MakeRuntimeDir();
    secretPath = base + "/secret";
    WriteSecretFile(secretPath);
  }
  void TearDown() override {
    StopDrivers();
    seats.clear();
    server.reset();
    if (!HasFailure()) std::filesystem::remove_all(base);
  }

  // Starts vorlan-server on `port` (0: any free one) with the test's secret
  // and store, then `options`; its output goes to `log`.out and `log`.err.
  // Sets serverPort once it listens.
  void StartServer(const std::vector<std::string>& options, uint16_t port = 0,
                   const std::string& log = "server") {
    std::vector<std::string> argv = {
        VORLAN_SERVER_BIN,   "--listen", "127.0.0.1:" + std::to_string(port),
        "--secret-file",     secretPath, "--db",
        base + "/players.db"};
    argv.insert(argv.end(), options.begin(), options.end());
    server = std::make_unique<Process>(argv, std::vector<std::string>{}, base + "/" + log + ".out",
                                       base + "/" + log + ".err");
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(50ms);
      const std::string out = ReadFile(base + "/" + log + ".out");
      const auto at = out.find("listening on 127.0.0.1:");
      if (at != std::string::npos) {
        serverPort = static_cast<uint16_t>(std::stoi(out.substr(at + 23)));
        return;
      }
    }
  }

  // Starts client `i` as account `prefix` + i, through a relay of its own.
  void StartClient(int i, const std::string& prefix) {
    const std::string secret = *ReadSecretFile(secretPath);
    const std::string account = prefix + std::to_string(i);
    ClientSeat& s = *seats.emplace_back(std::make_unique<ClientSeat>());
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

  // A driver thread for every seat, until StopDrivers.
  void StartDrivers() {
    problems_.assign(seats.size(), "");
    for (std::size_t i = 0; i < seats.size(); ++i) drivers_.emplace_back([this, i] { Drive(i); });
  }
  void StopDrivers() {
    stop_ = true;
    for (std::thread& d : drivers_) d.join();
    drivers_.clear();
  }
  // Whether a driver stopped: its client ended or stopped answering.
  bool Troubled() const {
    std::lock_guard<std::mutex> lock(problemsMutex_);
    for (const std::string& p : problems_) {
      if (!p.empty()) return true;
    }
    return false;
  }
  void ExpectNoTrouble() const {
    std::lock_guard<std::mutex> lock(problemsMutex_);
    for (const std::string& p : problems_) EXPECT_TRUE(p.empty()) << p;
  }

  std::string base, secretPath;
  uint16_t serverPort = 0;
  std::unique_ptr<Process> server;
  std::vector<std::unique_ptr<ClientSeat>> seats;
  std::atomic<int> turns{0}, desyncs{0};
  std::atomic<bool> hold{false};  // while set, the drivers take no turns

 private:
  // Reads the frames the seat's relay saw since the last call: where the
  // latest deal is, and how many hand results came.
  static void Scan(ClientSeat& s) {
    std::size_t total = 0;
    const std::vector<Relay::Seen> fresh = s.relay->FramesFrom(s.scanned, &total);
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      if (!fresh[k].toClient) continue;
      if (IsType(fresh[k].frame, MsgType::Deal)) s.handStart = s.scanned + k;
      if (IsType(fresh[k].frame, MsgType::HandResult)) ++s.results;
    }
    s.scanned = total;
  }
  void Trouble(std::size_t i, const std::string& what) {
    std::lock_guard<std::mutex> lock(problemsMutex_);
    problems_[i] = what;
  }
  // A turn is taken as soon as the client shows it, as each player has
  // their own hands.
  void Drive(std::size_t i) {
    ClientSeat& s = *seats[i];
    const std::string name = "client " + std::to_string(i);
    while (!stop_) {
      if (!s.process->Running())
        return Trouble(i, name + " ended: " + ReadFile(s.base + "/client.err"));
      auto state = s.control->State();
      if (!state) return Trouble(i, "no state from " + name);
      Scan(s);
      if (!hold && state->own != 0 && state->canAct && state->turnOpen) {
        const ServerView view = ReadServerView(s.relay->FramesFrom(s.handStart),
                                               SeatOf(static_cast<uint8_t>(state->own)));
        if (view.dealt && !view.over) {
          ++turns;
          if (BySeat(*state) != view.counts) ++desyncs;
          TakeQuickTurn(*s.control);
          continue;
        }
      }
      std::this_thread::sleep_for(10ms);
    }
  }

  std::atomic<bool> stop_{false};
  std::vector<std::thread> drivers_;
  mutable std::mutex problemsMutex_;
  std::vector<std::string> problems_;
};

}  // namespace vorlan::e2e
