// The board a hand's six result frames build.
#include <gtest/gtest.h>

#include <cctype>
#include <tuple>

#include "settlement/settlement.h"
#include "settlement_fixture.h"

namespace vorlan::testing {
namespace {

using Lines = std::vector<std::string>;

class SettlementTest : public SettlementFixture {};

// Frames for seats 0 to 4 only count up resultFramesSeen; the sixth frame shows the board, resets
// the count to 0 and fills every position's list.
TEST_F(SettlementTest, FiveFramesShowNothingTheSixthBuildsTheWholeBoard) {
  std::vector<Result> results;
  for (int s = 0; s < kSeats; ++s) {
    Result r;
    r.seat = s;
    // Places 1 to 6 follow the seats, so position p's place line names p + 1.
    r.place = static_cast<uint8_t>(s + 1);
    results.push_back(r);
  }
  // Results takes a vector; the iterator pair builds one holding seats 0 through 4.
  Results({results.begin(), results.begin() + 5});
  // Lists 0 to 11 cover both the six position lists and State(6), which the outcome cases read as
  // a second list.
  for (int list = 0; list < 12; ++list) EXPECT_TRUE(State(list).empty()) << list;
  EXPECT_FALSE(t().forms["Score"].visible);
  EXPECT_EQ(t().settlement.resultFramesSeen, 5);

  Results({results[5]});
  EXPECT_TRUE(t().forms["Score"].visible);
  EXPECT_EQ(t().settlement.resultFramesSeen, 0);
  for (int p = 0; p < kSeats; ++p) {
    ASSERT_GE(State(p).size(), 2u) << p;
    EXPECT_EQ(State(p)[0], "房间底金：100金币");
    EXPECT_EQ(State(p)[1], "玩家获第 " + std::to_string(p + 1) + " 名");
  }
  // Num gains one line per settled hand; after the first hand it holds only the hand number 1,
  // padded.
  EXPECT_EQ(Num(), Lines{"     1"});
  EXPECT_EQ(TickerLineOf(t(), 0), "请点击【继续】按钮继续游戏！");
  EXPECT_EQ(TickerLineOf(t(), 1), "游戏将在15秒内开始");
  // The user's default frame is a won hand, so the hand-end chime is sys150, played once.
  EXPECT_EQ(fp.sound.CountOf("pk/sys150.wav"), 1);
}

// One position's lines for one frame, inside a game and at its end.
struct Case {
  const char* name;
    Result frame;
    double goldBefore;
    Lines main;    // State(0) after the place line
    Lines second;  // State(6)
    Lines grade;
    double goldAfter;
    // won and lost are the player's totals after the hand; heroTotal is settlement.heroTotal[0],
    // which the Hero form's sunScore caption also shows.
    uint32_t won, lost;
    double heroTotal;
};

// CTest's log names the case instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A sign byte of 0 prints its score with a minus, but a zero score prints without one: gameLost's
// hand line reads " 0" while lostAll's 40 reads "- 40". Won, drawn and lost differ only in outcome
// and game sign.
std::vector<Case> OutcomeCases() {
  Result won;
  won.handOutcome = 1;
  Result drawn;
  drawn.handOutcome = 0;
  drawn.gameSign = 0;
  Result lost;
  lost.handOutcome = 2;
  lost.gameSign = 0;
  Result gameWon;
  gameWon.handOutcome = 1;
  gameWon.gameOutcome = 1;
  gameWon.handScore = 200;
  gameWon.gameScore = 500;
  gameWon.text = "恭喜获胜";
  Result gameLost;
  gameLost.handOutcome = 2;
  gameLost.gameOutcome = 2;
  gameLost.handSign = 0;
  gameLost.handScore = 0;
  gameLost.gameSign = 0;
  gameLost.gameScore = 300;
  // Same game loss, but the hand itself loses 40 and its case starts with 100 gold: 100 - 300 does
  // not go below 0, so goldAfter is 0.
  Result lostAll = gameLost;
  lostAll.handScore = 40;
  // Gold moves by the game score only, never the hand score: 1000 + 500 = 1500 for the game won
  // and 1000 - 300 = 700 for the game lost, while hands inside a game leave 1000.
  return {
      {"hand won", won, 1000, {"  本盘赢"}, {"胜：1盘", "平：0盘", "输：0盘", "总分： 0金币"},
       {"     赢"}, 1000, 1, 0, 0},
      {"hand drawn", drawn, 1000, {"  本盘平"}, {"胜：0盘", "平：1盘", "输：0盘", "总分： 0金币"},
       {"     平"}, 1000, 0, 0, 0},
      {"hand lost", lost, 1000, {"  本盘输"}, {"胜：0盘", "平：0盘", "输：1盘", "总分： 0金币"},
       {"     输"}, 1000, 0, 0, 0},
      {"game won",
       gameWon,
       1000,
       {"  本盘赢", "总分：200金币", "-----------", "", "恭喜获胜", "", "总分：500金币", "  本局赢"},
       {"胜：1盘", "平：0盘", "输：0盘", "本局最终分：500金币"},
       {"     赢", "500     "},
       1500,
       1,
       0,
       500},
      {"game lost, zero hand score",
       gameLost,
       1000,
       {"  本盘输", "总分： 0金币", "-----------", "", "", "", "总分：- 300金币", "  本局输"},
       {"胜：0盘", "平：0盘", "输：1盘", "总分：- 300金币"},
       {"     输", "300     -"},
       700,
       0,
       1,
       -300},
      {"game lost below zero gold",
       lostAll,
       100,
       {"  本盘输", "总分：- 40金币", "-----------", "", "", "", "总分：- 300金币", "  本局输"},
       {"胜：0盘", "平：0盘", "输：1盘", "总分：- 300金币"},
       {"     输", "300     -"},
       0,
       0,
       1,
       -300},
  };
}

// OutcomeTest runs LinesGoldAndTotals once for each case OutcomeCases returns.
class OutcomeTest : public SettlementFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(OutcomeTest, LinesGoldAndTotals) {
  const Case& c = GetParam();
  {
    t().table.players[0].gold = c.goldBefore;
    Hand(c.frame);
    // The first two lines are the stake and place lines, which the first test already checks.
    Lines main(State(0).begin() + 2, State(0).end());
    EXPECT_EQ(main, c.main);
    EXPECT_EQ(State(6), c.second);
    EXPECT_EQ(Grade(0), c.grade);
    EXPECT_EQ(t().table.players[0].gold, c.goldAfter);
    EXPECT_EQ(t().table.players[0].wins, c.won);
    EXPECT_EQ(t().table.players[0].losses, c.lost);
    EXPECT_EQ(t().settlement.heroTotal[0], c.heroTotal);
    // Both captions are made with PlainNumber, so -300 and 700 show as it formats them; the cash
    // caption adds the word for currency 1.
    EXPECT_EQ(t().forms["Hero"].w("sunScore", 0).caption, PlainNumber(c.heroTotal));
    EXPECT_EQ(t().window.w("Cash", 0).caption, PlainNumber(c.goldAfter) + "金币");
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, OutcomeTest, ::testing::ValuesIn(OutcomeCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Test parameter names may hold only letters, digits and underscores,
                           // so every other byte becomes '_': "game lost, zero hand score" turns
                           // into "game_lost__zero_hand_score". The cast keeps isalnum defined for
                           // bytes above 127.
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });


// The board shows a game's tallies through its last hand (1 won, 1 drawn, 1 lost); only then are
// the seat's counters set back to 0 and clearTalliesPending raised.
TEST_F(SettlementTest, TalliesRunThroughAGameAndStopAtItsEnd) {
  Result hand;
  hand.handOutcome = 1;
  Hand(hand);
  hand.handOutcome = 0;
  Hand(hand);
  EXPECT_EQ(t().table.seats[0].handsWon, 1);
  EXPECT_EQ(t().table.seats[0].handsDrawn, 1);
  // The extra parentheses keep the braced list's commas from splitting the macro's arguments.
  EXPECT_EQ((Lines(State(6).begin(), State(6).begin() + 3)), (Lines{"胜：1盘", "平：1盘", "输：0盘"}));
  EXPECT_FALSE(t().settlement.clearTalliesPending);
  hand.handOutcome = 2;
  hand.gameOutcome = 2;
  hand.gameSign = 0;
  hand.gameScore = 50;
  Hand(hand);
  EXPECT_EQ((Lines(State(6).begin(), State(6).begin() + 3)), (Lines{"胜：1盘", "平：1盘", "输：1盘"}));
  EXPECT_TRUE(t().settlement.clearTalliesPending);
  // The seat's counters already read 0 while State(6) above still shows the game's totals.
  EXPECT_EQ(
      t().table.seats[0].handsWon + t().table.seats[0].handsLost + t().table.seats[0].handsDrawn,
      0);
  // Three outcomes and the game score; the hand numbers and an empty line
  // after the game's last hand.
  EXPECT_EQ(Grade(0), (Lines{"     赢", "     平", "     输", "50     -"}));
  EXPECT_EQ(Num(), (Lines{"     1", "     2", "     3", ""}));
  // The game that just ended also leaves the table marked so that leaving is free.
  EXPECT_TRUE(t().table.leaveIsFree);
}

TEST_F(SettlementTest, TheHandEndChimeFallsOnlyWhenTheUserLostTheHand) {
  // The others' outcomes are the opposite of the user's, so the chime
  // must follow position 0.
  for (auto [outcome, others, chime] : {std::tuple{1, 2, "pk/sys150.wav"}, {0, 2, "pk/sys150.wav"},
                                        {2, 1, "pk/sys121.wav"}}) {
    SCOPED_TRACE(outcome);
    // Clearing the record lets each pass see only its own chime.
    fp.sound.played.clear();
    Result own, rest;
    own.handOutcome = static_cast<uint8_t>(outcome);
    rest.handOutcome = static_cast<uint8_t>(others);
    Hand(own, rest);
    EXPECT_EQ(fp.sound.played, std::vector<std::string>{chime});
  }
}

// Outcome bytes 7 and 9 and level 0 change no tally, grade line or caption, and no game end is
// seen, so tallies are not cleared.
TEST_F(SettlementTest, OutcomeBytesOutsideTheirValuesAddNothing) {
  Result odd;
  odd.handOutcome = 7;
  odd.gameOutcome = 9;
  odd.level = 0;
  // A known caption shows whether level 0 writes to it.
  t().window.w("Level", 0).caption = "旧级别";
  Hand(odd);
  EXPECT_EQ(State(0), (Lines{"房间底金：100金币", "玩家获第 1 名"}));
  EXPECT_EQ(State(6), (Lines{"胜：0盘", "平：0盘", "输：0盘"}));
  EXPECT_TRUE(Grade(0).empty());
  EXPECT_EQ(t().window.w("Level", 0).caption, "旧级别");
  EXPECT_FALSE(t().settlement.clearTalliesPending);
}

TEST_F(SettlementTest, LevelNamesCurrencyWealthAndCap) {
  // The multiplier 3 shows as a "×3" line, subtotal 30 and the cap add their own lines, and an
  // initial-gold line appears after the stake line.
  t().table.wealthMultiplier = 3;
  t().window.w("lbwealth").caption = "3";
  Result r;
  r.level = 40;
  r.currency = 2;
  r.gameOutcome = 1;
  r.gameScore = 10;
  r.subtotal = 30;
  r.capped = true;
  Hand(r);
  EXPECT_EQ(t().window.w("Level", 0).caption, "第四十级");
  // 1000 + gameScore 10 = 1010, followed by the word for currency 2 instead of currency 1's.
  EXPECT_EQ(t().window.w("Cash", 0).caption, "1010金条");
  EXPECT_EQ((Lines(State(0).begin(), State(0).begin() + 7)),
            (Lines{"房间底金：100金币", "初始金币：1000", "玩家获第 1 名", "  本盘赢", "小计:30金币",
                   "财富加倍 ×3", "金币封顶"}));
}

TEST_F(SettlementTest, PrizeLinesSetTheColourAndAddTheirGold) {
  // The text has three '|'-separated parts; the first part's trailing eight digits are left out of
  // the line and read as a colour value, and 255 (red in the low byte, as the last test shows)
  // gives {255, 0, 0}.
  t().settlement.prizeTexts[0] = "宝箱奖励00000255|短|金币二十";
  t().settlement.prizeGold[0] = 20;
  Result r;
  r.gameOutcome = 1;
  r.gameScore = 500;
  Hand(r);
  const Lines& main = State(0);
  const Lines prize{"", "宝箱奖励", "短", "金币二十", ""};
  ASSERT_GE(main.size(), prize.size() + 1);
  // The prize block, framed by empty lines, sits just before State(0)'s last line.
  EXPECT_EQ(Lines(main.end() - 1 - prize.size(), main.end() - 1), prize);
  EXPECT_EQ(t().forms["Score"].w("State", 0).color, (Color{255, 0, 0}));
  // Prize gold joins the game score and the player's gold: 500 + 20 = 520 and 1000 + 520 = 1520.
  // Both prize fields are then emptied, so the prize counts once.
  EXPECT_EQ(State(6).back(), "本局最终分：520金币");
  EXPECT_EQ(t().table.players[0].gold, 1520);
  EXPECT_EQ(t().settlement.prizeGold[0], 0);
  EXPECT_TRUE(t().settlement.prizeTexts[0].empty());
}

// cardCount follows the frame's held count, 3, which HandResult takes from the vector's size,
// while only the two words before the end marker get a visible image.
TEST_F(SettlementTest, RevealsTheCardsOtherPlayersStillHold) {
  Result others;
  others.cards = {0x00010003, 0x0001000E, static_cast<CardWord>(0x80000000u)};  // the third word ends the list
  Result own;
  own.cards = {0x00010003};
  Hand(own, others);
  for (int p = 1; p < kSeats; ++p) {
    const std::string set = "cardImage" + std::to_string(p);
    EXPECT_TRUE(t().window.w(set, 0).visible) << p;
    EXPECT_TRUE(t().window.w(set, 1).visible) << p;
    EXPECT_FALSE(t().window.w(set, 2).visible) << p;
    EXPECT_EQ(t().table.seats[p].cardCount, 3);
  }
  // Position 3 sits at the top: left = 90 * (0.11 * 3 + 0.39) + 475, then
  // 0.22 of a card's width per card.
  const double W = t().window.w("cardImage1", 0).width;
  EXPECT_NEAR(t().window.w("cardImage3", 1).left, 90 * (0.11 * 3 + 0.39) + 475 + 0.22 * W, 1e-9);
  EXPECT_EQ(t().window.w("cardImage3", 1).top, 130);
  EXPECT_FALSE(t().window.w("cardImage0", 0).visible);  // the user's own hand is not revealed
  for (const SeatRecord& seat : t().table.seats) EXPECT_EQ(seat.handSlots[0].pictureIndex, -1);
}

TEST_F(SettlementTest, ReadyCountdownSendsReadyUnlessWatching) {
  Hand(Result{});
  EXPECT_EQ(t().table.countdown, 12);
  EXPECT_TRUE(t().window.w("Number").visible);
  fp.socket.ClearSent();
  // Advancing 14000 takes the countdown of 12 past its end.
  Advance(14000);
  int ready = 0;
  // Each bool adds 0 or 1, counting frames of type 16 with sub-code 1; ClearSent above keeps
  // earlier frames out of the count.
  for (const Frame& f : Sent()) ready += f[kTypeByte] == 16 && f[kSubCodeByte] == 1;
  EXPECT_EQ(ready, 1);
}

TEST_F(SettlementTest, WatchingShowsTheBoardWithoutACountdown) {
  // In watching mode the board and the ticker line still appear, but the ready countdown job stays
  // off and its number hidden.
  t().link.args.watchingMode = true;
  Hand(Result{});
  EXPECT_TRUE(t().forms["Score"].visible);
  EXPECT_EQ(TickerLineOf(t(), 1), "游戏将在15秒内开始");
  EXPECT_FALSE(t().link.jobs[kJobReadyCountdown].enabled);
  EXPECT_FALSE(t().window.w("Number").visible);
}

// HandOfHeroLine gives the hand whose board a Hero line opens: hand 3's game-score line also gives
// 3, and a line past the end gives 0.
TEST_F(SettlementTest, HeroLinesOpenTheHandTheyWereAddedFor) {
  Result r;
  Hand(r);
  Hand(r);
  r.gameOutcome = 1;
  r.gameScore = 90;
  Hand(r);
  r.gameOutcome = 0;
  r.handOutcome = 2;
  Hand(r);
  // Grade(0): hands 1, 2, 3, the game score of hand 3, hand 4.
  const int expected[] = {1, 2, 3, 3, 4};
  for (int line = 0; line < 5; ++line) EXPECT_EQ(HandOfHeroLine(t(), 0, line), expected[line]) << line;
  EXPECT_EQ(HandOfHeroLine(t(), 0, 5), 0);
  EXPECT_EQ(HandOfHeroLine(t(), kSeats, 3), 3);  // the empty line after the game
  EXPECT_EQ(HandOfHeroLine(t(), kSeats, 4), 4);

  // A double click on the game-score line shows hand 3's board again.
  t().forms["Score"].Hide();
  OpenHeroLine(t(), 0, 3);
  EXPECT_TRUE(t().forms["Score"].visible);
  // The record file keeps no leading blanks.
  EXPECT_EQ(State(0).back(), "本局赢");
  OpenHeroLine(t(), 0, 4);
  EXPECT_EQ(State(0).back(), "本盘输");
}

// ColourValue packs red in the low byte, green in the next and blue in the third: {0, 0, 255}
// gives 0xFF0000, and 0x00FF00 reads back as green.
TEST(PrizeColour, ColoursAreWrittenRedInTheLowByte) {
  EXPECT_EQ(ColourValue(Color{255, 0, 0}), 255u);
  EXPECT_EQ(ColourValue(Color{0, 0, 255}), 0xFF0000u);
  EXPECT_EQ(ColourFromValue(0x00FF00u), (Color{0, 255, 0}));
}

}  // namespace
}  // namespace vorlan::testing
