/*
 * Checks how the table window is sized and placed for each screen, and how the main buttons under
 * the table react. ChooseLayout takes the scale and the window size from the platform's screen,
 * and LayoutTable then places the widgets at their design positions times that scale, so the two
 * must run in that order. MainButtonsTest starts from a connected, logged-in table with its sent
 * frames cleared, drives mouse events through the input handler, and then reads widget pictures,
 * form visibility and the frames sent.
 */
#include <gtest/gtest.h>

#include "support/table_fixture.h"
#include "ui/layout.h"
#include "ui/main_buttons.h"

namespace vorlan::testing {
namespace {

// Expected place of one widget; a width or height of 0 skips that check.
struct Placed {
  const char* name;
  int index;
  double left, top, width, height;
};

void ExpectPlaced(Table& t, const Placed& p) {
  const Widget& w = t.window.w(p.name, p.index);
  EXPECT_NEAR(w.left, p.left, 1e-6) << p.name << "(" << p.index << ")";
  EXPECT_NEAR(w.top, p.top, 1e-6) << p.name << "(" << p.index << ")";
  if (p.width > 0) EXPECT_NEAR(w.width, p.width, 1e-6) << p.name << "(" << p.index << ")";
  if (p.height > 0) EXPECT_NEAR(w.height, p.height, 1e-6) << p.name << "(" << p.index << ")";
}

// Worked cases: 1280 x 1024 keeps scale 1 and a 1040 x 796 window; 800 x 600 scales by 0.78125,
// which maps 1024 to 800; a 1920-wide but 700-high screen also scales, yet keeps the width at
// 1040.
TEST(Layout, WindowGeometryFollowsTheScreen) {
  struct Case {
    ScreenSize screen;
    double scale;
    int widthPx, heightPx;
  } cases[] = {
      {{1280, 1024}, 1.0, 1040, 796},
      {{1024, 768}, 1.0, 1024, 768},
      {{800, 600}, 0.78125, 800, 600},
      {{1024, 700}, 0.78125, 1024, 700},
      {{1920, 700}, 0.78125, 1040, 700},
  };
  for (const Case& c : cases) {
    fake::FakePlatform fp;
    fp.platform.screen = c.screen;
    Table t(fp.platform);
    ChooseLayout(t);
    EXPECT_EQ(t.ui.scaleX, c.scale) << c.screen.width << "x" << c.screen.height;
    EXPECT_EQ(t.ui.scaleY, c.scale);
    // Window sizes are kept in twips, which is pixels times kTwipsPerPixel.
    EXPECT_EQ(t.window.width, c.widthPx * kTwipsPerPixel);
    EXPECT_EQ(t.window.height, c.heightPx * kTwipsPerPixel);
  }
}

TEST(Layout, WidgetsSitAtTheirDesignPlacesTimesTheScale) {
  const Placed full[] = {
      {"Tou", 0, 10, 668, 85, 90},      {"Tou", 1, 8, 313, 70, 62},
      {"Tou", 5, 946, 313, 70, 62},     {"Tou", 3, 350, 15, 70, 62},
      {"Operation", 0, 400, 470, 60, 40}, {"Operation", 1, 478, 470, 60, 40},
      {"Operation", 2, 556, 470, 60, 40}, {"AnNiu", 0, 573, 730, 50, 30},
      {"AnNiu", 1, 648, 699, 60, 30},   {"AnNiu", 4, 858, 699, 60, 30},
      {"AnNiu", 5, 648, 731, 60, 30},   {"AnNiu", 8, 858, 731, 60, 30},
      {"Chat", 0, 312, 732, 250, 33},   {"name2", 0, 874, 386, 150, 60},
      {"shanImage", 3, 475, 90, 200, 200}, {"imgLocation", 0, 632, 654, 394, 39},
  };
  const double s = 0.78125;
  // Scaled design values: 10 * 0.78125 = 7.8125 and 668 * 0.78125 = 521.875 for the first hand;
  // name2 keeps its 150 x 60 size and its right edge on the 800-pixel border.
  const Placed reduced[] = {
      {"Tou", 0, 7.8125, 521.875, 85 * s, 90 * s},
      {"Operation", 1, (400 + 78) * s, 470 * s, 60 * s, 40 * s},
      {"AnNiu", 5, 648 * s, 731 * s, 60 * s, 30 * s},
      {"name2", 0, 800 - 150, 386 * s, 150, 60},  // the side texts keep their size
  };
  for (auto [screen, cases] : {std::pair{ScreenSize{1280, 1024}, std::vector<Placed>(std::begin(full), std::end(full))},
                               std::pair{ScreenSize{800, 600}, std::vector<Placed>(std::begin(reduced), std::end(reduced))}}) {
    fake::FakePlatform fp;
    fp.platform.screen = screen;
    Table t(fp.platform);
    // ChooseLayout sets the scale that LayoutTable reads, so it has to run first.
    ChooseLayout(t);
    LayoutTable(t);
    for (const Placed& p : cases) ExpectPlaced(t, p);
  }
}

class MainButtonsTest : public TableFixture {
 protected:
  // Connects and logs in, then drops the frames sent so far, so that Sent() holds only what each
  // test causes.
  void SetUp() override {
    TableFixture::SetUp();
    StartConnected();
    LoginAccepted();
    fp.socket.ClearSent();
  }
  void Move(const char* widget, int index = 0) {
    t().input.Mouse(t(), "Table", widget, index, MouseEvent{MouseEvent::Kind::Move});
  }
  void Click(int button) {
    t().input.Mouse(t(), "Table", "AnNiu", button,
                    MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  }
};

TEST_F(MainButtonsTest, HoverPicturesComeAndGo) {
  for (int i = 0; i < kMainButtons; ++i) {
    EXPECT_EQ(t().window.w("AnNiu", i).picture, MainButtonPicture(t(), i, false)) << i;
  }
  EXPECT_EQ(t().window.w("AnNiu", 8).picture, 168);
  // Moving onto button 8 swaps 168 for its hover picture 169; moving to a widget outside the
  // buttons puts the normal pictures back.
  Move("AnNiu", 8);
  EXPECT_EQ(t().window.w("AnNiu", 8).picture, 169);
  Move("AnNiu", 2);
  EXPECT_EQ(t().window.w("AnNiu", 2).picture, 155) << "start pair while nothing was played";
  Move("imgDilan");
  EXPECT_EQ(t().window.w("AnNiu", 8).picture, 168);
  EXPECT_EQ(t().window.w("AnNiu", 2).picture, 154);
}

TEST_F(MainButtonsTest, StartSendsOneReadyFramePerWait) {
  t().table.seats[0].seatBit = 4;
  // A second press during the same wait sends nothing more.
  Click(2);
  Click(2);
  Tick(3);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0][3], 16);
  // Byte 6 carries the seat bit set above.
  EXPECT_EQ(Sent()[0][6], 4);
  EXPECT_EQ(Sent()[0][15], 1);
  EXPECT_TRUE(t().window.w("OK", 0).visible);
  EXPECT_EQ(t().window.w("AnNiu", 2).picture, 156) << "the continue picture";
  // Only after ResetStartButton does a press send again.
  ResetStartButton(t());
  Click(2);
  Tick(2);
  EXPECT_EQ(Sent().size(), 2u) << "a new wait takes a new press";
}

TEST_F(MainButtonsTest, StartStopsTheReadyCountdown) {
  // Pressing start must disable the armed countdown job, so 15 seconds later the only notice frame
  // is the button's own.
  ArmJob(t().link, kJobReadyCountdown);
  t().table.countdown = 12;
  Click(2);
  EXPECT_FALSE(t().link.jobs[kJobReadyCountdown].enabled);
  Advance(15000);
  int ready = 0;
  for (const Frame& f : Sent()) ready += IsType(f, MsgType::TableNotice);
  EXPECT_EQ(ready, 1) << "only the button's ready frame";
}

TEST_F(MainButtonsTest, MinimiseHidesTheTableAndPlaysForTheUser) {
  // Button 4 minimises the table and turns on both auto-play flags.
  Click(4);
  EXPECT_TRUE(t().window.minimised);
  EXPECT_TRUE(t().table.autoPlay);
  EXPECT_TRUE(t().table.timeoutAutoPlay);
  EXPECT_EQ(SysCommands().back(), kScMinimize);
}

TEST_F(MainButtonsTest, WindowButtonsToggleTheirWindows) {
  Click(5);
  EXPECT_TRUE(t().forms["Score"].visible);
  Click(5);
  EXPECT_FALSE(t().forms["Score"].visible);
  Click(6);
  EXPECT_TRUE(t().forms["Hero"].visible);
  t().table.gameStarted = true;
  // While a game is under way, button 8 opens the exit dialog and hides the Hero window.
  Click(8);
  EXPECT_TRUE(t().forms["frmExit"].visible);
  EXPECT_FALSE(t().forms["Hero"].visible) << "the exit dialog comes alone";
  EXPECT_EQ(t().forms["frmExit"].w("Label2").caption, "本局未结束，退出会扣分！");
  Click(8);
  EXPECT_FALSE(t().forms["frmExit"].visible);
}

TEST_F(MainButtonsTest, RightClickOnTheTablePlaysOnlyInTheUsersTurn) {
  auto rightClick = [&] {
    t().input.Mouse(t(), "Table", "Pic1", 0,
                    MouseEvent{MouseEvent::Kind::Press, MouseButton::Right});
  };
  t().forms["Score"].Show();
  rightClick();
  EXPECT_FALSE(t().forms["Score"].visible) << "any click on the table closes the board";
  EXPECT_FALSE(t().forms["ChuPai"].visible);
  // In the user's turn the raised card goes out.
  t().table.seats[0].cardCount = 1;
  t().table.seats[0].handSlots[0] = HandSlot{MakeCard(5, 1), 0};
  Widget& card = t().window.w("cardImage0", 0);
  card.visible = true;
  card.height = 120;
  card.top = t().play.handCardTop - 24;
  t().play.canAct = t().play.turnOpen = true;
  rightClick();
  Tick(2);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0][3], 7);
  EXPECT_EQ(Sent()[0][15], 2);
  t().forms["ChuPai"].Hide();
  t().forms["Score"].Show();
  // With countdownsEnabled off, the click does nothing, and the board is not even closed.
  t().table.countdownsEnabled = false;
  t().play.canAct = t().play.turnOpen = true;
  rightClick();
  EXPECT_TRUE(t().forms["Score"].visible) << "with the connection down nothing at all happens";
}

TEST_F(MainButtonsTest, InformationPageOpensInTheBrowser) {
  Click(7);
  ASSERT_EQ(fp.browser.opened.size(), 1u);
  // The information page address ends in this path on the configured site.
  EXPECT_NE(fp.browser.opened[0].find("/gameinfo/vrl/index.php"), std::string::npos);
}

}  // namespace
}  // namespace vorlan::testing
