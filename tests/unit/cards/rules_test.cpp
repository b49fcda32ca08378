/*
 * Covers the card rules, from grouping cards through judging a play to ordering it. Cards are
 * written as short strings that Card turns into card words, and Last turns such strings into a
 * recorded previous play. ClassifyGroup gives a group size with wild and natural counts, and
 * JudgePlay and IsLegalPlay weigh a play against the last play. PlayKeyOf and BeatsLastPlay
 * compare by key. For a legal play, AssignStandsFor then OrderPlayCards rewrite the wild cards and
 * reorder the slots using the judged key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/group.h"
#include "cards/legality.h"

namespace vorlan {
namespace {

// Cards written as "5", "5w" (wild), "16s" (three of spades); the suit
// defaults to diamonds.
CardWord Card(const std::string& text) {
  // With no letters a card is a natural diamond, and with no digits its rank is 0.
  uint8_t suit = kDiamonds;
  bool wild = false;
  int rank = 0;
  // Every character is examined, so letters may come in any order and a later suit letter wins:
  // "15cw" is a wild two of clubs, "16s" a natural rank 16 of spades.
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') rank = rank * 10 + (ch - '0');
    if (ch == 'w') wild = true;
    if (ch == 'c') suit = kClubs;
    if (ch == 'h') suit = kHearts;
    if (ch == 's') suit = kSpades;
  }
  // Every card carries tag 7, which the ordering test checks survives reordering.
  return MakeCard(static_cast<uint8_t>(rank), suit, wild, /*tag=*/7);
}

std::vector<CardWord> Cards(std::initializer_list<const char*> texts) {
  std::vector<CardWord> out;
  for (const char* t : texts) out.push_back(Card(t));
  return out;
}

// A negative groupSize means "the card count". An explicit size lets the recorded size differ from
// the count, as in the "size compared, not count" case.
LastPlay Last(std::initializer_list<const char*> texts, int16_t groupSize = -1) {
  LastPlay p;
  auto cards = Cards(texts);
  RecordLastPlay(p, groupSize < 0 ? static_cast<int16_t>(cards.size()) : groupSize, cards, 3);
  return p;
}

// Mixed naturals give size 0 but are still counted. A card is wild only with the w mark, whatever
// its rank. Ten cards give size 0 and zero counts.
TEST(ClassifyGroup, GroupSizesAndSplitCounts) {
  struct Case {
    std::vector<CardWord> cards;
    int size, wild, natural;
  };
  const Case cases[] = {
      {Cards({"9"}), 1, 0, 1},
      {Cards({"17w"}), 1, 1, 0},
      {Cards({"5", "5c", "5h"}), 3, 0, 3},
      {Cards({"5", "5c", "6"}), 0, 0, 3},
      {Cards({"5", "5c", "16w"}), 3, 1, 2},
      {Cards({"5", "6", "15w"}), 0, 1, 2},
      {Cards({"5", "15w", "16w", "18w"}), 4, 3, 1},
      {Cards({"15w", "16w", "17w", "18w"}), 4, 4, 0},
      {Cards({"15", "15c"}), 2, 0, 2},  // high cards without the mark are natural
      {Cards({"15", "16"}), 0, 0, 2},
      {Cards({"9", "9c", "9h", "9s", "15w", "15cw", "16w", "17w", "18w"}), 9, 5, 4},
      {Cards({"9", "9", "9", "9", "9", "9", "9", "9", "9", "9"}), 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.cards));
    GroupResult g = ClassifyGroup(k.cards);
    EXPECT_EQ(g.groupSize, k.size);
    EXPECT_EQ(g.wildCount, k.wild);
    EXPECT_EQ(g.naturalCount, k.natural);
    // The cards are only compared back for groups of up to nine, the most g.cards is checked to
    // hold.
    if (k.cards.size() <= 9) {
      EXPECT_TRUE(std::equal(k.cards.begin(), k.cards.end(), g.cards.begin()));
    }
  }
}

TEST(PlayLegality, Judgements) {
  struct Case {
    const char* what;
    std::vector<CardWord> play;
    LastPlay last;
    bool legal;
    int key;  // what the wild cards stand for; -1 when not compared
  };
  const Case cases[] = {
      {"lead a single two", Cards({"15"}), LastPlay{}, true, 15},
      {"lead four wild of four ranks", Cards({"15w", "16w", "17w", "18w"}), LastPlay{}, true, 15},
      {"lead five, six", Cards({"5", "6"}), LastPlay{}, false, -1},
      {"nines on sevens", Cards({"9", "9c"}), Last({"7", "7c"}), true, 9},
      {"sevens on sevens", Cards({"7h", "7s"}), Last({"7", "7c"}), false, 7},
      {"three nines on two sevens", Cards({"9", "9c", "9h"}), Last({"7", "7c"}), false, -1},
      {"single ace on two sevens", Cards({"14"}), Last({"7", "7c"}), false, -1},
      {"six and a wild two on fives", Cards({"6", "15w"}), Last({"5", "5c"}), true, 6},
      {"aces on a king with a wild three", Cards({"14", "14c"}), Last({"16w", "13"}), true, 14},
      {"kings on a king with a wild three", Cards({"13c", "13h"}), Last({"16w", "13"}), false, 13},
      {"five, six on a pair", Cards({"5", "6"}), Last({"4", "4c"}), false, -1},
      {"size compared, not count", Cards({"9", "9c"}), Last({"7", "7c", "7h"}, 2), true, 9},
      // Wild cards count at their own rank for the key.
      {"all-wild pair on twos", Cards({"15w", "16w"}), Last({"15", "15c"}), false, 15},
      {"all-wild pair on aces", Cards({"15w", "16w"}), Last({"14", "14c"}), true, 15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlayJudgement j = JudgePlay(k.play, k.last);
    EXPECT_EQ(j.legal, k.legal);
    // The plain yes/no call must always agree with the full judgement.
    EXPECT_EQ(IsLegalPlay(k.play, k.last), k.legal);
    // Key -1 marks an illegal play whose key the test does not pin.
    if (k.key >= 0) EXPECT_EQ(j.playKey, k.key);
  }
}

// From these expectations, the key starts at the first rank and takes any smaller nonzero rank:
// {16, 8} gives 8, {9, 0, 12} gives 9, {0, 9} keeps 0 and an empty list gives 0.
TEST(PlayLegality, KeysAndComparison) {
  // The last play's cards are rank + suit nibble * 65536; the key reads ranks only.
  EXPECT_EQ(PlayKeyOf(std::vector<int32_t>{16 + 4 * 65536, 8 + 65536}), 8);
  EXPECT_EQ(PlayKeyOf(std::vector<int32_t>{9, 0, 12}), 9) << "a zero rank is skipped";
  EXPECT_EQ(PlayKeyOf(std::vector<int32_t>{0, 9}), 0) << "a zero first rank stays the start";
  EXPECT_EQ(PlayKeyOf(std::vector<int32_t>{}), 0);

  // A preset 77 shows whether BeatsLastPlay wrote the key at all.
  int16_t playKey = 77;
  auto own = Cards({"9", "9c"});
  std::vector<int32_t> last = {7, 7};
  EXPECT_FALSE(BeatsLastPlay(own, 2, last, 3, playKey));
  EXPECT_EQ(playKey, 77) << "a size mismatch stops before the rank step";
  EXPECT_TRUE(BeatsLastPlay(own, 2, last, 2, playKey));
  EXPECT_EQ(playKey, 9);

  // A count from the wire beyond nine reads nine entries.
  LastPlay wide = Last({"7", "7c"});
  // A count of 300 must be clamped to nine entries. Setting the ninth entry to 3, lower than the
  // sevens, proves that entry is read.
  wide.lastPlayCardCount = 300;
  wide.lastPlayCards[8] = 3;
  EXPECT_EQ(LastPlayCardsOf(wide).size(), 9u);
  EXPECT_EQ(PlayKeyOf(LastPlayCardsOf(wide)), 3);
}

TEST(PlayLegality, StandsForAndOrder) {
  struct Case {
    const char* what;
    std::vector<CardWord> play;
    std::vector<CardWord> ordered;
  };
  const Case cases[] = {
      {"all wild: the key's rank leads", Cards({"16w", "15sw", "15hw"}),
       Cards({"15sw", "15hw", "16w"})},
      {"naturals before wild cards", Cards({"15w", "8s", "8c"}), Cards({"8s", "8c", "15w"})},
      {"each part by rank, then suit", Cards({"8", "18w", "8h", "15cw", "15sw"}),
       Cards({"8h", "8", "18w", "15sw", "15cw"})},
      {"single card left alone", Cards({"15w"}), Cards({"15w"})},
      {"all wild of one rank", Cards({"15w", "15sw"}), Cards({"15sw", "15w"})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlayJudgement j = JudgePlay(k.play, LastPlay{});
    ASSERT_TRUE(j.legal);
    std::vector<HandSlot> slots;
    for (std::size_t i = 0; i < k.play.size(); ++i) {
      slots.push_back({k.play[i], static_cast<int16_t>(i)});
    }
    // Stands-for values are assigned first, then the slots are ordered, both using the key the
    // judgement found.
    AssignStandsFor(std::span<HandSlot>(slots), j.playKey);
    OrderPlayCards(std::span<HandSlot>(slots), j.playKey);
    ASSERT_EQ(slots.size(), k.ordered.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      CardWord c = slots[i].card;
      // Stands-for is stripped before comparing, so expectations list plain cards. Wild cards must
      // carry the key and naturals 0.
      EXPECT_EQ(WithStandsFor(c, 0), k.ordered[i]) << i;
      EXPECT_EQ(StandsForOf(c), IsWild(c) ? j.playKey : 0) << i;
      EXPECT_EQ(TagOf(c), 7) << "the tag is kept";
      // pictureIndex started as each card's original position, so it must still point at the same
      // card after reordering.
      EXPECT_EQ(k.play[slots[i].pictureIndex], WithStandsFor(c, 0)) << "picture follows its card";
    }
  }
}

}  // namespace
}  // namespace vorlan
