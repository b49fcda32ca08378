/*
 * Checks the chrome drawn around the table and the surfaces that hide along with it. SkinSlices
 * cuts a fixed skin into eight pieces and stretches them to the window. ChromeTest drives mouse
 * events on the title strip to check pictures, clicks and drags. The Restore cases check which
 * auto-play ends when the table comes back, WebPaneTest fires browser callbacks to check when
 * embedded pages show, and InfoPageAddress builds the information page only from an http or https
 * origin.
 */
#include <gtest/gtest.h>

#include "chat/speech_bubble.h"

#include "support/table_fixture.h"
#include "ui/main_buttons.h"
#include "ui/web_panes.h"
#include "ui/window_chrome.h"

namespace vorlan::testing {
namespace {

TEST(Skin, SlicesStretchTheEdgesAlongTheWindow) {
  struct Case {
    int widthPx, heightPx;
    // Destination rectangles in window pixels, in order: three top pieces, the left and right
    // edges, then three bottom pieces.
    PixelRect to[8];
  } cases[] = {
      {1040, 796,
       {{0, 0, 8, 20}, {8, 0, 1024, 20}, {1032, 0, 8, 20}, {0, 20, 8, 768},
        {1032, 20, 8, 768}, {0, 788, 8, 8}, {8, 788, 1024, 8}, {1032, 788, 8, 8}}},
      {1200, 900,
       {{0, 0, 8, 20}, {8, 0, 1184, 20}, {1192, 0, 8, 20}, {0, 20, 8, 872},
        {1192, 20, 8, 872}, {0, 892, 8, 8}, {8, 892, 1184, 8}, {1192, 892, 8, 8}}},
  };
  // The source rectangles do not depend on the window: corners, one column
  // of each edge, all inside the 46 x 220 skin.
  const PixelRect from[8] = {{0, 0, 8, 20},  {8, 0, 8, 20},   {38, 0, 8, 20},  {0, 20, 8, 192},
                             {38, 20, 8, 192}, {0, 212, 8, 8}, {8, 212, 8, 8}, {38, 212, 8, 8}};
  for (const Case& c : cases) {
    const auto slices = SkinSlices(c.widthPx * kTwipsPerPixel, c.heightPx * kTwipsPerPixel);
    for (int i = 0; i < 8; ++i) {
      // For 1040 x 796 the top edge stretches to 1040 - 8 - 8 = 1024 pixels and the side edges to
      // 796 - 20 - 8 = 768.
      EXPECT_EQ(slices[i].to, c.to[i]) << c.widthPx << "x" << c.heightPx << " slice " << i;
      EXPECT_EQ(slices[i].from, from[i]) << "slice " << i;
      EXPECT_LE(slices[i].from.left + slices[i].from.width, 46);
      EXPECT_LE(slices[i].from.top + slices[i].from.height, 220);
    }
  }
}

class ChromeTest : public TableFixture {
 protected:
  void Mouse(const char* widget, MouseEvent::Kind kind, MouseButton button = MouseButton::Left,
             int index = 0) {
    t().input.Mouse(t(), "Table", widget, index, MouseEvent{kind, button});
  }
  int Shown(const char* button) { return t().window.w(button).picture; }
};

TEST_F(ChromeTest, TitleStripSitsInTheBorderOnlyWhenThereIsOne) {
  ASSERT_TRUE(Start());
  const Form& f = t().window;
  // 1040 x 796 window, table picture at (8, 20): widgets are placed in its pixels.
  EXPECT_NEAR(f.find("ImgClose")->left, (15600 - 300 - 70) / 15.0 - 8, 1e-9);
  EXPECT_NEAR(f.find("ImgMin")->left, (15600 - 300 - 70 - 300 - 30) / 15.0 - 8, 1e-9);
  // 25 twips below the window top is 1.67 pixels, and taking away 20 gives a negative top above
  // the table picture.
  EXPECT_NEAR(f.find("ImgClose")->top, 25 / 15.0 - 20, 1e-9);
  EXPECT_LT(f.find("ImgClose")->bottom(), 0) << "above the table picture";
  // The drag strip ends exactly where the minimise button begins.
  EXPECT_NEAR(f.find("LbMove")->left + f.find("LbMove")->width, f.find("ImgMin")->left, 1e-9);
  EXPECT_EQ(f.find("lcaption")->caption, "Vorlan");
  EXPECT_EQ(f.find("lcaption")->color, (Color{255, 255, 255}));
  EXPECT_EQ(f.find("SkinPart", 1)->picture, kSkinPicture);
  for (const char* name : {"SkinPart", "ImgIcon", "ImgMin", "ImgClose", "LbMove", "lcaption"}) {
    EXPECT_TRUE(f.find(name)->visible) << name;
  }
  EXPECT_FALSE(f.find("Skin")->visible) << "the skin itself is only the source";

  fake::FakePlatform small;
  small.windows.open.insert(kLobby);
  // An 800 x 600 screen gives a window that fills it, and then none of the chrome shows.
  small.platform.screen = {800, 600};
  Table reduced(small.platform);
  ASSERT_TRUE(TableStartup(reduced, kArgs));
  for (const char* name : {"SkinPart", "ImgIcon", "ImgMin", "ImgClose", "LbMove", "lcaption"}) {
    EXPECT_FALSE(reduced.window.find(name)->visible) << name << ": the table fills the screen";
  }
}

TEST_F(ChromeTest, TitleButtonsShowHoverPressedAndNormalPictures) {
  ASSERT_TRUE(Start());
  using K = MouseEvent::Kind;
  struct Step {
    const char* widget;
    K kind;
    int minimise, close;  // pictures shown afterwards
  } steps[] = {
      {"ImgClose", K::Move, 442, 446},   // hover
      {"ImgClose", K::Move, 442, 446},   // stays
      {"ImgClose", K::Press, 442, 447},  // pressed
      {"ImgClose", K::Move, 442, 447},   // the flag is clear: still pressed
      {"ImgClose", K::Release, 442, 446},
      {"SkinPart", K::Move, 442, 445},   // left over the border: normal
      {"ImgMin", K::Move, 443, 445},
      {"LbMove", K::Move, 442, 445},
      {"ImgMin", K::Move, 443, 445},
      {"Pic1", K::Move, 442, 445},
      {"ImgMin", K::Move, 443, 445},
      {"ImgMin", K::Press, 444, 445},
      {"ImgMin", K::Move, 444, 445},
  };
  // Before any mouse event, minimise shows 442 and close shows 445, the normal pictures.
  EXPECT_EQ(Shown("ImgMin"), 442);
  EXPECT_EQ(Shown("ImgClose"), 445);
  int i = 0;
  // A press shows the pressed picture until release, even through moves; a move off a button
  // returns it to normal, and hovering on one button leaves the other normal.
  for (const Step& s : steps) {
    Mouse(s.widget, s.kind);
    EXPECT_EQ(Shown("ImgMin"), s.minimise) << "step " << i;
    EXPECT_EQ(Shown("ImgClose"), s.close) << "step " << i;
    ++i;
  }
}

TEST_F(ChromeTest, ClickIsAPressAndReleaseOnTheSameButton) {
  StartConnected();
  using K = MouseEvent::Kind;
  // A press on close and a release on minimise clicks neither button.
  Mouse("ImgClose", K::Press);
  Mouse("ImgMin", K::Release);
  EXPECT_FALSE(t().window.minimised);
  EXPECT_FALSE(t().forms["frmExit"].visible);
  Mouse("ImgClose", K::Press, MouseButton::Right);
  Mouse("ImgClose", K::Release, MouseButton::Right);
  EXPECT_FALSE(t().forms["frmExit"].visible) << "the right button does not click";

  Mouse("ImgClose", K::Press);
  Mouse("ImgClose", K::Release);
  EXPECT_TRUE(t().forms["frmExit"].visible) << "close is the exit button";

  t().forms["Score"].Show();
  Mouse("ImgMin", K::Press);
  Mouse("ImgMin", K::Release);
  EXPECT_TRUE(t().window.minimised);
  // Minimise also closes the score board, as main button 4 does.
  EXPECT_FALSE(t().forms["Score"].visible);
  EXPECT_TRUE(t().table.timeoutAutoPlay) << "minimise is main button 4, the boss key";
}

TEST_F(ChromeTest, OnlyTheLeftButtonDragsByTheTitleStrip) {
  ASSERT_TRUE(Start());
  std::vector<std::string> drags;
  // Records, by form name, each caption drag the platform is asked to start.
  fp.platform.startCaptionDrag = [&](const std::string& form) { drags.push_back(form); };
  t().forms["Talk"].Show();
  // A right press or move on the strip starts no drag and leaves the chat open.
  Mouse("LbMove", MouseEvent::Kind::Press, MouseButton::Right);
  Mouse("LbMove", MouseEvent::Kind::Move, MouseButton::Right);
  EXPECT_TRUE(drags.empty());
  EXPECT_TRUE(t().forms["Talk"].visible);
  EXPECT_FALSE(t().window.moveCursor);
  Mouse("LbMove", MouseEvent::Kind::Press, MouseButton::Left);
  EXPECT_EQ(drags, std::vector<std::string>{"Table"});
  EXPECT_FALSE(t().forms["Talk"].visible) << "the chat history does not follow the drag";
  EXPECT_TRUE(t().window.moveCursor) << "the move cross while dragging";
  Mouse("LbMove", MouseEvent::Kind::Move, MouseButton::None);
  EXPECT_FALSE(t().window.moveCursor) << "the arrow again over the strip";
}

TEST(Restore, EndsOnlyTheAutoPlayOfF1OrTheTimeouts) {
  struct Case {
    const char* how;
    void (*hide)(Table&);
    bool autoPlayAfter;
    int turnSecondsAfter;
  } cases[] = {
      {"F1 on the table", [](Table& t) { t.input.Key(t, "Table", KeyEvent{kKeyF1}); }, false, 10},
      {"main button 4", [](Table& t) { MainButtonClick(t, MainButton::Hide); }, false, 10},
      {"the table clock after too many timeouts",
       [](Table& t) {
         t.table.timeoutAutoPlay = t.table.autoPlay = true;
         OnTableWindowState(t, true);
       },
       false, 10},
      {"a plain minimise while auto-play is on",
       [](Table& t) {
         t.table.autoPlay = true;
         t.table.turnSeconds = 1;
         OnTableWindowState(t, true);
       },
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fake::FakePlatform fp;
    fp.windows.open.insert(kLobby);
    Table t(fp.platform);
    ASSERT_TRUE(TableStartup(t, kArgs));
    // Every case starts at 20 turn seconds; restoring after F1, button 4 or the timeout path turns
    // auto-play off and sets 10 seconds, while a plain minimise leaves auto-play on and the 1
    // second it set.
    t.table.turnSeconds = 20;
    c.hide(t);
    EXPECT_TRUE(t.window.minimised);
    // Clears the messages from startup so that exactly the restore's one message is counted.
    fp.windows.delivered.clear();
    OnTableWindowState(t, false);
    EXPECT_FALSE(t.window.minimised);
    EXPECT_TRUE(t.window.focused) << "the table comes to the front";
    ASSERT_EQ(fp.windows.delivered.size(), 1u);
    EXPECT_EQ(fp.windows.delivered[0].m.wparam, kScMinimize) << "the lobby steps aside";
    EXPECT_EQ(t.table.autoPlay, c.autoPlayAfter);
    EXPECT_EQ(t.table.turnSeconds, c.turnSecondsAfter);
    EXPECT_FALSE(t.table.timeoutAutoPlay);
  }
}

TEST_F(ChromeTest, F1HidesTheTableFromEverySurface) {
  ASSERT_TRUE(Start());
  t().forms["Score"].Show();
  t().forms["Information"].Show();
  // Shows speech bubble 3 so that F1 has a bubble to hide.
  EnsureBubble(t(), 3);
  Form& bubble = t().forms["speak3"];
  ASSERT_TRUE(bubble.visible);
  t().input.Key(t(), "Table", KeyEvent{kKeyF1});
  EXPECT_TRUE(t().window.minimised);
  EXPECT_TRUE(t().table.autoPlay);
  // F1 also drops the turn time to 0.
  EXPECT_EQ(t().table.turnSeconds, 0);
  EXPECT_FALSE(t().forms["Score"].visible);
  EXPECT_FALSE(t().forms["Information"].visible);
  EXPECT_FALSE(bubble.visible);
}

TEST_F(ChromeTest, MinimisingHidesBubblesAndSatelliteWindows) {
  ASSERT_TRUE(Start());
  for (const char* name : {"Talk", "huifu", "VosSet", "Hero", "Score"}) t().forms[name].Show();
  EnsureBubble(t(), 1);
  ASSERT_TRUE(t().forms["speak1"].visible);
  // A plain minimise hides the same satellite forms and the bubble.
  OnTableWindowState(t(), true);
  for (const char* name : {"Talk", "huifu", "VosSet", "Hero", "Score", "speak1"}) {
    EXPECT_FALSE(t().forms[name].visible) << name;
  }
}

class WebPaneTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    ASSERT_TRUE(Start());
  }
  // Loaded and Failed fire the fake browser's page callbacks the way a real load would.
  void Loaded(int pane) { fp.browser.onPageLoaded(pane); }
  void Failed(int pane) { fp.browser.onPageFailed(pane); }
};

TEST_F(WebPaneTest, AdvertisementShowsInsideTheBirdOnceLoaded) {
  OpenWebPane(t(), kAdPane, "http://ads.example/a");
  EXPECT_EQ(fp.browser.urls[kAdPane], "http://ads.example/a");
  EXPECT_FALSE(fp.browser.shown[kAdPane]) << "nothing shows before the page is there";
  Loaded(kAdPane);
  EXPECT_TRUE(fp.browser.shown[kAdPane]);
  const Widget& bird = t().window.w("Bird");
  // The pane sits 2 pixels inside the Bird widget on every side, so its width and height shrink by
  // 4.
  const std::array<double, 4> expected{bird.left + 2, bird.top + 2, bird.width - 4, bird.height - 4};
  EXPECT_EQ(fp.browser.places[kAdPane], expected);
}

TEST_F(WebPaneTest, APaneThatFailedStaysHiddenForGood) {
  for (int pane : {kAdPane, kSeatPane}) {
    SCOPED_TRACE(pane);
    OpenWebPane(t(), pane, "http://ads.example/broken");
    Failed(pane);
    EXPECT_FALSE(fp.browser.shown[pane]);
    // Clearing urls lets the check below see that the second open loads nothing.
    fp.browser.urls.clear();
    OpenWebPane(t(), pane, "http://ads.example/good");
    Loaded(pane);
    EXPECT_FALSE(fp.browser.shown[pane]) << "a later good page does not bring it back";
    // The pane's own widget is hidden too: WebBrowser1 for the ad pane, WebBrowser2 for the seat
    // pane.
    EXPECT_FALSE(t().window.w(pane == kAdPane ? "WebBrowser1" : "WebBrowser2").visible);
    EXPECT_TRUE(fp.browser.urls.empty()) << "a failed pane loads nothing more";
  }
}

TEST_F(WebPaneTest, OnlyWebAddressesAreLoaded) {
  // These are refused: other schemes, a missing host, a space in the address and the empty string.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://ads.example/",
                          "http:///nohost", "http://ads.example/a b", "data:text/html,hi", ""}) {
    OpenWebPane(t(), kAdPane, url);
    EXPECT_TRUE(fp.browser.urls.empty()) << url;
  }
  // The scheme is matched without regard to case, and the address passes through unchanged.
  OpenWebPane(t(), kAdPane, "HTTPS://ads.example/a");
  EXPECT_EQ(fp.browser.urls[kAdPane], "HTTPS://ads.example/a");
}

// Only a bare http or https origin, with an optional port and trailing slash, is accepted; a path,
// a query, a user part or a missing host refuses it.
TEST(InfoPage, TheSiteSettingMustBeAnHttpOrigin) {
  struct Case {
    const char* site;
    const char* page;  // nullptr: refused
  } cases[] = {
      {"https://vorlan.example", "https://vorlan.example/gameinfo/vrl/index.php"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/gameinfo/vrl/index.php"},
      {"javascript:alert(1)//", nullptr},
      {"file:///etc", nullptr},
      {"https://", nullptr},
      {"https://evil.example/x?", nullptr},
      {"https://user@evil.example", nullptr},
  };
  for (const Case& c : cases) {
    // A trailing slash on the site is not doubled: the page path follows the origin directly.
    auto page = InfoPageAddress(c.site);
    if (c.page) {
      ASSERT_TRUE(page) << c.site;
      EXPECT_EQ(*page, c.page);
    } else {
      EXPECT_FALSE(page) << c.site;
    }
  }
}

}  // namespace
}  // namespace vorlan::testing
