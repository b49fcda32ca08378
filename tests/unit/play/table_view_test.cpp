// The deal and the play reports as the table shows them.
#include <gtest/gtest.h>

#include "play/table_view.h"
#include "play_fixture.h"

namespace vorlan::testing {
namespace {

// Every test begins with PlainHand dealt, so all six seats hold nine cards before the first
// report.
class TableViewTest : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    Deal();
  }
  // n identical spades of one rank; the layout tests depend only on how many cards there are.
  static std::vector<CardWord> Cards(int n, uint8_t rank = 9) {
    std::vector<CardWord> out;
    for (int i = 0; i < n; ++i) out.push_back(MakeCard(rank, kSpades));
    return out;
  }
  // Left edges of the first n pictures in a position's card set, in picture order.
  std::vector<double> LeftsOf(int position, int n) {
    std::vector<double> out;
    for (int j = 0; j < n; ++j) out.push_back(W("cardImage" + std::to_string(position), j).left);
    return out;
  }
};

struct LeftCase {
  int position;
  int n;
  std::vector<double> lefts;
};

TEST_F(TableViewTest, PlayedCardsLieWhereTheirPositionPutsThem) {
  // Play areas at scale 1: positions 1 and 2 at 180, 4 and 5 at 870, 3 at the
  // few-cards picture's 475 + 50; picture width 80, so a step is 17.6.
  const std::vector<LeftCase> cases = {
      {1, 1, {180}},
      {2, 3, {180, 197.6, 215.2}},
      {3, 2, {525 - 0.61 * 90, 525 - 0.61 * 90 + 17.6}},
      {4, 2, {760.2, 777.8}},
      {5, 4, {870 - 2 * 0.83 * 90, 870 - 2 * 0.83 * 90 + 17.6, 870 - 2 * 0.83 * 90 + 35.2,
              870 - 2 * 0.83 * 90 + 52.8}},
  };
  // Each case reports a play from another position, naming the following position as next, so
  // position 5 names 0. As a check, position 4 with two cards gives 870 - 2 * 0.61 * 90 = 760.2.
  for (const LeftCase& c : cases) {
    SCOPED_TRACE(c.position);
    Play({.actor = c.position, .next = (c.position + 1) % 6, .cards = Cards(c.n)});
    auto lefts = LeftsOf(c.position, c.n);
    for (int j = 0; j < c.n; ++j) EXPECT_NEAR(lefts[j], c.lefts[j], 1e-9) << j;
    for (int j = 0; j < c.n; ++j) {
      const Widget& w = W("cardImage" + std::to_string(c.position), j);
      EXPECT_TRUE(w.visible);
      EXPECT_EQ(w.top, t().table.seats[c.position].playAreaTop);
      EXPECT_EQ(w.width, 80);
      EXPECT_EQ(w.height, 108);
    }
    // Playing n cards takes them off the seat's nine.
    EXPECT_EQ(t().table.seats[c.position].cardCount, 9 - c.n);
  }
  // Our own single, centred on our area (475).
  OurLead();
  Raise(MakeCard(5, kClubs));
  PlayButton();
  ASSERT_EQ(SentPlays().size(), 1u);
  // shownPlay[0].pictures holds the picture index our played card was drawn in.
  const Widget& own = W("cardImage0", t().play.shownPlay[0].pictures[0]);
  EXPECT_NEAR(own.left, 475 - 0.5 * 90, 1e-9);
  EXPECT_EQ(own.top, 416);
  EXPECT_EQ(own.width, 80);
}

TEST_F(TableViewTest, NextPlaysFollowThroughEachSeatsNinePictures) {
  // Two reports from one seat: the second continues in the seat's next pictures rather than
  // starting again at picture 0.
  Play({.actor = 2, .next = 3, .cards = Cards(2)});
  Play({.actor = 2, .next = 3, .cards = Cards(3, 10)});
  // The first play is off the table, the second uses pictures 2 to 4.
  EXPECT_FALSE(W("cardImage2", 0).visible);
  EXPECT_FALSE(W("cardImage2", 1).visible);
  for (int i = 2; i <= 4; ++i) EXPECT_TRUE(W("cardImage2", i).visible) << i;
  // 2 + 3 cards played so far, leaving 9 - 5 = 4.
  EXPECT_EQ(t().play.playedSoFar[2], 5);
  EXPECT_EQ(t().table.seats[2].cardCount, 4);
  EXPECT_EQ(t().play.lastPlay.lastPlayGroupSize, 3);
  // The card word is compared as rank plus suit times 65536.
  EXPECT_EQ(t().play.lastPlay.lastPlayCards[0], 10 + kSpades * 65536);
  EXPECT_EQ(t().play.lastPlay.lastPlaySeat, 2);
  // Four cards left at position 2: the four-card stack shows.
  EXPECT_TRUE(W("shanImage", 2).visible);
  EXPECT_EQ(W("shanImage", 2).picture, 263);
  // Each of the two reports plays the sound once.
  EXPECT_EQ(fp.sound.CountOf("pk/sys070.wav"), 2);
}

TEST_F(TableViewTest, ASideSeatWithFewCardsKeepsItsStack) {
  // After five cards position 3 holds four: its duishouImage stack stays visible, and shanImage 3
  // gets its picture but stays hidden.
  Play({.actor = 3, .next = 4, .cards = Cards(5)});
  EXPECT_EQ(t().table.seats[3].cardCount, 4);
  EXPECT_TRUE(W("duishouImage3").visible);
  EXPECT_FALSE(W("shanImage", 3).visible);
  EXPECT_EQ(W("shanImage", 3).picture, 263);
}

TEST_F(TableViewTest, SideSeatTextsStayAboveTheCardsBesideThem) {
  Play({.actor = 5, .next = 0, .cards = Cards(5)});
  Play({.actor = 1, .next = 2, .cards = Cards(2)});
  // name1 is checked against position 1 and name2 against position 5.
  for (auto [text, position] : {std::pair{"name1", 1}, std::pair{"name2", 5}}) {
    const int z = W(text).z;
    const std::string set = "cardImage" + std::to_string(position);
    for (const std::string& picture : {std::string("duishouImage") + std::to_string(position),
                                       std::string("shanImage")}) {
      // shanImage is indexed by position, while each duishouImage is a single widget at index 0.
      EXPECT_GT(z, W(picture, picture == "shanImage" ? position : 0).z) << text << " " << picture;
    }
    for (int j = 0; j < 9; ++j) EXPECT_GT(z, W(set, j).z) << text << " over " << set << j;
  }
  // The right text ends at the table's edge, where no card lies.
  EXPECT_EQ(W("name2").align, TextAlign::Right);
  EXPECT_DOUBLE_EQ(W("name2").right(), 1024);
}

TEST_F(TableViewTest, AReportPastTheNinthCardStopsWithoutCountingIt) {
  Play({.actor = 4, .next = 5, .cards = Cards(4)});
  // Six more cards than the five left: the fifth would be the tenth.
  Play({.actor = 4, .next = 5, .cards = Cards(6, 12)});
  EXPECT_EQ(t().table.seats[4].cardCount, 5);
  EXPECT_EQ(t().play.playedSoFar[4], 4);
  EXPECT_EQ(t().play.shownPlay[4].count, 4);
  // The five cards that fit go into pictures 4 to 8.
  for (int i = 4; i <= 8; ++i) EXPECT_TRUE(W("cardImage4", i).visible) << i;
  EXPECT_EQ(t().table.seats[4].finishPlace, 0);

  // A count byte far beyond nine draws the nine and leaves the counts too.
  Play({.actor = 1, .next = 2, .cards = Cards(9), .count = 200});
  EXPECT_EQ(t().table.seats[1].cardCount, 9);
  EXPECT_EQ(t().play.playedSoFar[1], 0);
  // Nothing was put past the nine pictures of the set.
  EXPECT_EQ(t().window.find("cardImage1", 9), nullptr);
}

TEST_F(TableViewTest, WildCardsStandingForAnotherRankGetAFrame) {
  // The frame goes only on a card whose last argument names a rank other than its own: twoForNine.
  // nineForNine names its own rank, and noStandsFor names 0.
  const CardWord twoForNine = MakeCard(15, kHearts, true, 0, 9);
  const CardWord nineForNine = MakeCard(9, kClubs, true, 0, 9);
  const CardWord noStandsFor = MakeCard(15, kDiamonds, true, 0, 0);
  Play({.actor = 1, .next = 2, .cards = {MakeCard(9, kSpades), twoForNine, nineForNine}});
  EXPECT_FALSE(W("imgQbkuang1", 0).visible);
  EXPECT_TRUE(W("imgQbkuang1", 1).visible);
  EXPECT_EQ(W("imgQbkuang1", 1).left, W("cardImage1", 1).left);
  EXPECT_GT(W("imgQbkuang1", 1).z, W("cardImage1", 1).z);
  EXPECT_FALSE(W("imgQbkuang1", 2).visible);
  Play({.actor = 2, .next = 3, .cards = {noStandsFor}});
  EXPECT_FALSE(W("imgQbkuang2", 0).visible);
  // The seat's next play takes the old cards and their frames away.
  Play({.actor = 1, .next = 2, .cards = {MakeCard(10, kSpades)}});
  EXPECT_FALSE(W("imgQbkuang1", 1).visible);
  EXPECT_FALSE(W("cardImage1", 1).visible);
}

TEST_F(TableViewTest, SeatsGoingOutGetTheirPlacesInTurn) {
  // Five positions go out in turn with nine cards each. Places count from 1, and MC_img pictures
  // run on from 360, so the sixth place, seat 0 through MarkFinished, gets 365.
  const int order[] = {3, 1, 5, 2, 4};
  for (int i = 0; i < 5; ++i) {
    Play({.actor = order[i], .next = 0, .cards = Cards(9)});
    EXPECT_EQ(t().table.seats[order[i]].finishPlace, i + 1);
    EXPECT_EQ(W("MC_img", order[i]).picture, 360 + i);
    EXPECT_TRUE(W("MC_img", order[i]).visible);
  }
  MarkFinished(t(), 0);
  EXPECT_EQ(W("MC_img", 0).picture, 365);
}

TEST_F(TableViewTest, AReportOfOurOwnPlayOnlySoundsAndOpensTheTrick) {
  OurLead();
  Raise(MakeCard(3, kSpades));
  PlayButton();
  // Read after the click, so any change the click made is excluded and only the report's effect is
  // measured.
  const int16_t before = t().table.seats[0].cardCount;
  // The report of our own play leaves the hand and the last play alone; only its sound plays.
  Play({.actor = 0, .next = 1, .situation = 9, .cards = {MakeCard(3, kSpades)}});
  EXPECT_EQ(t().table.seats[0].cardCount, before);
  EXPECT_EQ(t().play.lastPlay.lastPlayGroupSize, 0);
  EXPECT_EQ(fp.sound.CountOf("pk/sys070.wav"), 1);
}

TEST_F(TableViewTest, TheDealDrawsTheSortedHandAndTheOtherSeatsBacks) {
  EXPECT_EQ(t().table.seats[0].cardCount, 9);
  for (int k = 0; k < 9; ++k) {
    const HandSlot& s = t().table.seats[0].handSlots[k];
    // The hand is sorted high to low, so slot k holds rank 11 - k.
    EXPECT_EQ(RankOf(s.card), 11 - k);
    const Widget& w = W("cardImage0", s.pictureIndex);
    EXPECT_TRUE(w.visible);
    // For example, picture 2 lies at 2 * 19.8 + 360 = 399.6.
    EXPECT_DOUBLE_EQ(w.left, (s.pictureIndex * 0.22 * 90 + 360));
    EXPECT_EQ(w.top, 565);
  }
  for (int p = 1; p < 6; ++p) EXPECT_EQ(t().table.seats[p].cardCount, 9);
  for (const char* stack : {"duishouImage1", "duishouImage3", "duishouImage5"}) {
    EXPECT_TRUE(W(stack).visible);
    EXPECT_EQ(W(stack).picture, 18);
  }
  // At full hands, position 2 shows its shanImage while position 3 does not.
  EXPECT_TRUE(W("shanImage", 2).visible);
  EXPECT_FALSE(W("shanImage", 3).visible);
  // 7 is DealFrame's default hand number.
  EXPECT_EQ(t().table.handNumber, 7u);
  EXPECT_TRUE(t().table.handRunning);
  EXPECT_EQ(fp.sound.CountOf("voices/sys010.wav"), 1);
}

}  // namespace
}  // namespace vorlan::testing
