#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/legality.h"
#include "prompt_fixture.h"

namespace vorlan::testing {
namespace {

constexpr const char* kPass = "pass";

struct PressCase {
  const char* what;
  std::vector<int> hand;             // ascending ranks
  std::vector<int> last;             // the play to beat; empty: the user leads
  std::vector<std::string> presses;  // raised ranks after each press, or "pass"
  int cursor = 0;                    // where the first press starts
  int cursorAfter = -1;              // -1: not checked
};

class PromptTest : public PromptFixture {
 protected:
  void Run(const PressCase& k) {
    SCOPED_TRACE(k.what);
    DealRanks(k.hand);
    if (k.last.empty()) {
      OpenTrick(t().play.lastPlay);
    } else {
      LastPlayRanks(k.last);
    }
    t().hint.hintCursor = static_cast<int16_t>(k.cursor);
    for (std::size_t p = 0; p < k.presses.size(); ++p) {
      SCOPED_TRACE("press " + std::to_string(p + 1));
      int passesBefore = PassesQueued();
      PromptOutcome out = Press();
      if (k.presses[p] == kPass) {
        EXPECT_EQ(out, PromptOutcome::Passed);
        EXPECT_EQ(PassesQueued(), passesBefore + 1);
        EXPECT_EQ(Raised(), "");
      } else {
        EXPECT_EQ(Raised(), k.presses[p]);
        EXPECT_EQ(out, k.presses[p].empty() ? PromptOutcome::Nothing : PromptOutcome::Raised);
        EXPECT_EQ(PassesQueued(), passesBefore);
      }
    }
    if (k.cursorAfter >= 0) {
      EXPECT_EQ(t().hint.hintCursor, k.cursorAfter);
    }
  }
};

TEST_F(PromptTest, Leading) {
  const PressCase cases[] = {
      {"one card", {9}, {}, {"9"}},
      {"four of a kind and more", {5, 5, 5, 5, 9}, {}, {"5 5 5 5"}},
      {"a pair, twice the same", {4, 4, 7}, {}, {"4 4", "4 4"}},
      {"three of a kind", {6, 6, 6, 9, 9}, {}, {"6 6 6"}},
      {"high cards get nothing special", {15, 15, 16}, {}, {"15 15"}},
      {"empty hand selects nothing", {}, {}, {""}},
      {"the cursor is left alone", {4, 8}, {}, {"4"}, 5, 5},
  };
  for (const PressCase& k : cases) Run(k);
}

TEST_F(PromptTest, FollowingOneToFourCards) {
  const PressCase cases[] = {
      {"singles cycle upward", {5, 8, 10, 12}, {9}, {"10", "12", "10"}, 0, 3},
      {"single that cannot beat passes", {5, 8, 10, 12}, {14}, {kPass}},
      {"single from past 0 never passes", {5, 8, 10, 12}, {14}, {""}, 2, 2},
      {"single on an empty hand finds nothing", {}, {9}, {""}},
      {"pairs: natural pair, then a high card completes",
       {6, 8, 8, 11, 15},
       {7, 7},
       {"8 8", "11 15", "8 8"}},
      {"pairs: two high cards alone", {4, 9, 15, 17}, {13, 13}, {"15 17"}, 0, 0},
      {"pairs: last resort on the two highest", {4, 9, 16, 16}, {15, 15}, {"16 16"}, 0, 0},
      {"pairs: nothing beats", {4, 9, 10}, {11, 11}, {kPass}},
      {"the last play's lowest rank counts", {8, 8, 9, 9}, {16, 8}, {"9 9"}},
      {"three cards against a hand of two", {9, 10}, {4, 4, 4}, {kPass}},
      {"three: natural, two-and-high, one-and-two-high",
       {5, 9, 9, 9, 10, 10, 12, 15, 16},
       {6, 6, 6},
       {"9 9 9", "10 10 15", "12 15 16", "9 9 9"}},
      {"three: three high cards", {4, 15, 16, 17}, {14, 14, 14}, {"15 16 17"}},
      {"four: three naturals and a high card", {3, 7, 7, 7, 15, 16}, {6, 6, 6, 6}, {"7 7 7 15"}},
      {"four: one natural and three high", {3, 9, 15, 16, 17}, {6, 6, 6, 6}, {"9 15 16 17"}},
      {"four: too few cards", {9, 9, 9}, {6, 6, 6, 6}, {kPass}},
  };
  for (const PressCase& k : cases) Run(k);
}

TEST_F(PromptTest, FollowingFiveCardsAndMore) {
  const PressCase cases[] = {
      {"five: three naturals fill two high cards",
       {3, 8, 8, 8, 15, 16},
       {6, 6, 6, 6, 15},
       {"8 8 8 15 16", "8 8 8 15 16"},
       0,
       2},
      {"five: no three alike above the last play", {3, 8, 8, 9, 15, 16}, {6, 6, 6, 6, 15}, {kPass}},
      {"six: high cards alone",
       {5, 7, 15, 15, 15, 15, 17, 18},
       {10, 10, 10, 10, 15, 16},
       {"15 15 15 15 17 18"},
       0,
       1},
      {"five: lowest high card does not beat", {9, 9, 9, 15, 16}, {15, 15, 16, 16, 17}, {kPass}},
      {"nine cards always pass",
       {15, 15, 15, 15, 16, 16, 16, 16, 17},
       {4, 4, 4, 4, 15, 15, 16, 16, 18},
       {kPass}},
  };
  for (const PressCase& k : cases) Run(k);

  // Once the user's own play has gone out, the search restarts at the fill position.
  DealRanks({3, 8, 8, 8, 15, 16});
  LastPlayRanks({6, 6, 6, 6, 15});
  t().hint.hintCursor = 4;
  EXPECT_EQ(Press(/*ownPlaySent=*/true), PromptOutcome::Raised);
  EXPECT_TRUE(t().hint.fillFound);
  EXPECT_EQ(t().hint.fillPos, 1);
  EXPECT_EQ(Raised(), "8 8 8 15 16");
}

TEST_F(PromptTest, AutoPassSendsThePassAndHidesTheButtons) {
  for (int k = 0; k < 3; ++k) t().window.w("Operation", k).visible = true;
  DealRanks({5, 8});
  LastPlayRanks({14});
  EXPECT_EQ(Press(), PromptOutcome::Passed);
  ASSERT_EQ(PassesQueued(), 1);
  Frame f = t().link.sendRing.Peek();
  EXPECT_EQ(f, PassFrame(kOwnSeatBit));
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(t().window.w("Operation", k).visible) << k;
  EXPECT_EQ(RaisedPictureCount(), 0);
}

TEST_F(PromptTest, RaisesThePictureOfEachSlot) {
  // Slots show pictures in another order than their own (as after plays).
  Deal({MakeCard(6, kClubs), MakeCard(9, kClubs), MakeCard(9, kSpades), MakeCard(12, kHearts)},
       {7, 2, 5, 0});
  LastPlayRanks({8, 8});
  EXPECT_EQ(Press(), PromptOutcome::Raised);
  EXPECT_EQ(t().window.w("cardImage0", 2).top, kTop - 20);
  EXPECT_EQ(t().window.w("cardImage0", 5).top, kTop - 20);
  EXPECT_EQ(RaisedPictureCount(), 2);
}

// The pair search completes a card with any high card of the hand, also one
// below it; for a pair of high cards that lower card can fail to beat the
// last play, and the play action then refuses the proposal.
TEST_F(PromptTest, PairOfHighCardsCanFallShortOfTheLastPlay) {
  DealRanks({15, 16, 17});
  LastPlayRanks({15, 15});
  EXPECT_EQ(Press(), PromptOutcome::Raised);
  EXPECT_EQ(Raised(), "15 16");
  EXPECT_FALSE(IsLegalPlay(RaisedCards(), t().play.lastPlay));
  // Both cards above the last play's twos would have been a legal proposal.
  const std::vector<CardWord> above = {MakeCard(17, 0, true), MakeCard(16, kClubs, true)};
  EXPECT_TRUE(IsLegalPlay(above, t().play.lastPlay));
}

// With the cursor past 0 nothing passes, and a scan that wraps stops once
// every position has had its turn.
TEST_F(PromptTest, WrappedSearchesEndWithNothingRaised) {
  const PressCase cases[] = {
      {"pairs over nine cards", {4, 5, 6, 7, 8, 9, 10, 11, 12}, {3, 3}, {""}, 3, 3},
      {"three over nine cards", {4, 5, 6, 7, 8, 9, 10, 11, 12}, {3, 3, 3}, {""}, 5, 5},
      {"four over eight cards", {4, 5, 6, 7, 8, 9, 10, 11}, {3, 3, 3, 3}, {""}, 1, 1},
      {"cursor beyond the hand", {4, 4, 9}, {3, 3}, {""}, 12, 12},
      {"cursor below zero", {4, 4, 9}, {3, 3}, {"4 4"}, -4},
      {"pairs found only after the wrap", {4, 4, 6, 7, 8, 9, 10, 11, 12}, {3, 3}, {"4 4"}, 5},
      {"five after the wrap goes back to the fill position",
       {5, 9, 10, 11, 15, 15, 16, 17},
       {8, 15, 15, 15, 15},
       {"9 15 15 16 17"},
       4,
       2},
  };
  for (const PressCase& k : cases) Run(k);
}

}  // namespace
}  // namespace vorlan::testing
