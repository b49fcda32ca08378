// A human at a table with bots, played by a thread over the real wire: it
// presses ready, leads its lowest card, passes when following, and notes
// each game that ends for it with the gold the frames say it won or lost.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace vorlan::server::testing {

class AutoPlayer {
 public:
  // A game as this player saw it end: its last hand, and what it moved.
  struct Game {
    uint32_t hand = 0;
    int64_t gold = 0;  // the game's score, the prize, less the table fee
    int item = 0;      // the prize's item; 0: none
  };

  // Logs `account` in on `port` with a key minted from `secret`; plays on
  // its own thread when the server seats it.
  AutoPlayer(uint16_t port, const std::string& account, const std::string& secret);
  ~AutoPlayer();
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  const std::string& account() const { return account_; }
  LoginResult login() const { return login_; }
  bool seated() const { return login_ == kLoginAccepted; }
  // Stops playing; the connection stays open.
  void Stop();
  // Closes the connection (as a player who just goes away).
  void Close();

  std::vector<Game> games() const;
  int deals() const { return deals_; }
  int handsOver() const { return handsOver_; }
  // Hands dealt in the game running now (0 between games).
  int handInGame() const { return handInGame_; }
  // Whether the server closed the connection.
  bool closed() const { return closed_; }
  // The session-ended text, once the server sent one.
  std::optional<std::string> ended() const;

 private:
  void Run();
  void OnFrame(const Frame& f);
  void OnReport(const PlayReportMsg& r);
  void OnResult(const HandResultMsg& r);

  std::string account_;
  std::unique_ptr<TestClient> client_;
  LoginResult login_ = kLoginStartFailed;
  std::thread thread_;
  std::atomic<bool> stop_{false}, closed_{false};

  // The thread's own.
  int seat_ = -1;
  Cards hand_;
  uint32_t handNumber_ = 0;
  bool trickOpen_ = true;
  bool readySent_ = false;
  int64_t prizeGold_ = 0;
  int prizeItem_ = 0;
  bool feeDue_ = false;  // a game just ended: its table fee comes next

  mutable std::mutex mutex_;
  std::vector<Game> games_;
  std::optional<std::string> ended_;
  std::atomic<int> deals_{0}, handsOver_{0}, handInGame_{0};
};

}  // namespace vorlan::server::testing
