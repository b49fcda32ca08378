// The frames the server sends and the requests it reads. Builders fill every
// field a client reads; parsers check every field before it is used and
// return nothing for a frame that does not make sense.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/frame.h"
#include "protocol/messages.h"
#include "server/game_rules.h"
#include "server/hand.h"
#include "server/player_store.h"

namespace vorlan::server {

inline constexpr uint8_t SeatBit(int seat) { return static_cast<uint8_t>(1u << seat); }
// Seat number of a one-bit seat byte; -1 unless exactly one of bits 0..5 is set.
int SeatOfBit(uint8_t bit);

// The login results by the names the session code uses.
inline constexpr LoginResult kLoginAccepted = LoginResult::kAccepted;
inline constexpr LoginResult kLoginStartFailed = LoginResult::kStartFailed;
inline constexpr LoginResult kLoginBadKey = LoginResult::kBadKey;

Frame BuildLoginReply(LoginResult result, int timeouts, int turnSeconds, std::string_view adUrl);
Frame BuildReconnectReply(bool accepted);
Frame BuildTableStatus(uint32_t wealth, bool leaveIsFree);

struct SeatedPlayer {
  const Account* account;
  int seat;
  bool ready;
  uint32_t wealth;
};
// One player's information, for the player at `receiverSeat`.
Frame BuildUserInfo(const SeatedPlayer& p, int receiverSeat);
Frame BuildUserLeft(std::string_view account);
Frame BuildReadyReport(std::string_view account);
// Players put out for lack of gold; `changeRoomBits` are those who must move
// to a cheaper room rather than claim the allowance.
Frame BuildRemoval(uint8_t removedBits, uint8_t changeRoomBits);
Frame BuildSessionEnded(std::string_view text);

Frame BuildDeal(const Cards& cards, uint32_t handNumber);
Frame BuildPlayReport(const Action& action, int turnSeconds);

struct HandResultFields {
  int seat = 0;
  uint32_t stake = 0;
  Cards remaining;  // cards still held
  int place = 0;
  int64_t handScore = 0;
  int64_t gameScore = 0;  // 0 until the game's last hand
  int64_t subtotal = 0;
  int level = 1;
  HandOutcome handOutcome = HandOutcome::kDrawn;
  GameOutcome gameOutcome = GameOutcome::kGoesOn;
  bool capped = false;
  std::string winnerText;
};
Frame BuildHandResult(const HandResultFields& r);
// Type 91 for the player's own gold, 92 (with the account name) for others.
Frame BuildGoldChange(bool own, int64_t amount, std::string_view account);

// Login (18) or reconnect request (28) with a valid name and a key.
using LoginRequest = LoginMsg;
std::optional<LoginRequest> ParseLogin(const Frame& f);
// Login names: 1..16 of A-Z a-z 0-9 _ . -
bool ValidAccountName(std::string_view name);

// A play (byte 15 = 2) or a pass (byte 15 = 1).
struct PlayRequest {
  bool pass = false;
  Cards cards;
};
std::optional<PlayRequest> ParsePlay(const Frame& f);

// A chat frame rebuilt for the table: the sender's seat bit, typed text
// (cut at its first 0, well-formed GBK) or a canned phrase with a valid
// clip code. nullopt for anything else, plug-in traffic included.
std::optional<Frame> RelayChat(const Frame& in, int senderSeat);
// A canned phrase said by a seat: list 1 (16 phrases) or 2 (18).
Frame BuildCannedPhrase(int seat, bool male, int list, int index);

}  // namespace vorlan::server
