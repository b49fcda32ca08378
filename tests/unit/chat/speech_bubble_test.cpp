/*
 * Tests the speech bubbles that show canned phrases over the table. BuildRegionFromPicture turns a
 * picture into row runs of the pixels that differ from a key colour. The bubble forms, one per
 * screen position, fade in, hold and fade out on per-position timers. BubbleTest's picture store
 * answers for one picture number only, so one bubble gets a shape and the rest stay rectangular.
 * Further tests cover reusing a bubble window, minimising, restoring and tearing the table down,
 * the stacking of bubbles against windows the user opened, and positions on an 800 by 600 screen.
 */
#include <gtest/gtest.h>

#include "chat/speech_bubble.h"
#include "chat_fixture.h"
#include "app/session.h"
#include "sound/sound_settings.h"
#include "table/handlers.h"
#include "ui/main_buttons.h"
#include "ui/window_chrome.h"

#include <functional>

namespace vorlan::testing {
namespace {

// K, B and E are the colours Picture gives to the letters 'k', 'b' and any other letter.
constexpr Color K{255, 0, 255}, B{255, 255, 255}, E{0, 0, 0};

// Rows of a picture: one character per pixel, 'k' key colour, 'b' bubble,
// 'e' edge.
PixelImage Picture(const std::vector<std::string>& rows) {
  // The width comes from the first row and the pixels are appended row by row; every row is taken
  // to be that long.
  PixelImage p{static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
  for (const std::string& row : rows) {
    for (char c : row) p.pixels.push_back(c == 'k' ? K : c == 'b' ? B : E);
  }
  return p;
}

// With the key taken from the top-left pixel, each run of non-key pixels in a row becomes {x, y,
// width, 1}, but a run reaching the last column loses that column. Row "kbkbb" therefore keeps a
// run at x 3 only one wide, and the five b's of row 2 give width 4; the all-key row gives nothing.
TEST(BuildRegionFromPicture, KeepsRunsOfOtherColoursButTheLastColumn) {
  const PixelImage p = Picture({
      "kkbbk",
      "kbkbb",
      "bbbbb",
      "kkkkk",
  });
  const std::vector<ShapeRect> expected = {
      {2, 0, 2, 1},                // up to the key pixel
      {1, 1, 1, 1}, {3, 1, 1, 1},  // the run ends at the last column
      {0, 2, 4, 1},
  };
  EXPECT_EQ(BuildRegionFromPicture(p, p.at(0, 0)), expected);
}

// Here the top-left pixel is bubble colour, so 'b' is the key. Row 0's run "ek" loses its
// last-column pixel and keeps width 1. Row 1's lone 'k' in the last column vanishes, leaving only
// the 'e' at x 0.
TEST(BuildRegionFromPicture, AKeyFromInsideTheBubbleKeepsOnlyTheOtherColours) {
  const PixelImage p = Picture({
      "bbek",
      "ebbk",
  });
  const std::vector<ShapeRect> expected = {{2, 0, 1, 1}, {0, 1, 1, 1}};
  EXPECT_EQ(BuildRegionFromPicture(p, p.at(0, 0)), expected);
}

class BubbleTest : public ChatFixture {
 protected:
  // Set before ChatFixture::SetUp runs: only kBubblePictures[3] yields pixels, and every other
  // number gets nullopt.
  void SetUp() override {
    fp.platform.picturePixels = [](int number) -> std::optional<PixelImage> {
      if (number != kBubblePictures[3]) return std::nullopt;
      return Picture({"kbbbk", "bbbbk", "kkbkk"});
    };
    ChatFixture::SetUp();
  }
  // Bubble form of screen position p, found by its BubbleName.
  Form& Bubble(int p) { return t().forms[BubbleName(p)]; }
  // Advances by whole fade ticks.
  void FadeTicks(int n) { Advance(static_cast<int64_t>(n) * kFadeTickMs); }
};

// A phrase from position 3 builds a borderless topmost bubble shaped by the store's picture, 5
// pixels times 15 wide. Its alpha rises 8 per tick to 208 after 26 ticks and holds through tick
// 276. It then falls to 206 at tick 277 and to 2 at tick 328. At tick 329 the label empties, the
// window moves to minus twice its width and the fade timer stops.
TEST_F(BubbleTest, FadesInHoldsAndFadesOutOnTheClock) {
  Show(Phrase(3, 1, 2));
  Form& b = Bubble(3);
  EXPECT_TRUE(b.visible);
  EXPECT_TRUE(b.borderless);
  EXPECT_TRUE(b.topmost);
  EXPECT_EQ(b.caption, "speakbox");
  EXPECT_EQ(b.w("labPhrase").caption, "越规矩越好");
  EXPECT_EQ(b.w("Back").picture, 463);
  // Shaped from the picture whose top-left pixel gives the key colour.
  EXPECT_EQ(b.width, 5 * 15);
  EXPECT_EQ(b.shape, (std::vector<ShapeRect>{{1, 0, 3, 1}, {0, 1, 4, 1}, {2, 2, 1, 1}}));
  // Seat 3 sits at the top: 6150 and 1050 twips from the table's corner.
  EXPECT_EQ(b.left, 6150);
  EXPECT_EQ(b.top, 1050);
  EXPECT_EQ(b.alpha, 0);

  FadeTicks(1);
  EXPECT_EQ(b.alpha, 8);
  FadeTicks(25);
  EXPECT_EQ(b.alpha, 208);  // 26 ticks
  FadeTicks(250);
  EXPECT_EQ(b.alpha, 208);  // tick 276: still held
  FadeTicks(1);
  EXPECT_EQ(b.alpha, 206);  // tick 277: the fade-out begins
  FadeTicks(51);
  EXPECT_EQ(b.alpha, 2);    // tick 328
  EXPECT_EQ(b.w("labPhrase").caption, "越规矩越好");
  FadeTicks(1);             // tick 329: done
  EXPECT_EQ(b.alpha, 2);
  EXPECT_EQ(b.w("labPhrase").caption, "");
  EXPECT_EQ(b.left, -2 * b.width);
  EXPECT_FALSE(t().timers.fadeIn[3]->Enabled());
  EXPECT_TRUE(b.visible);  // kept for the next phrase, off screen
}

// After 100 ticks the first phrase holds at 208. A second phrase from the same position leaves the
// form count unchanged and is back at 8 after one tick. Its picture gets no pixels, so the width
// is 208 times 15.
TEST_F(BubbleTest, ASecondPhraseReusesTheWindowAndStartsOver) {
  Show(Phrase(2, 1, 0));
  FadeTicks(100);
  EXPECT_EQ(Bubble(2).alpha, 208);
  const std::size_t forms = t().forms.all().size();
  Show(Phrase(2, 2, 6));
  EXPECT_EQ(t().forms.all().size(), forms);
  EXPECT_EQ(Bubble(2).w("labPhrase").caption, "上一张");
  FadeTicks(1);
  EXPECT_EQ(Bubble(2).alpha, 8);
  // A picture the store cannot give keeps the bubble rectangular at its size.
  EXPECT_TRUE(Bubble(2).shape.empty());
  EXPECT_EQ(Bubble(2).width, 208 * 15);
}

// Six phrases at once fade independently: after 10 ticks every alpha is 80, and each position's
// Back picture is 460 plus the position.
TEST_F(BubbleTest, SixPositionsSpeakAtOnceWithTheirOwnTimers) {
  for (int p = 0; p < 6; ++p) Show(Phrase(p, 1, p));
  FadeTicks(10);
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(Bubble(p).alpha, 80) << p;
    EXPECT_EQ(Bubble(p).w("Back").picture, 460 + p);
  }
}

// While the lobby's message keeps the table minimised, an existing bubble is hidden and a new
// phrase builds no bubble, though its line still reaches the history. Restoring shows the old
// bubble again at alpha 0 with its timer stopped.
TEST_F(BubbleTest, NoBubbleWhileMinimisedAndBubblesFollowTheWindow) {
  Show(Phrase(1, 1, 0));
  fp.windows.ToTable(kWmSysCommand, kScMinimize);
  EXPECT_FALSE(Bubble(1).visible);
  Show(Phrase(4, 1, 0));
  EXPECT_FALSE(t().chat.bubbles[4].built);
  EXPECT_EQ(History().back(), "艾玛说道： 要嘛的 ");  // the line still shows
  fp.windows.ToTable(kWmSysCommand, kScRestore);
  EXPECT_TRUE(Bubble(1).visible);
  EXPECT_EQ(Bubble(1).alpha, 0);
  EXPECT_FALSE(t().timers.fadeIn[1]->Enabled());
  // The leave dialog closes them; the next phrase builds the window again.
  MainButtonClick(t(), MainButton::Leave);
  EXPECT_FALSE(Bubble(1).visible);
  Show(Phrase(1, 1, 1));
  EXPECT_TRUE(Bubble(1).visible);
  EXPECT_EQ(Bubble(1).w("labPhrase").caption, "规矩");
}

// Crosses four ways of minimising with two ways of restoring, eight runs, each starting three
// ticks into a fade-in. Each run checks that the bubble returns still and off screen, and that the
// next phrase fades in from there: 5 ticks give alpha 40.
TEST_F(BubbleTest, BubblesComeBackAfterEveryWayOfMinimisingAndRestoring) {
  using Act = std::function<void()>;
  const std::pair<const char*, Act> minimise[] = {
      {"F1", [&] { t().input.Key(t(), "Table", KeyEvent{.key = kKeyF1}); }},
      {"the minimise button", [&] { MainButtonClick(t(), MainButton::Hide); }},
      {"the task bar", [&] { OnTableWindowState(t(), true); }},
      {"the lobby", [&] { fp.windows.ToTable(kWmSysCommand, kScMinimize); }},
  };
  const std::pair<const char*, Act> restore[] = {
      {"the window system", [&] { OnTableWindowState(t(), false); }},
      {"the lobby", [&] { fp.windows.ToTable(kWmSysCommand, kScRestore); }},
  };
  for (const auto& [away, goAway] : minimise) {
    for (const auto& [back, comeBack] : restore) {
      SCOPED_TRACE(std::string("minimised by ") + away + ", restored by " + back);
      Show(Phrase(1, 1, 0));
      FadeTicks(3);
      goAway();
      EXPECT_FALSE(Bubble(1).visible);
      comeBack();
      EXPECT_TRUE(Bubble(1).visible) << "shown again, still and transparent";
      EXPECT_EQ(Bubble(1).alpha, 0);
      EXPECT_FALSE(t().timers.fadeIn[1]->Enabled());
      EXPECT_LT(Bubble(1).left, 0) << "waiting off the screen";
      // The next phrase of the same seat shows.
      Show(Phrase(1, 1, 1));
      FadeTicks(5);
      EXPECT_TRUE(Bubble(1).visible);
      EXPECT_EQ(Bubble(1).alpha, 40);
      EXPECT_GE(Bubble(1).left, 0);
      EXPECT_EQ(Bubble(1).w("labPhrase").caption, "规矩");
    }
  }
}

// After TeardownSession hides the bubble, either a deal or all six player infos bring the table
// back unminimised with the bubble visible. The phrase is then shown through EnsureBubble and
// showMe directly, reaching alpha 40 on screen after 5 ticks.
TEST_F(BubbleTest, BubblesComeBackWhenTheTableReturnsAfterATeardown) {
  DealMsg dealt;
  for (int i = 0; i < kHandSize; ++i) dealt.cards[i] = MakeCard(4 + i, 1);
  const Frame deal = EncodeDeal(dealt);
  const std::pair<const char*, std::function<void()>> returns[] = {
      {"a new deal", [&] { OnDeal(t(), deal); }},
      {"a full table", [&] {
         for (int p = 0; p < 6; ++p) OnUserInfo(t(), UserInfoFor(p));
       }},
  };
  for (const auto& [how, comeBack] : returns) {
    SCOPED_TRACE(how);
    Show(Phrase(2, 1, 0));
    TeardownSession(t());
    EXPECT_FALSE(Bubble(2).visible);
    comeBack();
    ASSERT_FALSE(t().window.minimised);
    EXPECT_TRUE(Bubble(2).visible);
    // The next phrase, as the chat display shows it (the seats are new).
    EnsureBubble(t(), 2);
    showMe(t(), 2, "规矩", kBubblePeak, kBubbleFadeIn, kBubbleFadeOut, kBubbleShowTime);
    FadeTicks(5);
    EXPECT_EQ(Bubble(2).alpha, 40);
    EXPECT_GE(Bubble(2).left, 0);
  }
}

// Open user windows, here the sound settings and the chat history, are raised again when a bubble
// first shows, while the closed Hero form is not; raiseCount counts those raises. After a restore,
// the sound settings reopened in between are raised once more.
TEST_F(BubbleTest, WindowsTheUserOpenedStayAboveBubbles) {
  ShowSoundSettings(t());
  MainButtonClick(t(), MainButton::ChatHistory);
  Form& settings = t().forms["VosSet"];
  Form& history = t().forms["Talk"];
  ASSERT_TRUE(settings.visible);
  ASSERT_TRUE(history.visible);
  EXPECT_TRUE(settings.topmost) << "in the band of the bubbles, which are always on top";
  Form& hero = t().forms["Hero"];
  const int settingsBefore = settings.raiseCount, historyBefore = history.raiseCount,
            heroBefore = hero.raiseCount;
  Show(Phrase(4, 1, 0));  // a bubble shown for the first time
  ASSERT_TRUE(Bubble(4).visible);
  EXPECT_GT(settings.raiseCount, settingsBefore) << "raised in front of the new bubble";
  EXPECT_GT(history.raiseCount, historyBefore);
  EXPECT_EQ(hero.raiseCount, heroBefore) << "a closed window stays as it is";

  // Bubbles shown again by a restore go behind the windows open by then.
  OnTableWindowState(t(), true);
  OnTableWindowState(t(), false);
  ShowSoundSettings(t());
  const int reopened = settings.raiseCount;
  fp.windows.ToTable(kWmSysCommand, kScMinimize);  // the lobby's minimise leaves it open
  ASSERT_TRUE(settings.visible);
  fp.windows.ToTable(kWmSysCommand, kScRestore);
  EXPECT_GT(settings.raiseCount, reopened);
}

// The same chat table on an 800 by 600 screen, set before the fixture starts so the table is laid
// out for it.
class ReducedBubbleTest : public ChatFixture {
 protected:
  void SetUp() override {
    fp.platform.screen = ScreenSize{800, 600};
    ChatFixture::SetUp();
  }
};

// With factor 0.78125, position 5's bubble sits at 10200 scaled, and its top is 3000 plus 1100,
// each scaled. The label's top is in pixels: its scaled twips divided by 15.
TEST_F(ReducedBubbleTest, TheRightSeatsBubbleMovesIn) {
  Show(Phrase(5, 1, 0));
  const double s = 0.78125;
  const Form& b = t().forms[BubbleName(5)];
  EXPECT_EQ(b.left, static_cast<int>(10200 * s));
  EXPECT_EQ(b.top, static_cast<int>(3000 * s + 1100 * s));
  // Its label drops by 50 twips, scaled.
  EXPECT_DOUBLE_EQ(b.find("labPhrase")->top, (470 * s + 50 * s) / 15);
}

}  // namespace
}  // namespace vorlan::testing
