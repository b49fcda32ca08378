/*
 * Converts card lists to and from the store's text form, and rebuilds a hand from its journal by
 * feeding each entry into a fresh Hand in sequence. The whole journal is refused at the first
 * entry that does not fit. ResumedTurnMs sizes the turn a resumed hand continues with.
 */
#include "server/hand_journal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace vorlan::server {

std::string EncodeCards(const Cards& cards) {
  std::string text;
  // Room for eight hex digits and the terminating null.
  char word[9];
  for (CardWord c : cards) {
    std::snprintf(word, sizeof word, "%08x", static_cast<uint32_t>(c));
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

std::optional<Cards> DecodeCards(const std::string& text) {
  Cards out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    // Only words of exactly eight lowercase hex digits are taken, the form EncodeCards writes.
    // Empty text decodes to no cards, and more than kHandSize words is refused.
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdef") != std::string::npos) {
      return std::nullopt;
    }
    out.push_back(static_cast<CardWord>(std::strtoul(word.c_str(), nullptr, 16)));
    if (out.size() > kHandSize) return std::nullopt;
  }
  return out;
}

std::optional<ReplayedHand> Replay(const HandJournal& journal, std::string* error) {
  Deal deal;
  for (int s = 0; s < kSeats; ++s) deal[s] = journal.seats[s].dealt;
  if (journal.leader < 0 || journal.leader >= kSeats) {
    *error = "leader out of range";
    return std::nullopt;
  }
  ReplayedHand out{Hand(std::move(deal), journal.leader), 0, 0, std::nullopt};
  // Entries must number 1, 2, 3 and so on with no gap or repeat; seqs 1, 2, 4 fail at entry 4.
  int64_t expected = 1;
  for (const JournalEntry& e : journal.entries) {
    const std::string where = "entry " + std::to_string(e.seq);
    if (e.seq != expected++) {
      *error = where + " out of order";
      return std::nullopt;
    }
    if (e.seat < 0 || e.seat >= kSeats) {
      *error = where + ": seat out of range";
      return std::nullopt;
    }
    // Each entry, automatic ones included, overwrites `automatic`, while a zero deadline keeps the
    // earlier one. Automatic entries change only these two fields and never the hand.
    out.automatic = e.automatic;
    if (e.deadlineMs) out.deadlineMs = e.deadlineMs;
    if (e.kind == JournalEntry::Kind::kAutomatic) continue;
    Action action;
    const Refusal r = e.kind == JournalEntry::Kind::kPlay ? out.hand.Play(e.seat, e.cards, &action)
                                                          : out.hand.Pass(e.seat, &action);
    if (r != Refusal::kNone) {
      *error = where + ": refused by the rules";
      return std::nullopt;
    }
    out.last = std::move(action);
  }
  return out;
}

// With full 30000 and least 10000 at now 3000: a deadline of 2000 gives 30000, 5000 gives 10000,
// and 20000 gives 17000.
int64_t ResumedTurnMs(int64_t deadlineMs, int64_t nowMs, int64_t fullMs, int64_t leastMs) {
  if (deadlineMs <= nowMs) return fullMs;
  return std::max(deadlineMs - nowMs, leastMs);
}

}  // namespace vorlan::server
