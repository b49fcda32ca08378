/*
 * Builds and deals the deck, orders cards, judges plays against the one to beat, and picks bot
 * plays, scores and levels. HigherFirst supplies the single card order that sorting, the bot's
 * wild-card spending and LowestCard all share.
 */
#include "server/game_rules.h"

#include <algorithm>
#include <map>

#include "cards/group.h"
#include "cards/legality.h"
#include "protocol/level_names.h"

namespace vorlan::server {
namespace {

// Strict ordering for sorts: higher rank first, and within a rank the card whose low suit nibble
// has the higher bit index.
bool HigherFirst(CardWord a, CardWord b) {
  if (RankOf(a) != RankOf(b)) return RankOf(a) > RankOf(b);
  return BitIndex(SuitMaskOf(a) & 0x0F) > BitIndex(SuitMaskOf(b) & 0x0F);
}

}  // namespace

Cards NewDeck() {
  Cards deck;
  deck.reserve(kDeckSize);
  for (uint8_t suit : {1, 2, 4, 8}) {
    for (uint8_t rank = 4; rank <= 16; ++rank) deck.push_back(MakeCard(rank, suit, rank >= kFirstWildRank));
  }
  // Jokers carry no suit bits and are always wild.
  deck.push_back(MakeCard(17, 0, true));
  deck.push_back(MakeCard(18, 0, true));
  return deck;
}

Deal DealCards(RandomSource& rng) {
  Cards deck = NewDeck();
  std::shuffle(deck.begin(), deck.end(), rng);
  std::uniform_int_distribution<int> tag(0, 15);
  Deal deal;
  for (int i = 0; i < kDeckSize; ++i) {
    CardWord c = deck[i];
    // Card i goes to seat i / kHandSize, so seats take consecutive runs of the shuffled deck. Each
    // card is rebuilt with a fresh random tag drawn from 0..15.
    deal[i / kHandSize].push_back(MakeCard(RankOf(c), SuitMaskOf(c), IsWild(c), static_cast<uint8_t>(tag(rng))));
  }
  for (Cards& hand : deal) SortHighToLow(hand);
  return deal;
}

void SortHighToLow(Cards& cards) { std::stable_sort(cards.begin(), cards.end(), HigherFirst); }

uint8_t PlayKey(std::span<const CardWord> cards) { return static_cast<uint8_t>(PlayKeyOf(cards)); }

PlayJudgement Judge(std::span<const CardWord> play, const PlayToBeat& last) {
  // The clients check plays with the same functions before sending them.
  vorlan::LastPlay table;
  // Leading leaves the table empty, so JudgePlay may accept any group.
  if (last.size > 0) RecordLastPlay(table, last.size, last.cards, 0);
  return JudgePlay(play, table);
}

Cards OrderForReport(Cards cards) {
  const int16_t key = PlayKeyOf(cards);
  OrderPlayCards(std::span<CardWord>(cards), key);
  AssignStandsFor(std::span<CardWord>(cards), key);
  return cards;
}

Cards ChooseBotPlay(const Cards& hand, const PlayToBeat& last) {
  std::map<uint8_t, Cards> naturals;  // rank -> cards, ascending rank
  Cards wilds;
  for (CardWord c : hand) (IsWild(c) ? wilds : naturals[RankOf(c)]).push_back(c);
  // Spend the lowest wild cards first.
  std::sort(wilds.begin(), wilds.end(), [](CardWord a, CardWord b) { return HigherFirst(b, a); });

  if (last.size == 0) {
    if (!naturals.empty()) return naturals.begin()->second;
    // Only wild cards left: they form one group, so shed them all.
    return wilds;
  }
  const std::size_t need = last.size;
  // First pass: the lowest rank above the key that alone has enough naturals plays exactly `need`
  // of them.
  for (const auto& [rank, cards] : naturals) {
    if (rank <= last.key) continue;
    if (cards.size() >= need) return Cards(cards.begin(), cards.begin() + need);
  }
  // Every rank here has fewer than `need` naturals, so the fill count is positive. Against size 3,
  // key 7, two 9s take the lowest wild.
  for (const auto& [rank, cards] : naturals) {
    if (rank <= last.key) continue;
    if (cards.size() + wilds.size() >= need) {
      Cards play = cards;
      play.insert(play.end(), wilds.begin(), wilds.begin() + (need - cards.size()));
      return play;
    }
  }
  // All wilds as a last resort, kept only if their lowest rank beats the key.
  if (wilds.size() >= need) {
    Cards play(wilds.begin(), wilds.begin() + need);
    if (PlayKey(play) > last.key) return play;
  }
  return {};
}

CardWord LowestCard(const Cards& hand) {
  CardWord low = hand.front();
  for (CardWord c : hand) {
    if (HigherFirst(low, c)) low = c;
  }
  return low;
}

int PlaceScore(int place) {
  static constexpr int kScores[] = {0, 5, 3, 1, -1, -3, -5};
  return place >= 1 && place <= kSeats ? kScores[place] : 0;
}

int LevelForPoints(int64_t points) {
  if (points < 0) return 1;
  // For example, 120 points gives 1 + 2 = 3, and 1950 or more stays at 40.
  return static_cast<int>(std::min<int64_t>(40, 1 + points / 50));
}

const char* LevelName(int level) { return LevelNameOf(level); }

}  // namespace vorlan::server
