// Selecting, playing and passing through clicks, down to the bytes that go
// out and the hand that stays.
#include <gtest/gtest.h>

#include "play/play_action.h"
#include "play_fixture.h"

namespace vorlan::testing {
namespace {

// Plain play fixture, used for the tests that need no parameters.
class PlayActionTest : public PlayFixture {};

// Short form of MakeCard. By default the card is not wild, has tag 0 and stands for nothing.
CardWord C(uint8_t rank, uint8_t suit, bool wild = false, uint8_t tag = 0, uint8_t standsFor = 0) {
  return MakeCard(rank, suit, wild, tag, standsFor);
}

// One play through the button: the hand dealt, the cards raised and the play to beat, together
// with the tag bytes and card words the frame must carry.
struct MessageCase {
  const char* name;
  std::vector<CardWord> hand;
  std::vector<CardWord> raise;
  std::vector<CardWord> lastPlay;  // empty: we lead
  std::vector<uint8_t> tags;       // bytes 20.. in order
  std::vector<CardWord> sent;      // words from byte 32 on, stands-for filled in
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class PlayMessageTest : public PlayFixture, public ::testing::WithParamInterface<MessageCase> {};

// Deals, leads or answers seat 5's play, raises the cards and presses play, then checks the one
// frame that goes out. Seat bit, kind, count and group size must all follow the number of raised
// cards. Tags and card words are compared position by position, and the played cards must become
// the new play to beat.
TEST_P(PlayMessageTest, CarriesOrderTagsAndWhatWildCardsStandFor) {
  const MessageCase& c = GetParam();
  Deal(c.hand);
  if (c.lastPlay.empty()) {
    OurLead();
  } else {
    Play({.actor = 5, .next = 0, .situation = 0, .cards = c.lastPlay});
  }
  for (CardWord card : c.raise) Raise(card);
  PlayButton();
  auto plays = SentPlays();
  ASSERT_EQ(plays.size(), 1u);
  const PlayMsg m = DecodePlay(plays[0]);
  const std::size_t n = c.raise.size();
  EXPECT_EQ(m.seatBit, kOwnBit);
  EXPECT_EQ(m.kind, play::kPlay);
  EXPECT_EQ(m.count, n);
  EXPECT_EQ(m.groupSize, n);
  for (std::size_t k = 0; k < n; ++k) {
    EXPECT_EQ(m.tags[k], c.tags[k]) << "tag " << k;
    EXPECT_EQ(m.cards[k], c.sent[k]) << "card " << k;
  }
  // Nothing but these fields is set.
  EXPECT_EQ(EncodePlay(m), plays[0]);
  // The play is now the one to beat, in the order it went out.
  EXPECT_EQ(t().play.lastPlay.lastPlayGroupSize, static_cast<int16_t>(n));
  EXPECT_EQ(t().play.lastPlay.lastPlayCardCount, static_cast<int16_t>(n));
  for (std::size_t k = 0; k < n; ++k) {
    // Each stored card is its rank plus the low four suit-mask bits times 65536; for example, rank
    // 5 with low bits 2 gives 5 + 2 * 65536 = 131077.
    EXPECT_EQ(t().play.lastPlay.lastPlayCards[k], RankOf(c.sent[k]) + (SuitMaskOf(c.sent[k]) & 15) * 65536);
  }
}

// In "TwoWild" the wild 15 stands for 5 and keeps its place. In "AllWild" the sent words come in
// the order 15, 15, 16, all standing for 15, while the tag bytes still read 1, 2, 3. In
// "SixAndWild" the wild is raised first but sent second and stands for 6. A single card carries
// tag 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayMessageTest,
    ::testing::Values(
        MessageCase{"TwoWildStandingForAFiveLed",
                    {C(5, kSpades, false, 4), C(5, kHearts, false, 5), C(15, kClubs, true, 3),
                     C(13, kSpades), C(9, kDiamonds), C(8, kClubs), C(7, kHearts), C(6, kSpades),
                     C(4, kDiamonds)},
                    {C(5, kSpades, false, 4), C(5, kHearts, false, 5), C(15, kClubs, true, 3)},
                    {},
                    {4, 5, 3},
                    {C(5, kSpades, false, 4), C(5, kHearts, false, 5), C(15, kClubs, true, 3, 5)}},
        // The key-rank cards lead; the tags keep the order before that move.
        MessageCase{"AllWild",
                    {C(16, kDiamonds, true, 1), C(15, kSpades, true, 2), C(15, kHearts, true, 3),
                     C(13, kSpades), C(9, kDiamonds), C(8, kClubs), C(7, kHearts), C(6, kSpades),
                     C(4, kDiamonds)},
                    {C(16, kDiamonds, true, 1), C(15, kSpades, true, 2), C(15, kHearts, true, 3)},
                    {},
                    {1, 2, 3},
                    {C(15, kSpades, true, 2, 15), C(15, kHearts, true, 3, 15),
                     C(16, kDiamonds, true, 1, 15)}},
        MessageCase{"SixAndWildTwoOnAPairOfFives",
                    {C(6, kSpades, false, 6), C(15, kHearts, true, 7), C(13, kSpades),
                     C(12, kSpades), C(9, kDiamonds), C(8, kClubs), C(7, kHearts), C(4, kSpades),
                     C(3, kDiamonds)},
                    {C(15, kHearts, true, 7), C(6, kSpades, false, 6)},
                    {C(5, kClubs), C(5, kDiamonds)},
                    {6, 7},
                    {C(6, kSpades, false, 6), C(15, kHearts, true, 7, 6)}},
        MessageCase{"SingleCard", PlainHand(), {C(9, kClubs)}, {}, {0}, {C(9, kClubs)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A play to beat (empty when we lead) and the cards raised against it, which the play button must
// refuse.
struct IllegalCase {
  const char* name;
  std::vector<CardWord> lastPlay;  // empty: we lead
  std::vector<CardWord> raise;
};

void PrintTo(const IllegalCase& c, std::ostream* os) { *os << c.name; }

class IllegalPlayTest : public PlayFixture, public ::testing::WithParamInterface<IllegalCase> {};

// Each refused play shows the ChuPai notice with its caption and label, sends nothing and keeps
// all 9 cards. The first raised card stays raised, the user can still act, the countdown keeps
// running and the first button stays shown. A left press on the notice's Label1 then hides it.
TEST_P(IllegalPlayTest, ShowsTheNoticeAndChangesNothingElse) {
  const IllegalCase& c = GetParam();
  Deal({C(7, kSpades), C(7, kHearts), C(5, kClubs), C(6, kDiamonds), C(9, kSpades),
        C(10, kHearts), C(11, kClubs), C(12, kDiamonds), C(13, kSpades)});
  if (c.lastPlay.empty()) {
    OurLead();
  } else {
    Play({.actor = 5, .next = 0, .situation = 0, .cards = c.lastPlay});
  }
  for (CardWord card : c.raise) Raise(card);
  // Kept so we can check after the refusal that the card did not move back down.
  const double raisedTop = W("cardImage0", PictureOf(c.raise[0])).top;
  PlayButton();
  Form& notice = t().forms["ChuPai"];
  EXPECT_TRUE(notice.visible);
  EXPECT_EQ(notice.caption, "出牌非法");
  EXPECT_EQ(notice.w("Label2").caption, "不符合规则！");
  EXPECT_TRUE(SentPlays().empty());
  EXPECT_EQ(t().table.seats[0].cardCount, 9);
  EXPECT_EQ(W("cardImage0", PictureOf(c.raise[0])).top, raisedTop);
  EXPECT_TRUE(t().play.canAct);
  EXPECT_TRUE(t().link.jobs[kJobTurnCountdown].enabled);
  EXPECT_TRUE(W("Operation", 0).visible);
  // The notice's closing picture hides it.
  MouseEvent press;
  press.kind = MouseEvent::Kind::Press;
  press.button = MouseButton::Left;
  t().input.Mouse(t(), "ChuPai", "Label1", 0, press);
  EXPECT_FALSE(notice.visible);
}

// The cases are a pair that only equals the pair to beat, a lead of a five with a six, and a pair
// laid on a single.
INSTANTIATE_TEST_SUITE_P(
    Cases, IllegalPlayTest,
    ::testing::Values(IllegalCase{"PairOfSevensOnPairOfSevens",
                                  {C(7, kClubs), C(7, kDiamonds)},
                                  {C(7, kSpades), C(7, kHearts)}},
                      IllegalCase{"FiveAndSixWhenLeading", {}, {C(5, kClubs), C(6, kDiamonds)}},
                      IllegalCase{"PairOnASingle", {C(4, kClubs)}, {C(7, kSpades), C(7, kHearts)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pressing play with no card raised is silently ignored: no notice is shown, nothing is sent and
// the turn stays open.
TEST_F(PlayActionTest, PlayWithNothingRaisedDoesNothingAtAll) {
  Deal();
  OurLead();
  PlayButton();
  EXPECT_FALSE(t().forms["ChuPai"].visible);
  EXPECT_TRUE(SentPlays().empty());
  EXPECT_TRUE(t().play.canAct);
}

// A raised card moves up by a fifth of 120, from 565 to 541, and a second click lowers it back.
// Since switching effects off leaves the raise count at one while the card still rises, sys020 is
// the raise sound and sys030 the lower sound. A right click plays the raised cards only on our
// turn, and once a card lies on the table clicks no longer move it.
TEST_F(PlayActionTest, ClicksRaiseByAFifthAndLowerToTheRestingRowWithTheirSounds) {
  Deal();
  const int picture = PictureOf(MakeCard(9, kClubs));
  const Widget& card = W("cardImage0", picture);
  EXPECT_EQ(card.top, 565);
  Raise(MakeCard(9, kClubs));
  EXPECT_EQ(card.top, 565 - 120 / 5.0);
  Raise(MakeCard(9, kClubs));
  EXPECT_EQ(card.top, 565);
  EXPECT_EQ(fp.sound.CountOf("pk/sys020.wav"), 1);
  EXPECT_EQ(fp.sound.CountOf("pk/sys030.wav"), 1);
  t().sound.effectsOn = false;
  Raise(MakeCard(9, kClubs));
  EXPECT_EQ(fp.sound.CountOf("pk/sys020.wav"), 1);
  EXPECT_LT(card.top, 565);

  // A right click while it is not our turn plays nothing.
  Press("cardImage0", picture, MouseButton::Right);
  EXPECT_TRUE(SentPlays().empty());
  // On our turn it plays the raised card.
  OurLead();
  Press("cardImage0", picture, MouseButton::Right);
  auto plays = SentPlays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(RankOf(DecodePlay(plays[0]).cards[0]), 9);
  // The card now lies on the table: clicking it does nothing.
  const double onTable = card.top;
  Press("cardImage0", picture);
  EXPECT_EQ(card.top, onTable);
}

TEST_F(PlayActionTest, AfterAPlayTheRestOfTheHandClosesUpInOrder) {
  Deal();
  OurLead();
  Raise(MakeCard(11, kSpades));
  PlayButton();
  ASSERT_EQ(t().table.seats[0].cardCount, 8);
  std::vector<int> ranks;
  for (int k = 0; k < 8; ++k) ranks.push_back(RankOf(t().table.seats[0].handSlots[k].card));
  EXPECT_EQ(ranks, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3}));
  // Hand picture 0 showed the jack and went to the table at 80 wide.
  const double w0 = W("cardImage0", 0).width;
  EXPECT_EQ(w0, 80);
  for (int k = 0; k < 8; ++k) {
    const Widget& c = W("cardImage0", t().table.seats[0].handSlots[k].pictureIndex);
    EXPECT_DOUBLE_EQ(c.left, k * 0.22 * w0 + 370) << k;
    EXPECT_EQ(c.top, 565);
    EXPECT_TRUE(c.visible);
  }
  // Later slots lie in front.
  for (int k = 1; k < 8; ++k) {
    EXPECT_GT(W("cardImage0", t().table.seats[0].handSlots[k].pictureIndex).z,
              W("cardImage0", t().table.seats[0].handSlots[k - 1].pictureIndex).z);
  }
}

// After three of nine cards go out, the six left start at 400 instead of the 370 seen with eight,
// still 0.22 card widths apart. The shown play records the three cards.
TEST_F(PlayActionTest, ThreeOfNinePlayedLeaveSixLaidOutFromFourHundred) {
  Deal({C(4, kSpades), C(4, kHearts), C(4, kClubs), C(6, kDiamonds), C(7, kSpades),
        C(8, kHearts), C(9, kClubs), C(10, kDiamonds), C(12, kSpades)});
  OurLead();
  // Width is read from a card that stays in hand, so that it is the hand width and not the width
  // of a card lying on the table.
  const double w0 = W("cardImage0", 0).width;  // picture 0 shows the queen, still in hand
  for (uint8_t suit : {kSpades, kHearts, kClubs}) Raise(C(4, suit));
  PlayButton();
  ASSERT_EQ(SentPlays().size(), 1u);
  EXPECT_EQ(t().table.seats[0].cardCount, 6);
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(W("cardImage0", t().table.seats[0].handSlots[k].pictureIndex).left,
                     k * 0.22 * w0 + 400);
  }
  EXPECT_EQ(t().play.shownPlay[0].count, 3);
}

// Setting cardCount to 1 leaves slot 0 as the only card. Playing it finishes us first, and the
// first placing picture, 360, is shown on MC_img 0.
TEST_F(PlayActionTest, PlayingTheLastCardsFinishesUs) {
  Deal();
  // Only the jack is left in hand.
  t().table.seats[0].cardCount = 1;
  OurLead();
  Raise(t().table.seats[0].handSlots[0].card);
  PlayButton();
  EXPECT_EQ(t().table.seats[0].cardCount, 0);
  EXPECT_EQ(t().table.seats[0].finishPlace, 1);
  EXPECT_TRUE(W("MC_img", 0).visible);
  EXPECT_EQ(W("MC_img", 0).picture, 360);
}

// The third operation button sends exactly the pass frame for our seat. It lowers the raised 3
// back to 565, ends the turn, hides the buttons and the clock picture and plays sys080 once.
// Because canAct is cleared, a second click sends nothing.
TEST_F(PlayActionTest, PassSendsThePassAndLowersTheSelection) {
  Deal();
  Play({.actor = 5, .next = 0, .situation = 0, .cards = {MakeCard(14, kSpades)}});
  Raise(MakeCard(3, kSpades));
  Press("Operation", 2);
  auto plays = SentPlays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0], PassFrame(kOwnBit));
  EXPECT_EQ(W("cardImage0", PictureOf(MakeCard(3, kSpades))).top, 565);
  EXPECT_FALSE(t().play.canAct);
  EXPECT_FALSE(W("Operation", 0).visible);
  EXPECT_FALSE(W("Time_Img").visible);
  EXPECT_EQ(fp.sound.CountOf("pk/sys080.wav"), 1);
  // A second click sends nothing more.
  Press("Operation", 2);
  EXPECT_EQ(SentPlays().size(), 1u);
}

// The one wild card of our play gets the first frame, at the same left as its picture and above it
// in z. The second frame stays hidden because only one card is wild.
TEST_F(PlayActionTest, WildCardsOfOurPlayGetFramesAboveThem) {
  Deal({C(5, kSpades), C(5, kHearts), C(15, kClubs, true), C(13, kSpades), C(9, kDiamonds),
        C(8, kClubs), C(7, kHearts), C(6, kSpades), C(4, kDiamonds)});
  OurLead();
  const int wild = PictureOf(C(15, kClubs, true));
  for (CardWord c : {C(5, kSpades), C(5, kHearts), C(15, kClubs, true)}) Raise(c);
  PlayButton();
  const Widget& frame = W("imgQbkuang0", 0);
  EXPECT_TRUE(frame.visible);
  EXPECT_EQ(frame.left, W("cardImage0", wild).left);
  EXPECT_GT(frame.z, W("cardImage0", wild).z);
  EXPECT_FALSE(W("imgQbkuang0", 1).visible);
}

}  // namespace
}  // namespace vorlan::testing

namespace vorlan::testing {
namespace {

// On our lead, moving the mouse over the second and third operation buttons swaps their pictures
// to entries 4 and 6 of the play-button table.
TEST_F(PlayActionTest, PlayAndHintLightUpUnderTheMouse) {
  Deal();
  OurLead();
  MouseEvent move;
  move.kind = MouseEvent::Kind::Move;
  t().input.Mouse(t(), "Table", "Operation", 1, move);
  EXPECT_EQ(W("Operation", 1).picture, t().ui.pictures.playButtons[4]);
  t().input.Mouse(t(), "Table", "Operation", 2, move);
  EXPECT_EQ(W("Operation", 2).picture, t().ui.pictures.playButtons[6]);
}

}  // namespace
}  // namespace vorlan::testing
