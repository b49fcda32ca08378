// The journal of a running hand, as the player store keeps it: the deal and
// the seats when the hand is dealt, then one entry per action. A restarted
// server replays the entries through the same Hand the live table uses, so
// the journal alone says where the hand stands.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/game_rules.h"
#include "server/hand.h"
#include "server/player_store.h"

namespace vorlan::server {

struct JournalSeat {
  bool bot = false;
  Account account;        // as it stood at the deal
  uint16_t token = 0;     // humans: the session token
  std::string keyNonce;   // humans: of the key that opened the session
  int64_t gameScore = 0;  // the game's tally before this hand
  Cards dealt;
};

struct JournalEntry {
  enum class Kind { kPlay, kPass, kAutomatic };
  int64_t seq = 0;  // 1, 2, ... in the order the table took them
  int seat = -1;
  Kind kind = Kind::kPass;
  Cards cards;             // a play's cards, as reported
  int64_t deadlineMs = 0;  // Unix ms when the next turn runs out; 0 when over
  uint8_t automatic = 0;   // seat bits of the seats the server plays for
};

struct HandJournal {
  std::string id;      // unique: names the hand's settlement too
  std::string server;  // the lasting name of the server that deals it
  int table = 0;
  uint32_t number = 0;  // the hand number the clients know
  int leader = 0;
  int handInGame = 0;   // hands of the game played before this one
  int64_t started = 0;  // Unix seconds
  std::array<JournalSeat, kSeats> seats;
  std::vector<JournalEntry> entries;
};

// One write of the journal: a hand dealt, an entry, or a hand's end.
struct JournalWrite {
  enum class Kind { kDeal, kEntry, kEnd };
  Kind kind = Kind::kEntry;
  std::string hand;
  // Only a deal carries one, held apart: a write is made, moved and freed
  // with every play, and six seats' accounts in it would weigh on each.
  std::shared_ptr<const HandJournal> deal;  // kDeal
  JournalEntry entry;                       // kEntry
};

// Card words as text for the store: eight hex digits each, space-separated.
std::string EncodeCards(const Cards& cards);
std::optional<Cards> DecodeCards(const std::string& text);

// Where a journaled hand stands after its entries.
struct ReplayedHand {
  Hand hand;
  uint8_t automatic = 0;   // seat bits
  int64_t deadlineMs = 0;  // of the turn in progress; 0 before any entry
  std::optional<Action> last;  // the last play or pass; none: only dealt
};

// Replays the entries in order. nullopt, with `error` set, when an entry
// does not fit (out of order, or refused by the rules): a journal that is
// not this hand's is never half believed.
std::optional<ReplayedHand> Replay(const HandJournal& journal, std::string* error);

// How long the turn in progress may run after a restart at `nowMs`: a
// deadline that passed while the server was down starts a full turn again;
// one still ahead is kept, but never shorter than `least`, the time a
// player needs to come back.
int64_t ResumedTurnMs(int64_t deadlineMs, int64_t nowMs, int64_t fullMs, int64_t leastMs);

}  // namespace vorlan::server
