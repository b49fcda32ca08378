// The game's rules as the server judges them: which plays are accepted, how
// turns and tricks move, finishing places, and the bots' choices.
#include <gtest/gtest.h>

#include <set>

#include "cards/legality.h"
#include "server/game_rules.h"
#include "server/hand.h"

namespace vorlan::server {
namespace {

// Single-bit suit masks, so a card's suit is compared by mask; W builds the same rank and suit as
// N but with the wild flag set, which lets cases forge a natural card marked wild.
constexpr uint8_t D = 1, C = 2, H = 4, S = 8;
CardWord N(uint8_t rank, uint8_t suit, uint8_t tag = 0) { return MakeCard(rank, suit, false, tag); }
CardWord W(uint8_t rank, uint8_t suit, uint8_t tag = 0) { return MakeCard(rank, suit, true, tag); }

TEST(Deck, FiftyFourDistinctCardsWithTwosThreesAndJokersWild) {
  Cards deck = NewDeck();
  ASSERT_EQ(deck.size(), 54u);
  std::set<std::pair<int, int>> seen;
  int wild = 0;
  for (CardWord c : deck) {
    EXPECT_TRUE(seen.insert({RankOf(c), SuitMaskOf(c)}).second) << "duplicate card";
    // Wildness follows rank alone: every card ranked 15 or above must be wild and none below.
    EXPECT_EQ(IsWild(c), RankOf(c) >= 15) << "rank " << int(RankOf(c));
    wild += IsWild(c);
  }
  // 4 + 4 + 2 = 10 wild cards among the 54.
  EXPECT_EQ(wild, 10);  // four twos, four threes, two jokers
}

// Six seats of nine cards use 6 × 9 = 54 cards, the whole deck, so 54 distinct rank and suit pairs
// at the end also proves that no card was dealt twice.
TEST(Deck, DealGivesNineSortedCardsToEachSeatAndTagsStayBelowTheHighBit) {
  RandomSource rng = RandomSource::Seeded(7);
  Deal deal = DealCards(rng);
  std::set<std::pair<int, int>> seen;
  for (const Cards& hand : deal) {
    ASSERT_EQ(hand.size(), 9u);
    for (std::size_t i = 0; i < hand.size(); ++i) {
      seen.insert({RankOf(hand[i]), SuitMaskOf(hand[i])});
      EXPECT_LT(MarksOf(hand[i]), 0x80);
      // Each hand is sorted from highest rank down, with equal ranks allowed side by side.
      if (i > 0) EXPECT_GE(RankOf(hand[i - 1]), RankOf(hand[i]));
    }
  }
  EXPECT_EQ(seen.size(), 54u);
}

// Seat 0 leads `lead` (when not empty); then `actor` claims `claim`.
struct PlayCase {
  // Shown by SCOPED_TRACE so a failing row can be told apart from the others.
  const char* name;
  Cards seat0, seat1;
  Cards lead;
  int actor;
  Cards claim;
  bool pass;
  // kNone means the action must be accepted; any other value is the exact refusal expected.
  Refusal expected;
};

TEST(Judge, TableOfPlays) {
  // Seats 2 and up hold these spades; the "a card of another seat" case claims the queen of spades
  // from here, which neither seat 0 nor seat 1 holds.
  const Cards filler = {N(4, S), N(8, S), N(12, S)};
  const PlayCase cases[] = {
      {"higher single", {N(5, D)}, {N(6, D)}, {N(5, D)}, 1, {N(6, D)}, false, Refusal::kNone},
      {"equal single", {N(5, D)}, {N(5, C)}, {N(5, D)}, 1, {N(5, C)}, false, Refusal::kDoesNotBeat},
      {"higher pair", {N(7, D), N(7, C)}, {N(9, D), N(9, C), N(9, H)}, {N(7, D), N(7, C)}, 1, {N(9, D), N(9, C)}, false,
       Refusal::kNone},
      {"triple on a pair", {N(7, D), N(7, C)}, {N(9, D), N(9, C), N(9, H)}, {N(7, D), N(7, C)}, 1,
       {N(9, D), N(9, C), N(9, H)}, false, Refusal::kDoesNotBeat},
      {"single on a pair", {N(7, D), N(7, C)}, {N(14, D)}, {N(7, D), N(7, C)}, 1, {N(14, D)}, false,
       Refusal::kDoesNotBeat},
      {"wild two fills a pair", {N(5, D), N(5, C)}, {N(6, D), W(15, S)}, {N(5, D), N(5, C)}, 1, {N(6, D), W(15, S)},
       false, Refusal::kNone},
      {"king with a wild three is beaten by aces", {N(13, D), W(16, C)}, {N(14, D), N(14, C)}, {N(13, D), W(16, C)},
       1, {N(14, D), N(14, C)}, false, Refusal::kNone},
      {"king with a wild three is not beaten by kings", {N(13, D), W(16, C)}, {N(13, S), N(13, H)},
       {N(13, D), W(16, C)}, 1, {N(13, S), N(13, H)}, false, Refusal::kDoesNotBeat},
      {"two wild twos beat two aces", {N(14, D), N(14, C)}, {W(15, S), W(15, H)}, {N(14, D), N(14, C)}, 1,
       {W(15, S), W(15, H)}, false, Refusal::kNone},
      {"mixed ranks are no group", {N(5, D), N(6, D)}, {N(9, D)}, {}, 0, {N(5, D), N(6, D)}, false,
       Refusal::kNotAGroup},
      {"four wild cards lead", {W(15, D), W(16, D), W(17, 0), W(18, 0)}, {N(9, D)}, {}, 0,
       {W(15, D), W(16, D), W(17, 0), W(18, 0)}, false, Refusal::kNone},
      {"a card of another seat", {N(5, D)}, {N(6, D)}, {N(5, D)}, 1, {N(12, S)}, false, Refusal::kNotHeld},
      {"one card claimed twice", {N(9, D), N(9, C)}, {N(6, D)}, {}, 0, {N(9, D), N(9, D)}, false, Refusal::kNotHeld},
      {"a wrong tag", {N(5, D, 3)}, {N(6, D)}, {}, 0, {N(5, D, 4)}, false, Refusal::kNotHeld},
      {"a natural card marked wild", {N(5, D), N(5, C)}, {N(6, D)}, {}, 0, {N(5, D), W(5, C)}, false,
       Refusal::kNotHeld},
      {"out of turn", {N(5, D)}, {N(6, D)}, {N(5, D)}, 2, {N(12, S)}, false, Refusal::kNotYourTurn},
      {"pass when leading", {N(5, D)}, {N(6, D)}, {}, 0, {}, true, Refusal::kMustLead},
      {"pass when following", {N(5, D)}, {N(6, D)}, {N(5, D)}, 1, {}, true, Refusal::kNone},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Deal deal;
    deal[0] = c.seat0;
    deal[1] = c.seat1;
    deal[0].push_back(N(10, H));  // nobody goes out in these cases
    deal[1].push_back(N(10, C));
    for (int s = 2; s < kSeats; ++s) deal[s] = filler;
    Hand hand(deal, 0);
    Action a;
    // With no lead, seat 0 is still to lead, so the judged action is seat 0's opening play.
    if (!c.lead.empty()) ASSERT_EQ(hand.Play(0, c.lead, &a), Refusal::kNone);
    const int turnBefore = hand.turn();
    // Copied before the action so a refused action can be checked against the cards held before
    // it.
    const Cards before = hand.cards(c.actor);
    Refusal r = c.pass ? hand.Pass(c.actor, &a) : hand.Play(c.actor, c.claim, &a);
    EXPECT_EQ(r, c.expected);
    if (r != Refusal::kNone) {
      // A refused action changes nothing: same turn, same cards.
      EXPECT_EQ(hand.turn(), turnBefore);
      EXPECT_EQ(hand.cards(c.actor), before);
    }
  }
}

TEST(Judge, ReportedCardsPutNaturalsFirstAndWildCardsStandForTheKey) {
  // The wild two goes last and stands for 5, the naturals' rank; among the naturals the spade
  // (mask 8) comes before the diamond (mask 1), while naturals stand for 0.
  Cards mixed = OrderForReport({W(15, S), N(5, D), N(5, S)});
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(RankOf(mixed[0]), 5);
  EXPECT_EQ(SuitMaskOf(mixed[0]), S);
  EXPECT_EQ(StandsForOf(mixed[0]), 0);
  EXPECT_EQ(SuitMaskOf(mixed[1]), D);
  EXPECT_EQ(RankOf(mixed[2]), 15);
  EXPECT_EQ(StandsForOf(mixed[2]), 5);

  // All wild: the cards of the lowest rank lead.
  Cards wild = OrderForReport({W(16, D), W(15, S), W(15, H)});
  EXPECT_EQ(RankOf(wild[0]), 15);
  EXPECT_EQ(SuitMaskOf(wild[0]), S);
  EXPECT_EQ(SuitMaskOf(wild[1]), H);
  EXPECT_EQ(RankOf(wild[2]), 16);
  for (CardWord c : wild) EXPECT_EQ(StandsForOf(c), 15);
}

// One scripted step: who acts, what, and what the report must say.
struct Step {
  int seat;
  Cards play;  // empty: pass
  int next;
  Situation situation;
};

// Each step must be accepted; the Action it fills must name the actor, the next seat and the
// situation, and the hand's own turn must agree with that next seat.
void RunSteps(Hand& hand, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Step& s = steps[i];
    Action a;
    ASSERT_EQ(s.play.empty() ? hand.Pass(s.seat, &a) : hand.Play(s.seat, s.play, &a), Refusal::kNone);
    EXPECT_EQ(a.actor, s.seat);
    EXPECT_EQ(a.next, s.next);
    EXPECT_EQ(a.situation, s.situation);
    EXPECT_EQ(hand.turn(), s.next);
  }
}

TEST(Tricks, EveryonePassingGivesTheLastPlayerANewTrick) {
  Deal deal;
  // Seat s holds a pair of rank 5 + s, so each seat can beat any lower seat's single.
  for (int s = 0; s < kSeats; ++s) deal[s] = {N(static_cast<uint8_t>(5 + s), D), N(static_cast<uint8_t>(5 + s), C)};
  Hand hand(deal, 0);
  Action open = hand.Opening();
  EXPECT_EQ(open.actor, 0);
  EXPECT_EQ(open.next, 0);
  EXPECT_EQ(open.situation, Situation::kNewTrick);
  // Seat 1 beats with the 6 of diamonds; seats 2 to 5 and then seat 0 pass, so the lead returns to
  // seat 1 as a new trick.
  RunSteps(hand, {
                     {0, {N(5, D)}, 1, Situation::kFollow},
                     {1, {N(6, D)}, 2, Situation::kFollow},
                     {2, {}, 3, Situation::kFollow},
                     {3, {}, 4, Situation::kFollow},
                     {4, {}, 5, Situation::kFollow},
                     {5, {}, 0, Situation::kFollow},
                     {0, {}, 1, Situation::kNewTrick},
                     // A pass in the last trick does not stop a later play.
                     {1, {N(6, C)}, 2, Situation::kFollow},
                     {2, {N(7, C)}, 3, Situation::kFollow},
                 });
  // Seat 1 held two cards and played both, going out first while the others still hold cards.
  EXPECT_EQ(hand.place(1), 1) << "seat 1 went out with its last card";
}

TEST(Tricks, AWinnerWhoWentOutHandsTheLeadOnAndFinishingPlacesEndTheHand) {
  Deal deal;
  // Seat 0 holds only the ace, so its opening play takes it out of the hand.
  deal[0] = {N(14, S)};
  for (int s = 1; s < kSeats; ++s) deal[s] = {N(static_cast<uint8_t>(4 + s), D), N(static_cast<uint8_t>(4 + s), C)};
  Hand hand(deal, 0);
  RunSteps(hand, {
                     {0, {N(14, S)}, 1, Situation::kFollow},
                     {1, {}, 2, Situation::kFollow},
                     {2, {}, 3, Situation::kFollow},
                     {3, {}, 4, Situation::kFollow},
                     {4, {}, 5, Situation::kFollow},
                     {5, {}, 1, Situation::kAfterFinish},
                     {1, {N(5, D), N(5, C)}, 2, Situation::kFollow},
                     {2, {N(6, D), N(6, C)}, 3, Situation::kFollow},
                     {3, {N(7, D), N(7, C)}, 4, Situation::kFollow},
                     {4, {N(8, D), N(8, C)}, -1, Situation::kHandOver},
                 });
  EXPECT_TRUE(hand.over());
  const int expected[] = {1, 2, 3, 4, 5, 6};
  for (int s = 0; s < kSeats; ++s) EXPECT_EQ(hand.place(s), expected[s]) << "seat " << s;
  EXPECT_EQ(hand.winner(), 0);
  Action a;
  EXPECT_EQ(hand.Play(5, {N(9, D)}, &a), Refusal::kHandOver);
}

TEST(Tricks, ATimedOutLeaderPlaysTheLowestCardAndAFollowerPasses) {
  Deal deal;
  for (int s = 0; s < kSeats; ++s) deal[s] = {N(12, S), W(15, D), N(static_cast<uint8_t>(4 + s), H)};
  // Seat 0's hand holds a wild three and naturals of ranks 12, 9 and 4; the timed-out lead must be
  // the 4 of diamonds alone, not a wild card and not a larger group.
  deal[0] = {N(12, D), W(16, D), N(9, C), N(4, D)};
  Hand hand(deal, 0);
  Action a = hand.TimeOut();
  ASSERT_EQ(a.cards.size(), 1u);
  EXPECT_EQ(RankOf(a.cards[0]), 4);
  EXPECT_EQ(SuitMaskOf(a.cards[0]), D);
  // Seat 1 now follows a single; its own timeout passes and the turn moves on to seat 2.
  a = hand.TimeOut();
  EXPECT_EQ(a.actor, 1);
  EXPECT_TRUE(a.cards.empty());
  EXPECT_EQ(hand.turn(), 2);
}

TEST(Bots, FollowWithTheCheapestGroupAndSpendWildCardsLast) {
  struct Case {
    const char* name;
    Cards hand;
    PlayToBeat last;
    // In these cases the first two PlayToBeat fields act as the group size and rank to beat: {2,
    // 6} is beaten by the 7s, and {2, 8} needs the 9s.
    Cards expected;
  } cases[] = {
      {"lowest pair that beats", {N(9, D), N(9, C), N(7, D), N(7, C), W(15, S)}, {2, 6, 1, {}}, {N(7, D), N(7, C)}},
      {"skips pairs that do not beat", {N(9, D), N(9, C), N(7, D), N(7, C), W(15, S)}, {2, 8, 1, {}},
       {N(9, D), N(9, C)}},
      {"fills with a wild card", {N(10, D), N(7, D), W(15, S)}, {2, 9, 1, {}}, {N(10, D), W(15, S)}},
      {"passes when nothing beats", {N(7, D), N(7, C), W(15, S)}, {3, 9, 1, {}}, {}},
      {"leads its lowest rank whole", {N(12, D), N(5, D), N(5, S), W(16, H)}, {}, {N(5, D), N(5, S)}},
      {"leads only wild cards together", {W(16, H), W(15, D)}, {}, {W(16, H), W(15, D)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cards got = ChooseBotPlay(c.hand, c.last);
    // Compared as multisets, so the order in which the bot lists its cards does not matter.
    std::multiset<CardWord> a(got.begin(), got.end()), b(c.expected.begin(), c.expected.end());
    EXPECT_EQ(a, b);
  }
}

TEST(Bots, WholeHandsBetweenBotsAreLegalAndEnd) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomSource rng = RandomSource::Seeded(seed);
    Hand hand(DealCards(rng), static_cast<int>(seed % kSeats));
    int actions = 0;
    while (!hand.over() && actions < 1000) {
      const int seat = hand.turn();
      Cards play = ChooseBotPlay(hand.cards(seat), hand.last());
      Action a;
      if (play.empty()) {
        ASSERT_EQ(hand.Pass(seat, &a), Refusal::kNone);
      } else {
        // The client's own judge agrees with the server's.
        vorlan::LastPlay lp;
        // A default LastPlay stands for leading; it is filled only when there is a play to beat,
        // that is when the last size is not zero.
        if (hand.last().size) RecordLastPlay(lp, hand.last().size, hand.last().cards, 0);
        EXPECT_TRUE(IsLegalPlay(play, lp));
        ASSERT_EQ(hand.Play(seat, play, &a), Refusal::kNone);
      }
      ++actions;
    }
    ASSERT_TRUE(hand.over());
    std::set<int> places;
    for (int s = 0; s < kSeats; ++s) places.insert(hand.place(s));
    // A finished hand gives each of the six seats a distinct place from 1 to 6.
    EXPECT_EQ(places, (std::set<int>{1, 2, 3, 4, 5, 6}));
  }
}

TEST(Scores, PlaceScoresSumToZeroAndThreeHandsNeverTie) {
  int sum = 0;
  for (int p = 1; p <= kSeats; ++p) sum += PlaceScore(p);
  EXPECT_EQ(sum, 0);
  // All 6 × 6 × 6 = 216 combinations of three places are checked, so no three hands' place scores
  // can add up to zero.
  for (int a = 1; a <= 6; ++a)
    for (int b = 1; b <= 6; ++b)
      for (int c = 1; c <= 6; ++c) EXPECT_NE(PlaceScore(a) + PlaceScore(b) + PlaceScore(c), 0);
  // Zero points and a very large total must map to these fixed level names.
  EXPECT_STREQ(LevelName(LevelForPoints(0)), "第一级");
  EXPECT_STREQ(LevelName(LevelForPoints(1'000'000)), "第四十级");
}

}  // namespace
}  // namespace vorlan::server
