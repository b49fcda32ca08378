#include "hint/prompt.h"

#include <algorithm>
#include <bitset>
#include <span>
#include <vector>


namespace vorlan {
namespace {

bool High(int rank) { return rank >= kHighRank; }

// The outcome of one search, before it touches the table.
struct Decision {
  PromptOutcome outcome = PromptOutcome::Nothing;
  std::vector<int> positions;
};

const Decision kPass{PromptOutcome::Passed, {}};
const Decision kNothing{};

// Read access to the rank row for the pattern tables; 0 outside the row.
struct Row {
  const PromptView& v;
  int operator()(int p) const { return p >= 0 && p < kRankRowSize ? v.rankRow[p] : 0; }
  bool beats(int p) const { return (*this)(p) > v.lastValue; }
  bool high(int p) const { return High((*this)(p)); }
  bool natural(int p) const { return !high(p); }
  bool equal(int from, int len) const {
    for (int k = 1; k < len; ++k) {
      if ((*this)(from + k) != (*this)(from)) return false;
    }
    return true;
  }
  bool highRun(int from, int len) const {
    for (int k = 0; k < len; ++k) {
      if (!high(from + k)) return false;
    }
    return true;
  }
};

using Picks = std::vector<int>;

// One line of a pattern table: when it holds at (i, j), which positions it
// raises, and the cursor rule (m, L, advance) that follows.
struct GroupPattern {
  bool (*holds)(const Row& r, int i, int j);
  Picks (*raise)(int i, int j);
  int m, last, advance;
};

// In order: natural groups first, then groups completed by more natural
// cards before fewer, high cards alone last.
// clang-format off
const GroupPattern kPairs[] = {
    {[](const Row& r, int i, int) { return r(i) == r(i + 1) && r.beats(i); },
     [](int i, int) { return Picks{i, i + 1}; }, 2, 7, 2},
    {[](const Row& r, int i, int j) {
       return r(i) != r(i + 1) && r.beats(i) && j != i && r.high(j);
     },
     [](int i, int j) { return Picks{i, j}; }, 2, 7, 1},
    {[](const Row& r, int i, int) {
       return r.beats(i) && r.beats(i + 1) && r.high(i) && r.high(i + 1);
     },
     [](int i, int) { return Picks{i, i + 1}; }, 2, 7, 2},
};

const GroupPattern kThrees[] = {
    {[](const Row& r, int i, int) { return r.equal(i, 3) && r.beats(i); },
     [](int i, int) { return Picks{i, i + 1, i + 2}; }, 3, 6, 3},
    {[](const Row& r, int i, int j) {
       return r.equal(i, 2) && r.beats(i) && r.natural(i) && r.natural(i + 1) && r.high(j);
     },
     [](int i, int j) { return Picks{i, i + 1, j}; }, 3, 6, 2},
    {[](const Row& r, int i, int j) { return r.beats(i) && r.natural(i) && r.highRun(j, 2); },
     [](int i, int j) { return Picks{i, j, j + 1}; }, 1, 6, 1},
    {[](const Row& r, int i, int) { return r.beats(i) && r.highRun(i, 3); },
     [](int i, int) { return Picks{i, i + 1, i + 2}; }, 3, 6, 3},
};

const GroupPattern kFours[] = {
    {[](const Row& r, int i, int) { return r.equal(i, 4) && r.beats(i); },
     [](int i, int) { return Picks{i, i + 1, i + 2, i + 3}; }, 4, 5, 4},
    {[](const Row& r, int i, int j) {
       return r.equal(i, 3) && r.beats(i) && r.natural(i) && r.natural(i + 1) &&
              r.natural(i + 2) && r.high(j);
     },
     [](int i, int j) { return Picks{i, i + 1, i + 2, j}; }, 3, 5, 3},
    {[](const Row& r, int i, int j) {
       return r.equal(i, 2) && r.beats(i) && r.natural(i) && r.natural(i + 1) &&
              r.highRun(j, 2);
     },
     [](int i, int j) { return Picks{i, i + 1, j, j + 1}; }, 2, 5, 2},
    {[](const Row& r, int i, int j) { return r.beats(i) && r.natural(i) && r.highRun(j, 3); },
     [](int i, int j) { return Picks{i, j, j + 1, j + 2}; }, 3, 5, 1},
    {[](const Row& r, int i, int) { return r.beats(i) && r.highRun(i, 4); },
     [](int i, int) { return Picks{i, i + 1, i + 2, i + 3}; }, 4, 5, 4},
};
// clang-format on

std::span<const GroupPattern> PatternsFor(int n) {
  if (n == 2) return kPairs;
  if (n == 3) return kThrees;
  return kFours;
}

// One following search over the rank row. Every rank read goes through a
// Row, which gives 0 outside the row, so a pattern reaching past the hand
// (or a cursor outside it) reads nothing but zeros.
class FollowSearch {
 public:
  FollowSearch(const PromptView& v, HintState& hint) : v_(v), r_{v}, hint_(hint) {}

  Decision Search(int n, bool ownPlaySent) {
    if (n == 1) return Singles();
    if (n >= 2 && n <= 4) return Groups(n);
    if (n >= 5 && n <= 8) return Filled(n, ownPlaySent);
    return kPass;  // nine cards, or a count no play has
  }

 private:
  int c() const { return v_.c; }

  Decision Singles() {
    const int cursor = hint_.hintCursor;
    for (int i = std::max(cursor, 0); i <= c() - 1; ++i) {
      if (r_.beats(i)) {
        hint_.hintCursor = static_cast<int16_t>(i == c() - 1 ? 0 : i + 1);
        return {PromptOutcome::Raised, {i}};
      }
      if (i == c() - 1 && cursor == 0) return kPass;
    }
    return kNothing;
  }

  // Pairs, threes and fours: one scan with a pattern table per count.
  Decision Groups(int n) {
    if (c() < n) return kPass;
    const int cursor = hint_.hintCursor;
    const int wrapAt = 10 - n;
    const int j0 = n == 2 ? 0 : std::max(cursor, 0);
    const int end = c() - 1;
    std::bitset<kRankRowSize> seen;
    for (int i = std::max(cursor, 0); i <= end; ++i) {
      // The wrap sends the scan back to 0; once it comes round to a position
      // it has already scanned, every position has had its turn.
      if (seen[i]) return kNothing;
      seen[i] = true;
      for (int j = j0; j <= end; ++j) {
        if (i == wrapAt) {
          i = 0;
          if (seen[i]) return kNothing;
          seen[i] = true;
        }
        for (const GroupPattern& p : PatternsFor(n)) {
          if (!p.holds(r_, i, j)) continue;
          const bool reset = i >= c() - p.m || i + p.advance > p.last;
          hint_.hintCursor = static_cast<int16_t>(reset ? 0 : i + p.advance);
          return {PromptOutcome::Raised, p.raise(i, j)};
        }
        if (i == c() - n && cursor == 0) {
          if (!LastResort(n)) return kPass;
          hint_.hintCursor = 0;
          return Positions(c() - n, n);
        }
      }
    }
    return kNothing;
  }

  // The n highest cards, tried once a scan from cursor 0 has reached them.
  bool LastResort(int n) const {
    const Row& r = r_;
    const int b = c() - n;
    const bool beats = r.beats(b);
    switch (n) {
      case 2:
        return (beats && r.high(b + 1)) || (r.equal(b, 2) && beats);
      case 3:
        return (r.equal(b, 2) && r.high(b + 2) && beats) || (r.equal(b, 3) && beats) ||
               (beats && r.highRun(b + 1, 2));
      case 4:
        return (r.equal(b, 3) && r.high(b + 3) && beats) || (r.equal(b, 4) && beats) ||
               (beats && r.highRun(b + 1, 3)) || (r.equal(b, 2) && r.highRun(b + 2, 2) && beats);
    }
    return false;
  }

  // Five to eight cards: natural cards of one rank completed by the lowest
  // high cards, or high cards alone. The pre-check has already passed when
  // no such group can exist.
  Decision Filled(int n, bool ownPlaySent) {
    if (!hint_.fillFound) return kPass;
    if (ownPlaySent) hint_.hintCursor = hint_.fillPos;
    const int wrapAt = 10 - n;
    const int back = hint_.fillPos;
    const int end = c() - 1;
    std::bitset<kRankRowSize> seen;
    for (int i = std::max<int>(hint_.hintCursor, 0); i <= end; ++i) {
      if (seen[i]) return kNothing;
      seen[i] = true;
      for (int j = c() - v_.highCount; j <= end; ++j) {
        if (i == wrapAt && back != wrapAt) {
          i = back;
          if (seen[i]) return kNothing;
          seen[i] = true;
        }
        Decision d = FilledPatterns(n, i, j);
        if (d.outcome != PromptOutcome::Raised) continue;
        hint_.hintCursor = static_cast<int16_t>(FilledCursorResets(n, i) ? back : i + 1);
        return d;
      }
    }
    return kNothing;
  }

  bool FilledCursorResets(int n, int i) const {
    switch (n) {
      case 5:
        return i > c() - 5 || i + 1 > 4;
      case 6:
        return i >= c() - 6 || i + 1 > 3;
      case 7:
        return i >= c() - 7 || i + 1 > 2;
      default:
        return i > c() - 8 || i + 1 > 1;
    }
  }

  // m natural cards at i (four down to one) completed by n - m high cards
  // from j; then n high cards alone.
  Decision FilledPatterns(int n, int i, int j) const {
    const Row& r = r_;
    const bool natural = r.beats(i) && r.natural(i);
    for (int m = 4; m >= 1; --m) {
      if (natural && r.equal(i, m) && r.highRun(j, n - m)) {
        Decision d = Positions(i, m);
        Append(d, j, n - m);
        return d;
      }
    }
    if (n == 5) {
      if (r.beats(i) && r.highRun(i, 5)) return Positions(j, 5);
    } else if (r.beats(j) && r.highRun(j, n)) {
      return Positions(j, n);
    }
    return kNothing;
  }

  // Raises positions from .. from+len-1.
  static Decision Positions(int from, int len) {
    Decision d{PromptOutcome::Raised, {}};
    Append(d, from, len);
    return d;
  }
  static void Append(Decision& d, int from, int len) {
    for (int k = 0; k < len; ++k) d.positions.push_back(from + k);
  }

  const PromptView& v_;
  const Row r_;
  HintState& hint_;
};

// Whether the hand's high cards can be completed into a group of n.
void FillPreCheck(const PromptView& v, int n, HintState& hint) {
  hint.fillFound = false;
  hint.fillPos = 0;
  if (v.highCount <= 0 || v.lowestHigh <= v.lastValue || n < 5 || n > 9) return;
  if (v.highCount >= n) {
    hint.fillFound = true;
    return;
  }
  const int need = n - v.highCount;
  if (need > 4) return;
  auto r = [&](int p) { return p >= 0 && p < kRankRowSize ? v.rankRow[p] : 0; };
  for (int i = 0; i <= v.c - 1 - v.highCount; ++i) {
    bool alike = true;
    for (int k = 1; k < need; ++k) alike = alike && r(i + k) == r(i);
    if (alike && r(i) > v.lastValue) {
      hint.fillFound = true;
      hint.fillPos = static_cast<int16_t>(i);
      return;
    }
  }
}

// The hand slots of rank-row positions: position p is slot c-1-p.
std::vector<int> SlotsOf(const PromptView& v, const std::vector<int>& positions) {
  std::vector<int> slots;
  for (int p : positions) {
    if (p >= 0 && p < v.c) slots.push_back(v.c - 1 - p);
  }
  return slots;
}

}  // namespace

PromptView MakePromptView(std::span<const HandSlot> hand, int16_t cardCount,
                          std::span<const int32_t, kMaxPlayCards> lastCards, int16_t count) {
  PromptView v;
  v.c = static_cast<int16_t>(
      std::clamp<int>(cardCount, 0, std::min<int>(static_cast<int>(hand.size()), kMaxPlayCards)));
  for (int k = 0; k < v.c; ++k) v.rankRow[k] = RankOf(hand[v.c - 1 - k].card);
  v.lastValue = RankOf(lastCards[0]);
  const int n = std::clamp<int>(count, 1, kMaxPlayCards);
  for (int k = 0; k < n; ++k) {
    int16_t rank = RankOf(lastCards[k]);
    if (rank != 0 && rank < v.lastValue) v.lastValue = rank;
  }
  for (int p = 0; p < v.c; ++p) {
    if (!High(v.rankRow[p])) continue;
    if (v.highCount++ == 0) v.lowestHigh = v.rankRow[p];
  }
  return v;
}

Proposal ProposeLead(std::span<const HandSlot> hand, int16_t cardCount) {
  static const std::array<int32_t, kMaxPlayCards> kNoPlay{};
  PromptView v = MakePromptView(hand, cardCount, kNoPlay, 0);
  if (v.c == 0) return {};
  const auto& r = v.rankRow;
  int len = 4;
  if (r[0] != r[1]) {
    len = 1;
  } else if (r[1] != r[2]) {
    len = 2;
  } else if (r[2] != r[3]) {
    len = 3;
  }
  std::vector<int> positions;
  for (int p = 0; p < len; ++p) positions.push_back(p);
  return {PromptOutcome::Raised, SlotsOf(v, positions)};
}

Proposal ProposeFollow(std::span<const HandSlot> hand, int16_t cardCount, int16_t count,
                       const std::array<int32_t, kMaxPlayCards>& cards, bool ownPlaySent,
                       HintState& hint) {
  PromptView v = MakePromptView(hand, cardCount, cards, count);
  FillPreCheck(v, count, hint);
  Decision d = FollowSearch(v, hint).Search(count, ownPlaySent);
  if (d.outcome != PromptOutcome::Raised) return {d.outcome, {}};
  return {PromptOutcome::Raised, SlotsOf(v, d.positions)};
}

}  // namespace vorlan
