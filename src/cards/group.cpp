/*
 * Decides whether selected cards form a group. NaturalsAlike counts wild and natural cards and
 * checks every natural rank against the first natural one. ClassifyGroup wraps that into a
 * GroupResult with the size, the copied cards and both counts, and gives size 0 to a mixed
 * selection.
 */
#include "cards/group.h"

#include <algorithm>

namespace vorlan {

bool NaturalsAlike(std::span<const CardWord> cards, SplitCounts* split) {
  SplitCounts counts;
  int firstRank = -1;
  bool alike = true;
  for (CardWord c : cards) {
    if (IsWild(c)) {
      ++counts.wildCount;
      continue;
    }
    ++counts.naturalCount;
    // Wild cards are skipped before this line, so the reference rank is the first natural card's
    // even when wild cards come first.
    if (firstRank < 0) {
      firstRank = RankOf(c);
    } else if (RankOf(c) != firstRank) {
      // The loop goes on after a mismatch so that `split` still gets the full counts.
      alike = false;
    }
  }
  if (split) *split = counts;
  return alike;
}

GroupResult ClassifyGroup(std::span<const CardWord> cards) {
  GroupResult r;
  std::size_t n = cards.size();
  if (n == 0 || n > r.cards.size()) return r;  // ten cards or more cannot come from one hand
  SplitCounts split;
  bool alike = NaturalsAlike(cards, &split);
  r.wildCount = split.wildCount;
  r.naturalCount = split.naturalCount;
  // Two 7s and a wild card give size 3. A 7 and an 8 give 0, yet count, cards and both counts are
  // still filled.
  r.groupSize = (n == 1 || alike) ? static_cast<int32_t>(n) : 0;
  r.count = static_cast<int16_t>(n);
  std::copy(cards.begin(), cards.end(), r.cards.begin());
  return r;
}

}  // namespace vorlan
