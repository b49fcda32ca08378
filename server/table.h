// One table of six seats: seating, readiness, the hands of a game, turns and
// their time limits, bots, chat and the settlement into the player store.
#pragma once

#include "server/asio_config.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>
#include <memory>
#include <optional>
#include <random>

#include "protocol/frame.h"
#include "server/hand.h"
#include "server/hand_journal.h"
#include "server/player.h"
#include "server/prop_shop.h"
#include "server/wire.h"

namespace vorlan::server {

class GameServer;

class Table {
 public:
  static constexpr int kHandsPerGame = 3;

  Table(GameServer& server, int id);
  ~Table();

  int id() const { return id_; }
  bool HasFreeSeat() const;
  int HumanCount() const;
  bool handRunning() const { return hand_.has_value(); }
  uint32_t handNumber() const { return handNumber_; }
  // For checks from outside (the intake fuzz target): the hand in play, if
  // any, and who sits where.
  const Hand* hand() const { return hand_ ? &*hand_ : nullptr; }
  const Player* seated(int seat) const { return seats_[seat].get(); }

  // Seats a logged-in human at the first free seat.
  void Seat(const std::shared_ptr<Player>& player);
  // A frame from a seated human's connection.
  void OnFrame(Player& player, const Frame& frame);
  // The player's connection ended.
  void OnDisconnect(Player& player);
  // The player came back with a valid reconnect request.
  void OnReconnect(Player& player);
  // The store's answer to the player's prop store request.
  void OnShopAnswer(Player& player, const ShopAnswer& answer);
  // Puts a player out with a text (session ended).
  void EndSession(Player& player, const std::string& text);

  // A hand picked up from the journal after a restart (table_journal.cpp):
  // Resume seats the journal's players, every human away until they
  // reconnect, and returns the humans; Continue then starts the turn in
  // progress (`deadlineMs`: when it was to run out) or ends a hand that was
  // over, and gives the players the resume wait to come back. A returning
  // player is first sent the hand's last report again (or the deal, if no
  // one has acted): a stop may have come between storing it and sending it.
  std::vector<std::shared_ptr<Player>> Resume(const HandJournal& journal, ReplayedHand replayed);
  void Continue(int64_t deadlineMs);
  // The seat of an away player plays on by itself; they are not taken back.
  void GiveUpReturn(Player& player);
  // Journal write `stored` is in the store: the frames held for it go out.
  void ReleaseFrames(uint64_t stored);

 private:
  void SendTo(int seat, const Frame& frame);
  void Broadcast(const Frame& frame);
  void SeatPlayer(const std::shared_ptr<Player>& player, int seat);
  void FillWithBots();
  // `settlementId` for the leave settlement, as with GameServer::Settle.
  void Remove(int seat, const std::string& settlementId = {});
  void MarkReady(int seat);
  void StartReadyPhase();
  void MaybeDeal();
  void StartHand();
  // Starts the turn's timer: `delay`, or the turn's usual time. Returns
  // the time given.
  std::chrono::milliseconds ScheduleTurn(std::optional<std::chrono::milliseconds> delay = std::nullopt);
  // The journal: the hand as dealt, an accepted action, a seat gone automatic.
  void JournalDeal(const Deal& deal, int leader);
  void JournalAction(const Action& action, std::chrono::milliseconds turn);
  void JournalAutomatic(int seat);
  uint8_t AutomaticSeats() const;
  // The players' connections hold what is sent from now until journal
  // write `write` is stored (0: nothing to wait for).
  void HoldFrames(uint64_t write);
  void Hold(const std::shared_ptr<Connection>& conn);
  void OnTurnTimer();
  // Waits for turnDue_; StopTurnTimer ends the turn's clock.
  void WaitForTurnDue();
  void StopTurnTimer();
  void Apply(const Action& action);
  void FinishHand();
  // The hand's result for each seat; at a game's end also the game's, with
  // the gold, points, level and counters it changes.
  std::array<HandResultFields, kSeats> ScoreHand(bool gameEnds);
  // A game's end: each seat pays the table fee, and humans are saved.
  void ChargeFeesAndSave(const std::array<int, kSeats>& items);
  // A game's end: humans without the room's minimum gold are removed (bots
  // are given gold again). False when no human is left.
  bool RemovePlayersShortOfGold();
  void HandleLeave(Player& player, bool mayReconnect);
  void ResetGame();
  void BotChat(int seat);
  // Draws the game's prizes, adds them to the players' records and
  // announces them (type 46) before the last hand's results.
  // Returns the item each seat won (0: none), written with the game's end.
  std::array<int, kSeats> AwardPrizes();

  GameServer& server_;
  int id_;
  std::array<std::shared_ptr<Player>, kSeats> seats_;
  std::optional<Hand> hand_;
  uint32_t handNumber_ = 0;
  int handInGame_ = 0;                 // hands played in the current game
  std::array<int64_t, kSeats> gameScore_{};
  int nextLeader_ = -1;
  asio::steady_timer turnTimer_;
  std::chrono::steady_clock::time_point turnDue_{};  // the turn in play runs out; none when zero
  bool turnWaitOut_ = false;                          // turnTimer_ waits, until turnWaitUntil_
  std::chrono::steady_clock::time_point turnWaitUntil_{};
  asio::steady_timer readyTimer_;
  asio::steady_timer botTimer_;
  bool botsPending_ = false;
  std::string handId_;        // of the hand in play: its journal and settlement
  int64_t journalSeq_ = 0;    // entries journaled for it
  asio::steady_timer returnTimer_;  // a resumed hand's wait for its players
  uint64_t heldUntil_ = 0;  // the journal write the held frames wait for
  std::vector<std::weak_ptr<Connection>> held_;
};

}  // namespace vorlan::server
