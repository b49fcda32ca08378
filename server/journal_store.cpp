// The player store's side of the hand journal: small writes (one row per
// action), each safe to repeat, so the store worker may retry them after a
// lost connection like any settlement.
#include <algorithm>
#include <cstdlib>

#include "server/hand_journal.h"
#include "server/player_store.h"

namespace vorlan::server {
namespace {

// Text with no digits reads as 0.
int64_t Number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// These words go into hand_actions.kind. KindFrom maps the same three words back and rejects
// anything else, so LoadJournal fails on a kind it cannot name.
const char* KindText(JournalEntry::Kind k) {
  switch (k) {
    case JournalEntry::Kind::kPlay:
      return "play";
    case JournalEntry::Kind::kPass:
      return "pass";
    case JournalEntry::Kind::kAutomatic:
      return "auto";
  }
  return "?";
}

std::optional<JournalEntry::Kind> KindFrom(const std::string& text) {
  if (text == "play") return JournalEntry::Kind::kPlay;
  if (text == "pass") return JournalEntry::Kind::kPass;
  if (text == "auto") return JournalEntry::Kind::kAutomatic;
  return std::nullopt;
}

}  // namespace

// The first row for a (hand, seat) stays; a repeat of it is a no-op rather than an error. Booleans
// go in as 0 or 1, and the dealt cards as EncodeCards text.
bool PlayerStore::JournalSeatRow(const std::string& hand, int seat, const HandJournal& h) {
  const JournalSeat& js = h.seats[seat];
  const Account& a = js.account;
  return Note(db_->Run(
             "INSERT INTO hand_seats (hand, seat, bot, account, nickname, face, male, location,"
             " gold, points, level, logins, disconnects, wins, losses, token, nonce, score, cards)"
             " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17,"
             " $18, $19) ON CONFLICT (hand, seat) DO NOTHING",
             {hand, int64_t{seat}, int64_t{js.bot ? 1 : 0}, a.name, a.nickname, a.face,
              int64_t{a.male ? 1 : 0}, a.location, a.gold, a.points, int64_t{a.level},
              int64_t{a.logins}, int64_t{a.disconnects}, int64_t{a.wins}, int64_t{a.losses},
              int64_t{js.token}, js.keyNonce, js.gameScore, EncodeCards(js.dealt)})) ==
         SqlStatus::Ok;
}

// The hand row is written first, then seats 0 to kSeats-1. The loop stops at the first failed row,
// and `ok` carries that failure out.
bool PlayerStore::JournalDealRows(const HandJournal& h) {
  bool ok = Note(db_->Run("INSERT INTO hands (id, server, tbl, number, leader, hand_in_game,"
                          " started) VALUES ($1, $2, $3, $4, $5, $6, $7)"
                          " ON CONFLICT (id) DO NOTHING",
                          {h.id, h.server, int64_t{h.table}, int64_t{h.number}, int64_t{h.leader},
                           int64_t{h.handInGame}, h.started})) == SqlStatus::Ok;
  for (int s = 0; s < kSeats && ok; ++s) ok = JournalSeatRow(h.id, s, h);
  return ok;
}

// Keyed on (hand, seq): a second write of the same seq is dropped, even if its contents differ.
bool PlayerStore::JournalEntryRow(const std::string& hand, const JournalEntry& e) {
  return Note(
             db_->Run("INSERT INTO hand_actions (hand, seq, seat, kind, cards, deadline, automatic)"
                      " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (hand, seq) DO NOTHING",
                      {hand, e.seq, int64_t{e.seat}, std::string(KindText(e.kind)),
                       EncodeCards(e.cards), e.deadlineMs, int64_t{e.automatic}})) == SqlStatus::Ok;
}

// Actions and seats are deleted before the hand row. Once `ok` is false, the && skips the
// remaining deletes. Ending a hand that has no rows still succeeds.
bool PlayerStore::JournalEndRows(const std::string& hand) {
  bool ok = true;
  for (const char* sql :
       {"DELETE FROM hand_actions WHERE hand = $1", "DELETE FROM hand_seats WHERE hand = $1",
        "DELETE FROM hands WHERE id = $1"}) {
    ok = ok && Note(db_->Run(sql, {hand})) == SqlStatus::Ok;
  }
  return ok;
}

// Every write of the batch runs under one Begin and Finish. The first failing write stops the
// rest, and Finish gets the outcome. A failed Begin counts as Unreachable only when the connection
// is lost.
StoreResult PlayerStore::JournalBatch(const std::vector<JournalWrite>& writes) {
  // Inside the worker's batch this is the job's savepoint, not a transaction.
  if (Begin() != SqlStatus::Ok) return lost_ ? StoreResult::Unreachable : StoreResult::Refused;
  bool ok = true;
  for (const JournalWrite& w : writes) {
    if (!ok) break;
    switch (w.kind) {
      case JournalWrite::Kind::kDeal:
        // A deal write that carries no journal fails the batch.
        ok = w.deal && JournalDealRows(*w.deal);
        break;
      case JournalWrite::Kind::kEntry:
        ok = JournalEntryRow(w.hand, w.entry);
        break;
      case JournalWrite::Kind::kEnd:
        ok = JournalEndRows(w.hand);
        break;
    }
  }
  return Finish(ok);
}

// Single-write forms of JournalBatch; the deal is copied into a new shared journal for it.
StoreResult PlayerStore::JournalDeal(const HandJournal& h) {
  return JournalBatch({JournalWrite{JournalWrite::Kind::kDeal, h.id, std::make_shared<const HandJournal>(h), {}}});
}

StoreResult PlayerStore::AppendJournal(const std::string& hand, const JournalEntry& e) {
  return JournalBatch({JournalWrite{JournalWrite::Kind::kEntry, hand, {}, e}});
}

StoreResult PlayerStore::EndJournal(const std::string& hand) {
  return JournalBatch({JournalWrite{JournalWrite::Kind::kEnd, hand, {}, {}}});
}

// Fills the seats and entries of `h`, whose id must be set. It needs exactly kSeats seat rows, and
// fails on a bad seat number, card text or kind, leaving `h` partly filled.
bool PlayerStore::LoadJournal(HandJournal& h) {
  SqlResult seats;
  if (Note(db_->Run("SELECT seat, bot, account, nickname, face, male, location, gold, points,"
                    " level, logins, disconnects, wins, losses, token, nonce, score, cards"
                    " FROM hand_seats WHERE hand = $1 ORDER BY seat",
                    {h.id}, &seats)) != SqlStatus::Ok ||
      seats.rows.size() != kSeats) {
    return false;
  }
  for (const auto& row : seats.rows) {
    const int64_t seat = Number(row[0]);
    auto dealt = DecodeCards(row[17]);
    if (seat < 0 || seat >= kSeats || !dealt) return false;
    JournalSeat& js = h.seats[seat];
    js.bot = Number(row[1]) != 0;
    Account& a = js.account;
    a.name = row[2];
    a.nickname = row[3];
    a.face = row[4];
    a.male = Number(row[5]) != 0;
    a.location = row[6];
    a.gold = Number(row[7]);
    a.points = Number(row[8]);
    a.level = static_cast<int>(Number(row[9]));
    a.logins = static_cast<uint32_t>(Number(row[10]));
    a.disconnects = static_cast<uint32_t>(Number(row[11]));
    a.wins = static_cast<uint32_t>(Number(row[12]));
    a.losses = static_cast<uint32_t>(Number(row[13]));
    js.token = static_cast<uint16_t>(Number(row[14]));
    js.keyNonce = row[15];
    js.gameScore = Number(row[16]);
    js.dealt = std::move(*dealt);
  }
  SqlResult entries;
  // Entries come back in seq order; any gaps or repeats are left for Replay to catch.
  if (Note(db_->Run("SELECT seq, seat, kind, cards, deadline, automatic FROM hand_actions"
                    " WHERE hand = $1 ORDER BY seq",
                    {h.id}, &entries)) != SqlStatus::Ok) {
    return false;
  }
  for (const auto& row : entries.rows) {
    JournalEntry e;
    e.seq = Number(row[0]);
    e.seat = static_cast<int>(Number(row[1]));
    auto kind = KindFrom(row[2]);
    auto cards = DecodeCards(row[3]);
    if (!kind || !cards) return false;
    e.kind = *kind;
    e.cards = std::move(*cards);
    e.deadlineMs = Number(row[4]);
    e.automatic = static_cast<uint8_t>(Number(row[5]));
    h.entries.push_back(std::move(e));
  }
  return true;
}

// Hands come oldest first by `started`, with id breaking ties.
std::optional<std::vector<HandJournal>> PlayerStore::JournaledHands(const std::string& server) {
  SqlResult r;
  if (Note(db_->Run("SELECT id, tbl, number, leader, hand_in_game, started FROM hands"
                    " WHERE server = $1 ORDER BY started, id",
                    {server}, &r)) != SqlStatus::Ok) {
    return std::nullopt;
  }
  std::vector<HandJournal> out;
  for (const auto& row : r.rows) {
    HandJournal h;
    h.id = row[0];
    h.server = server;
    h.table = static_cast<int>(Number(row[1]));
    h.number = static_cast<uint32_t>(Number(row[2]));
    h.leader = static_cast<int>(Number(row[3]));
    h.handInGame = static_cast<int>(Number(row[4]));
    h.started = Number(row[5]);
    // A journal that cannot be read whole is left out; the caller ends it.
    if (!LoadJournal(h)) {
      // A lost connection fails the whole listing. Any other failure keeps the hand, with no
      // entries and leader -1, which Replay refuses as out of range.
      if (lost_) return std::nullopt;
      h.entries.clear();
      h.leader = -1;
    }
    out.push_back(std::move(h));
  }
  return out;
}

// Drops every lease held under server_ whose account is not in `keep`. It stops at the first
// failed drop, so later leases stay in place.
bool PlayerStore::DropLeasesExcept(const std::vector<std::string>& keep) {
  SqlResult r;
  if (Note(db_->Run("SELECT account FROM leases WHERE server = $1", {server_}, &r)) !=
      SqlStatus::Ok) {
    return false;
  }
  for (const auto& row : r.rows) {
    if (std::find(keep.begin(), keep.end(), row[0]) != keep.end()) continue;
    if (!DropLease(row[0])) return false;
  }
  return true;
}

}  // namespace vorlan::server
