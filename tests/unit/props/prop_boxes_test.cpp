// The treasure-box opening: who chooses, who waits, the countdowns, the
// clicks, and the prize panel's count-up.
#include <gtest/gtest.h>

#include "prop_fixture.h"
#include "props/prop_boxes.h"
#include "props/treasure_boxes.h"
#include "unit/settlement/settlement_fixture.h"

namespace vorlan::testing {
namespace {

class TreasureBoxTest : public PropFixture {
 protected:
  void SetUp() override { PropFixture::SetUp(); }
  // Ready, with the prizes the plug-in will report; then the hand ends.
  void EndGame() {
    Ready();
    t().table.seats[0].seatBit = 1;
    for (int p = 0; p < kSeats; ++p) t().table.seats[p].seatBit = static_cast<uint8_t>(1u << p);
    Receive(MakeFrame(MsgType::PropScore));
    for (int s = 0; s < kSeats; ++s) {
      Result r;
      r.seat = s;
      Receive(HandResult(r));
    }
    // Until the round has started (the frames take a tick each).
    for (int i = 0; i < 20 && !t().props.treasureCountdownOn; ++i) Tick();
  }
  void Prize(int p, double gold, std::string name, std::string items = "") {
    plugin.scoreGold[p] = gold;
    plugin.scoreNames[p] = std::move(name);
    plugin.scoreNames[p + kSeats] = std::move(items);
  }
  void Click(int box) {
    t().input.Mouse(t(), "Table", "ImgProp", box,
                    MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  }
  bool Shown(int box) {
    const Widget* w = t().window.find("ImgProp", box);
    return w && w->visible;
  }
  bool BoardShown() { return t().forms["Score"].visible; }
  const std::string& Panel() { return t().window.w("LbProp").caption; }
};

// The user is entitled to a prize, so only the first group of five boxes shows and each is
// clickable, under a red, centred countdown. If the user never clicks, a box is opened for them
// when the countdown reaches zero.
TEST_F(TreasureBoxTest, AChoosingUserSeesOnlyTheirBoxesAndOneOpensAtZero) {
  Prize(0, 500, "玩家0");
  Prize(2, 300, "玩家2");
  EndGame();
  ASSERT_TRUE(t().props.treasureCountdownOn);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Shown(i));
    EXPECT_TRUE(t().window.w("ImgProp", i).enabled);
  }
  EXPECT_FALSE(Shown(5));
  EXPECT_EQ(Panel(), "5\n请选择一个宝箱打开");
  EXPECT_EQ(t().window.w("LbProp").color, (Color{255, 0, 0}));
  EXPECT_EQ(t().window.w("LbProp").align, TextAlign::Centre);
  EXPECT_FALSE(BoardShown());
  // The countdown falls from 5 to 1 within 4400 ms with no box opened. The next 600 ms bring it to
  // zero, and the first ShowGif marks the automatic opening.
  Advance(4400);
  EXPECT_EQ(Panel(), "1\n请选择一个宝箱打开");
  EXPECT_EQ(plugin.Count("ShowGif"), 0);
  Advance(600);
  ASSERT_EQ(plugin.Count("ShowGif"), 1);
  // The box picked for the user lies among the first four of their group.
  EXPECT_GE(t().props.chosenBox[0], 0);
  EXPECT_LE(t().props.chosenBox[0], 3);
  // The count-up ends in the exact amounts, then the board.
  Advance(2000);
  EXPECT_EQ(Panel(), "玩家0500金币\n玩家2300金币");
  EXPECT_EQ(t().window.w("LbProp").align, TextAlign::Centre) << "the prize panel centres its lines";
  EXPECT_TRUE(BoardShown());
  EXPECT_EQ(plugin.Count("ShowGif"), 2);
  // The prize sits at the user's seat.
  const Widget& prize = t().window.w("ImgProp", t().props.chosenBox[0]);
  EXPECT_TRUE(prize.visible);
  EXPECT_EQ(prize.left, 500);
  EXPECT_EQ(prize.top, 600);
}

// The user has no prize but seats 2 and 4 do, so two groups of five show and none can be clicked.
// Seat 4 is entitled through an item alone, with zero gold.
TEST_F(TreasureBoxTest, AWaitingUserWatchesTheOthersBoxesOpenAtTwo) {
  Prize(2, 300, "玩家2");
  Prize(4, 0, "玩家4", "护身符");
  EndGame();
  ASSERT_TRUE(t().props.treasureCountdownOn);
  // A group of five per entitled player, none clickable.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(Shown(i));
    EXPECT_FALSE(t().window.w("ImgProp", i).enabled);
  }
  EXPECT_FALSE(Shown(10));
  EXPECT_EQ(Panel(), "5\n请等待其他玩家打开宝箱");
  // Clicks are ignored while waiting, so boxChosen stays false.
  Click(1);
  EXPECT_FALSE(t().props.boxChosen);
  // Other players' boxes open when their countdown reaches two: nothing has opened by 2500 ms, and
  // one has by 3100 ms.
  Advance(2500);
  EXPECT_EQ(plugin.Count("ShowGif"), 0);
  Advance(600);
  EXPECT_EQ(plugin.Count("ShowGif"), 1);
  // Seat 0 has no prize, so its choice stays at -1.
  EXPECT_EQ(t().props.chosenBox[0], -1);
  EXPECT_GE(t().props.chosenBox[2], 0);
  EXPECT_LE(t().props.chosenBox[2], 3);
  // Seat 4's box is picked from the second group, boxes 5 to 8, so each entitled seat gets its own
  // group of five in seat order.
  EXPECT_GE(t().props.chosenBox[4], 5);
  EXPECT_LE(t().props.chosenBox[4], 8);
}

// The first click picks box 2 and plays the opening once; the click on box 3 changes neither the
// choice nor the call count.
TEST_F(TreasureBoxTest, ASecondClickDoesNothing) {
  Prize(0, 500, "玩家0");
  EndGame();
  Click(2);
  Click(3);
  EXPECT_EQ(plugin.Count("ShowGif"), 1);
  EXPECT_EQ(t().props.chosenBox[0], 2);
  // The chosen box flew to the centre and went; its group went too.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Shown(i));
}

// With no gold, the panel shows only the item names, split at '|'. Each item is also written to
// the chat history, with a trailing space.
TEST_F(TreasureBoxTest, ItemsWithoutGoldGiveItemLinesOnly) {
  Prize(0, 0, "玩家0", "小喇叭|护身符");
  EndGame();
  Click(0);
  Advance(2000);
  EXPECT_EQ(Panel(), "小喇叭\n护身符");
  const auto& history = t().forms["Talk"].w("Text1").items;
  EXPECT_EQ(history, (std::vector<std::string>{"小喇叭 ", "护身符 "}));
  EXPECT_TRUE(BoardShown());
}

// With one animation step, the panel is prepared empty at the click and holds the final text after
// the first 60 ms tick, together with the board.
TEST_F(TreasureBoxTest, ACountUpOfOneStepShowsTheFinalTextOnTheFirstTick) {
  plugin.animationSteps = 1;
  Prize(0, 500, "玩家0");
  EndGame();
  Click(1);
  EXPECT_EQ(Panel(), "");  // prepared, empty
  Advance(60);
  EXPECT_EQ(Panel(), "玩家0500金币");
  EXPECT_TRUE(BoardShown());
}

// No seat has a prize, so the countdown never starts and the board follows at once.
TEST_F(TreasureBoxTest, NobodyEntitledMeansTheBoardAtOnce) {
  EndGame();
  EXPECT_FALSE(t().props.treasureCountdownOn);
  EXPECT_TRUE(BoardShown());
}

// ResetPropDisplay hides the prize box and the label, and tells the plug-in initshownext with 1.
TEST_F(TreasureBoxTest, AtTheNextDealTheBoxesGo) {
  Prize(0, 500, "玩家0");
  EndGame();
  Click(0);
  Advance(2000);
  ASSERT_TRUE(Shown(0));
  ResetPropDisplay(t());
  EXPECT_FALSE(Shown(0));
  EXPECT_FALSE(t().window.w("LbProp").visible);
  EXPECT_EQ(plugin.Last("initshownext")->numbers, std::vector<int64_t>{1});
}

}  // namespace
}  // namespace vorlan::testing
