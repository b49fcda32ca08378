// Six scripted clients at one table and a model of the game that checks every
// frame they receive, field by field, against the rules of docs/rules.md.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "harness.h"
#include "server/options.h"
#include "server/profile.h"
#include "server/wire.h"

namespace vorlan::server::testing {

struct ScriptedPlayer {
  std::unique_ptr<TestClient> client;
  std::string account;
  std::string key;  // the one the login used; reconnects carry it
  uint16_t token = 0;
  int64_t gold = 0;
  Cards hand;
};

class ScriptedTable {
 public:
  // `secret` mints the players' keys: the server's own.
  ScriptedTable(const ServerOptions& options, uint16_t port, const std::string& prefix,
                std::string secret = kSecret);

  // Logs the six players in, in seat order, checking every frame of the
  // login and seating. `logins` is the login counter each should show.
  void SeatEveryone(uint32_t logins = 1);
  // Everyone presses ready; checks the ready reports and the deal.
  void ReadyAndDeal();
  // The next frame of `seat`, checked for its token; fails the test on time-out.
  Frame Receive(int seat, MsgType type);
  // The same frame at every seat (tokens aside).
  Frame ReceiveAll(MsgType type);
  void CheckUserInfo(const Frame& f, int receiver, int seat, bool ready, uint32_t logins);

  // The play the script makes for the seat whose turn it is; empty = pass.
  Cards ChooseFor(int seat) const;
  // Sends `cards` (or a pass) for the seat whose turn it is and checks the
  // report everyone receives.
  void Act(const Cards& cards);
  // Checks the report of what the server does for a player whose turn ran
  // out: the lowest card when leading, a pass otherwise.
  void ExpectTimeOut();
  // Checks the report of `cards` (or a pass) sent for the seat whose turn it is.
  void ExpectReportOf(const Cards& cards) { Check(cards, false); }
  // The seat's connection goes away; frames the others get meanwhile are
  // remembered.
  void Drop(int seat);
  // The seat comes back with a reconnect request; checks the reply and that
  // exactly the frames it missed follow.
  void Reconnect(int seat);
  // The server went away and a new one listens on `port`: every seat is
  // disconnected, and gets the hand's last report (or its deal and opening
  // report) again when it comes back.
  void ServerRestarted(uint16_t port);
  // A reconnect request for the seat as it would be sent.
  Frame ReconnectFrame(int seat) const;
  // The next play report (the deal's opening one, or an action's) is read
  // at the first seat present alone: `cut` runs the moment it arrives, and
  // the model takes the report from that one frame, for the server is gone
  // before the others could be read. ServerRestarted comes next.
  void CutAtNextReport(std::function<void()> cut) { cut_ = std::move(cut); }
  // Plays the running hand to its end and checks the six results; at the
  // game's end also the table fees.
  void PlayHandToEnd();
  void CheckHandResults();

  bool handOver() const { return over_; }
  int turn() const { return turn_; }
  int lastSize() const { return lastSize_; }
  uint32_t handNumber() const { return handNumber_; }
  ScriptedPlayer& player(int seat) { return players_[seat]; }
  int handsPlayed() const { return handsPlayed_; }
  const std::array<int64_t, kSeats>& goldAfterGame() const { return goldAfterGame_; }

 private:
  int NextActive(int after) const;
  void Check(const Cards& cards, bool send);
  // Keeps the seat's last deal or play report: what a restarted server sends again.
  void NoteHandFrame(int seat, const Frame& f);
  int ActiveCount() const { return kSeats - finished_; }

  ServerOptions o_;
  std::array<ScriptedPlayer, kSeats> players_;
  // The model of the running hand.
  uint32_t handNumber_ = 0;
  int handsPlayed_ = 0;
  int turn_ = -1;
  int lastSize_ = 0, lastKey_ = 0, lastSeat_ = -1, passes_ = 0, finished_ = 0;
  std::array<int, kSeats> places_{};
  bool over_ = false;
  int nextLeader_ = -1;
  std::array<int64_t, kSeats> gameScore_{};
  std::array<int64_t, kSeats> goldAfterGame_{};
  std::array<bool, kSeats> absent_{};
  std::array<std::vector<Frame>, kSeats> missed_;
  std::array<std::vector<Frame>, kSeats> lastHandFrames_;
  std::function<void()> cut_;
  uint16_t port_;
  std::string secret_;
};

}  // namespace vorlan::server::testing
