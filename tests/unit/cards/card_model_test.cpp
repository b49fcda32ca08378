#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "cards/card_picture.h"
#include "play/card_view.h"
#include "cards/card_word.h"
#include "play/hand_sort.h"
#include "support/table_fixture.h"

namespace vorlan::testing {
namespace {

TEST(CardWord, FieldsAndBitIndex) {
  CardWord c = MakeCard(kRankThree, kHearts, /*wild=*/true, /*tag=*/0xB, /*standsFor=*/9);
  EXPECT_EQ(c, 16 + 9 * 256 + 4 * 65536 + 0x1B * 16777216);
  EXPECT_EQ(RankOf(c), 16);
  EXPECT_EQ(StandsForOf(c), 9);
  EXPECT_EQ(SuitMaskOf(c), 4);
  EXPECT_TRUE(IsWild(c));
  EXPECT_EQ(TagOf(c), 0xB);
  EXPECT_EQ(StandsForOf(WithStandsFor(c, 12)), 12);
  EXPECT_EQ(TagOf(WithStandsFor(c, 12)), 0xB) << "the tag goes back to the server unchanged";

  // Only a high nibble of exactly 1 is wild.
  for (auto [marks, wild] : std::vector<std::pair<uint32_t, bool>>{{0x00, false},
                                                                   {0x0F, false},
                                                                   {0x10, true},
                                                                   {0x1F, true},
                                                                   {0x20, false},
                                                                   {0x7F, false}}) {
    EXPECT_EQ(IsWild(static_cast<CardWord>(5 | (marks << 24))), wild) << marks;
  }

  struct Case {
    uint16_t value;
    uint8_t index;
  };
  for (Case k : {Case{0, 0},
                 {1, 0},
                 {2, 1},
                 {3, 1},
                 {4, 2},
                 {8, 3},
                 {16, 4},
                 {32, 5},
                 {0x8000, 15},
                 {0xFFFF, 15}}) {
    EXPECT_EQ(BitIndex(k.value), k.index) << k.value;
  }
}

TEST(CardPictures, CodesAndTables) {
  struct Case {
    CardWord card;
    int code;
  };
  for (Case k : {Case{MakeCard(kRankThree, kHearts), 35},  // the three's picture
                 {MakeCard(3, kDiamonds), 3},              // rank 3 draws as a three too
                 {MakeCard(4, kDiamonds), 4},
                 {MakeCard(kRankAce, kSpades), 62},
                 {MakeCard(kRankTwo, kClubs), 31},
                 {MakeCard(kRankSmallJoker, 0), 16},
                 {MakeCard(kRankSmallJoker, 1), 16},
                 {MakeCard(kRankBigJoker, 0), 17},
                 {MakeCard(kRankSmallJoker, kClubs), 32},  // a joker with a suit: rejected
                 {MakeCard(kRankBigJoker, kSpades), 65},
                 {MakeCard(13, 0xF4), 2 * 16 + 13},  // only the low nibble is read
                 {MakeCard(0, kHearts), 0},          // no such rank
                 {MakeCard(19, kHearts), 0}}) {
    EXPECT_EQ(PictureCodeOf(k.card), k.code) << std::hex << k.card;
  }

  // Every code a real card can have passes the check; jokers with suits do not.
  for (int s = 0; s < 4; ++s) {
    for (int r = 3; r <= 15; ++r) EXPECT_FALSE(IsRejectedPictureCode(16 * s + r)) << s << r;
  }
  for (int code : {16, 17, 18, 0x53, 0x50, 0x7F}) EXPECT_FALSE(IsRejectedPictureCode(code)) << code;
  for (int code : {0, 1, 2, 32, 33, 48, 49, 64, 65, 0x60, 0x72, 128, 300, -1}) {
    EXPECT_TRUE(IsRejectedPictureCode(code)) << code;
  }

  struct Entry {
    int code;
    int large, small;
  };
  for (Entry e : {Entry{3, 3, 303},  // three of diamonds
                  {13, 13, 313},     // king of diamonds
                  {14, 14, 301},     // ace of diamonds leads the small set
                  {15, 15, 302},
                  {19, 19, 316},  // three of clubs
                  {30, 30, 314},  // ace of clubs
                  {61, 61, 352},  // king of spades
                  {63, 63, 341},  // two of spades
                  {16, 16, 353},
                  {17, 17, 354},
                  {kCardBackCode, 18, 18},
                  {0, 0, 0},
                  {34, 0, 0}}) {
    EXPECT_EQ(CardPicturesFor(1.0)[e.code], e.large) << e.code;
    EXPECT_EQ(CardPicturesFor(0.78125)[e.code], e.small) << e.code;
  }
  // The small set is exactly 301..354.
  std::set<int> small;
  for (int n : CardPicturesFor(0.78125)) {
    if (n != 0 && n != 18) small.insert(n);
  }
  EXPECT_EQ(small.size(), 54u);
  EXPECT_EQ(*small.begin(), 301);
  EXPECT_EQ(*small.rbegin(), 354);
}

class CardTableTest : public TableFixture {
 protected:
  Widget& Hand(int picture) { return t().window.w("cardImage0", picture); }
};

TEST_F(CardTableTest, SetCardPictureLoadsOrRejects) {
  SetCardPicture(t(), 0, 4, 35);
  SetCardPicture(t(), 3, 8, kCardBackCode);
  EXPECT_EQ(Hand(4).picture, 35);
  EXPECT_EQ(t().window.w("cardImage3", 8).picture, 18);

  t().ui.scaleX = 0.78125;
  SetCardPicture(t(), 5, 0, 14);
  EXPECT_EQ(t().window.w("cardImage5", 0).picture, 301);

  // Positions outside 0..5, codes past the table and pictures the store
  // lacks draw nothing and do not leave the table.
  t().ui.scaleX = 1;
  fp.platform.hasPicture = [](int n) { return n != 5; };
  Hand(1);
  SetCardPicture(t(), 6, 1, 35);
  SetCardPicture(t(), 0, 1, 0x53);
  SetCardPicture(t(), 0, 1, 0x7F);
  SetCardPicture(t(), 0, 1, 5);
  SetCardPicture(t(), 0, 9, 35);
  EXPECT_EQ(Hand(1).picture, 0);
  EXPECT_EQ(t().window.find("cardImage0", 9), nullptr);
  EXPECT_FALSE(t().window.minimised);
  EXPECT_TRUE(SysCommands().empty());

  // A joker with a suit mask: the table goes away, the lobby comes back.
  SetCardPicture(t(), 0, 2, PictureCodeOf(MakeCard(kRankSmallJoker, kClubs)));
  EXPECT_EQ(Hand(2).picture, 0);
  EXPECT_TRUE(t().window.minimised);
  EXPECT_EQ(SysCommands(), std::vector<uint32_t>{kScRestore});
  EXPECT_FALSE(fp.loop.exitCode());

  // Without a lobby window the program ends.
  fp.windows.open.clear();
  SetCardPicture(t(), 0, 2, 200);
  EXPECT_EQ(fp.loop.exitCode(), kExitNoLobby);
}

TEST_F(CardTableTest, SortHandMovesCardsNotPictures) {
  SeatRecord& own = t().table.seats[0];
  const std::vector<CardWord> dealt = {MakeCard(kRankBigJoker, 0), MakeCard(5, kDiamonds),
                                       MakeCard(kRankThree, kClubs), MakeCard(5, kSpades),
                                       MakeCard(kRankTwo, kHearts)};
  const double top = 565;
  // Pictures in an order other than the slots', so a mix-up shows.
  const int pictures[] = {3, 0, 4, 1, 2};
  for (int k = 0; k < 5; ++k) {
    own.handSlots[k] = {dealt[k], static_cast<int16_t>(pictures[k])};
    Widget& w = Hand(pictures[k]);
    w.picture = PictureCodeOf(dealt[k]);
    w.left = 360 + 20 * k;
    w.top = top;
  }
  own.cardCount = 5;
  // The five of diamonds and the two of hearts are raised; both change slots.
  Hand(pictures[1]).top = top - 24;
  Hand(pictures[4]).top = top - 24;

  SortHand(t(), 0, 5, 0);

  const std::vector<CardWord> sorted = {MakeCard(kRankBigJoker, 0), MakeCard(kRankThree, kClubs),
                                        MakeCard(kRankTwo, kHearts), MakeCard(5, kSpades),
                                        MakeCard(5, kDiamonds)};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(own.handSlots[k].card, sorted[k]);
    EXPECT_EQ(own.handSlots[k].pictureIndex, pictures[k]);
    const Widget& w = Hand(pictures[k]);
    EXPECT_EQ(w.picture, PictureCodeOf(sorted[k]));
    EXPECT_EQ(w.left, 360 + 20 * k) << "horizontal places belong to the slot";
    EXPECT_TRUE(w.visible);
    bool raised = sorted[k] == MakeCard(5, kDiamonds) || sorted[k] == MakeCard(kRankTwo, kHearts);
    EXPECT_EQ(w.top, raised ? top - 24 : top) << "a raised card stays raised";
    if (k > 0) {
      EXPECT_GT(w.z, Hand(pictures[k - 1]).z) << "later slots lie in front";
    }
  }

  // Another seat's slots are sorted without touching any hand picture.
  SeatRecord& other = t().table.seats[2];
  other.handSlots[0] = {MakeCard(4, kClubs), 0};
  other.handSlots[1] = {MakeCard(9, kClubs), 1};
  int before = Hand(0).picture;
  SortHand(t(), 2, 2, 0);
  EXPECT_EQ(other.handSlots[0].card, MakeCard(9, kClubs));
  EXPECT_EQ(other.handSlots[0].pictureIndex, 0);
  EXPECT_EQ(Hand(0).picture, before);
}

TEST_F(CardTableTest, IsHandPictureCountsOnlyCardsInHand) {
  SeatRecord& own = t().table.seats[0];
  for (int k = 0; k < 9; ++k) own.handSlots[k] = {MakeCard(4, kClubs), static_cast<int16_t>(8 - k)};
  own.cardCount = 3;  // slots 0..2 show pictures 8, 7, 6
  EXPECT_TRUE(IsHandPicture(t(), 8));
  EXPECT_TRUE(IsHandPicture(t(), 6));
  EXPECT_FALSE(IsHandPicture(t(), 5)) << "a played card's picture";
  own.cardCount = 40;  // a count off the wire never reads past the nine slots
  EXPECT_TRUE(IsHandPicture(t(), 0));
  EXPECT_FALSE(IsHandPicture(t(), 9));
}

}  // namespace
}  // namespace vorlan::testing
