/*
 * Judges plays and prepares them for sending. JudgePlay classifies the selection as a group and
 * lets any group lead an open trick. Otherwise it asks BeatsLastPlay, which compares group sizes
 * and then play keys, the lowest non-zero ranks. The returned playKey is what AssignStandsFor
 * writes into each wild card's second byte before OrderPlayCards arranges the play. The templates
 * run one body over hand slots and bare card words through the CardOf and SetStandsFor overloads.
 */
#include "cards/legality.h"

#include <algorithm>
#include <vector>

#include "cards/group.h"

namespace vorlan {
namespace {

CardWord CardOf(const HandSlot& s) { return s.card; }
CardWord CardOf(CardWord c) { return c; }
void SetStandsFor(HandSlot& s, uint8_t v) { s.card = WithStandsFor(s.card, v); }
void SetStandsFor(CardWord& c, uint8_t v) { c = WithStandsFor(c, v); }

template <typename T>
void AssignStandsForT(std::span<T> play, int16_t playKey) {
  // Natural cards get 0, which clears any stands-for left in the card word.
  for (T& x : play) SetStandsFor(x, IsWild(CardOf(x)) ? static_cast<uint8_t>(playKey) : 0);
}

template <typename T>
void OrderPlayCardsT(std::span<T> play, int16_t playKey) {
  if (play.size() < 2) return;
  std::vector<T> natural, wild;
  // Splitting into two lists keeps every natural card ahead of every wild one, whatever their
  // ranks.
  for (const T& x : play) (IsWild(CardOf(x)) ? wild : natural).push_back(x);
  auto higher = [](const T& a, const T& b) {
    CardWord ca = CardOf(a), cb = CardOf(b);
    if (RankOf(ca) != RankOf(cb)) return RankOf(ca) > RankOf(cb);
    // Equal ranks fall back to suit index, and stable_sort keeps the given order of cards equal in
    // both.
    return SuitIndexOf(ca) > SuitIndexOf(cb);
  };
  std::stable_sort(natural.begin(), natural.end(), higher);
  std::stable_sort(wild.begin(), wild.end(), higher);
  auto out = std::copy(natural.begin(), natural.end(), play.begin());
  std::copy(wild.begin(), wild.end(), out);
  if (natural.empty()) {
    // All wild: the cards of the key's rank, last after the sort, lead.
    auto keyed = std::count_if(play.begin(), play.end(),
                               [&](const T& x) { return RankOf(CardOf(x)) == playKey; });
    // Wild ranks 9, 5, 5 with key 5 sort to 9, 5, 5. The count is 2, and the rotate moves the last
    // two to the front: 5, 5, 9.
    std::rotate(play.begin(), play.end() - keyed, play.end());
  }
}

}  // namespace

int16_t PlayKeyOf(std::span<const int32_t> cards) {
  if (cards.empty()) return 0;
  // Ranks 9, 5, 0, 7 give 5, because a later 0 is ignored. Ranks 0, 5 give 0.
  int16_t key = RankOf(cards[0]);
  for (std::size_t i = 1; i < cards.size(); ++i) {
    int16_t r = RankOf(cards[i]);
    if (r != 0 && r < key) key = r;
  }
  return key;
}

bool BeatsLastPlay(std::span<const int32_t> own, int32_t ownGroupSize,
                   std::span<const int32_t> last, int32_t lastGroupSize, int16_t& playKey) {
  if (ownGroupSize != lastGroupSize) return false;
  playKey = PlayKeyOf(own);
  // Own 8, 8 on a last 6, 6 has key 8 against 6 and wins. Equal keys lose.
  return PlayKeyOf(last) < playKey;
}

PlayJudgement JudgePlay(std::span<const CardWord> selection, const LastPlay& last) {
  PlayJudgement j;
  GroupResult g = ClassifyGroup(selection);
  j.groupSize = g.groupSize;
  j.wildCount = g.wildCount;
  j.naturalCount = g.naturalCount;
  if (g.groupSize == 0) return j;
  // Group size 0 in the last play means an open trick, so any group leads and the key comes from
  // the selection itself.
  if (last.lastPlayGroupSize == 0) {
    j.playKey = PlayKeyOf(selection);
    j.legal = true;
    return j;
  }
  // When the sizes differ, playKey is not written and stays 0, and legal is false.
  j.legal = BeatsLastPlay(selection, g.groupSize, LastPlayCardsOf(last), last.lastPlayGroupSize,
                          j.playKey);
  return j;
}

bool IsLegalPlay(std::span<const CardWord> selection, const LastPlay& last) {
  return JudgePlay(selection, last).legal;
}

void AssignStandsFor(std::span<HandSlot> play, int16_t playKey) { AssignStandsForT(play, playKey); }
void AssignStandsFor(std::span<CardWord> play, int16_t playKey) { AssignStandsForT(play, playKey); }
void OrderPlayCards(std::span<HandSlot> play, int16_t playKey) { OrderPlayCardsT(play, playKey); }
void OrderPlayCards(std::span<CardWord> play, int16_t playKey) { OrderPlayCardsT(play, playKey); }

}  // namespace vorlan
