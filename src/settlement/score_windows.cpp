// The score window and the hero window.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "settlement/hand_record.h"
#include "settlement/settlement.h"
#include "settlement/settlement_windows.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"
#include "ui/satellite_window.h"

namespace vorlan {
namespace {

// This also sets how many hero rows fit: 272 / 16 gives 17.
constexpr int kLineHeight = 16;
constexpr int kCloseButtonPicture = 445;
constexpr int kScoreBackground = 453;
constexpr int kHeroBackground = 454;

// Score window, in its own pixels.
constexpr int kScoreWidth = 780, kScoreHeight = 470;
constexpr int kScoreColumn = 127;
// Hero window.
constexpr int kHeroWidth = 520, kHeroHeight = 420;
constexpr int kHeroColumn = 75;
constexpr int kHeroListTop = 110, kHeroListHeight = 272;

// The parts both windows share: background, caption line and close button.
void SetUpFrame(Form& f, const char* caption, int background, int width, int height) {
  SetUpSatelliteFrame(f, caption, background, width, height);
  Widget& close = f.w(kWindowPicture);
  PlaceWidget(close, WidgetKind::Picture, width - 28, 7, 20, 16);
  close.picture = kCloseButtonPicture;
}

void SetUpList(Widget& w, double left, double top, double width, double height) {
  PlaceWidget(w, WidgetKind::List, left, top, width, height);
  w.lineHeight = kLineHeight;
  w.color = Color{0, 0, 0};
  w.fontSize = 9;
}

void CentreAndShow(Table& t, Form& f) {
  f.CentreOver(t.window);
  f.Show();
}

}  // namespace

// Built on first use and centred only then; later calls return the form untouched. Column p holds
// a name label, a portrait and two lists, kScoreColumns p above and p + kSeats below, with columns
// 127 pixels apart starting at x 12.
Form& ScoreWindow(Table& t) {
  Form& f = t.forms[kScoreWindow];
  if (f.find(kWindowBackground)) return f;
  SetUpFrame(f, "战绩板", kScoreBackground, kScoreWidth, kScoreHeight);
  for (int p = 0; p < kSeats; ++p) {
    const double x = 12 + p * kScoreColumn;
    Widget& id = f.w(kScoreName, p);
    // The name is saved and put back around PlaceWidget, so a caption given before the first
    // layout survives it.
    const std::string name = id.caption;
    PlaceWidget(id, WidgetKind::Label, x, 36, kScoreColumn - 6, 18);
    id.caption = name;
    id.color = Color{90, 50, 20};
    PlaceWidget(f.w(kPortrait, p), WidgetKind::Picture, x + 30, 56, 60, 64);
    f.w(kPortrait, p).stretch = true;
    SetUpList(f.w(kScoreColumns, p), x, 126, kScoreColumn - 6, 236);
    SetUpList(f.w(kScoreColumns, p + kSeats), x, 366, kScoreColumn - 6, 96);
  }
  f.CentreOver(t.window);
  return f;
}

// The hero window uses the widget names kScoreName and kPortrait in its own form. Its columns are
// 75 pixels apart starting at x 66, the ranks list runs at x 8 beside them, and the totals sit
// below the lists at y 386.
Form& HeroWindow(Table& t) {
  Form& f = t.forms[kHeroWindow];
  if (f.find(kWindowBackground)) return f;
  SetUpFrame(f, "英雄榜", kHeroBackground, kHeroWidth, kHeroHeight);
  SetUpList(f.w(kHeroRanks), 8, kHeroListTop, 54, kHeroListHeight);
  for (int p = 0; p < kSeats; ++p) {
    const double x = 66 + p * kHeroColumn;
    Widget& id = f.w(kScoreName, p);
    // Only an empty caption gets the numbered placeholder.
    if (id.caption.empty()) id.caption = "玩家" + std::to_string(p + 1);
    PlaceWidget(id, WidgetKind::Label, x, 34, kHeroColumn - 4, 16);
    id.color = Color{90, 50, 20};
    PlaceWidget(f.w(kPortrait, p), WidgetKind::Picture, x + 14, 52, 44, 48);
    f.w(kPortrait, p).stretch = true;
    SetUpList(f.w(kHeroList, p), x, kHeroListTop, kHeroColumn - 4, kHeroListHeight);
    Widget& total = f.w(kHeroTotal, p);
    PlaceWidget(total, WidgetKind::Label, x, kHeroListTop + kHeroListHeight + 4, kHeroColumn - 4, 20);
    total.color = Color{160, 20, 20};
  }
  f.CentreOver(t.window);
  return f;
}

void ToggleScoreWindow(Table& t) {
  Form& score = ScoreWindow(t);
  if (score.visible) {
    score.Hide();
    return;
  }
  // Reloads the latest settled hand before showing, so the window returns to it after OpenHeroLine
  // showed an earlier one; before any hand, number 0 reads nothing.
  ReadHandRecord(t, t.settlement.handRecordNumber);
  CentreAndShow(t, score);
}

void ToggleHeroWindow(Table& t) {
  Form& hero = HeroWindow(t);
  if (hero.visible) {
    hero.Hide();
    return;
  }
  // The window is unminimised and scrolled to its newest lines before it is centred and shown.
  hero.minimised = false;
  ScrollHeroLists(t);
  CentreAndShow(t, hero);
}

void ShowScoreHeader(Table& t) {
  Form& score = ScoreWindow(t);
  for (int k = 0; k < kSeats; ++k) {
    score.w(kScoreName, k).caption = t.settlement.scoreNames[k];
    const std::string& face = t.settlement.scoreFaces[k];
    if (face.empty()) continue;
    // atoi gives 0 for text that is no number, so such a face loads portrait 0; only numbers
    // outside the portrait table are skipped.
    const int number = std::atoi(face.c_str());
    if (number >= 0 && number < static_cast<int>(t.ui.pictures.portraits.size())) {
      LoadResourcePicture(t, score.w(kPortrait, k), t.ui.pictures.portraits[number]);
    }
  }
}

void NoteScoreHeader(Table& t, int p) {
  if (p < 0 || p >= kSeats) return;
  const PlayerInfo& info = t.table.players[p];
  // Stores the seat's nickname and portrait number in t.settlement, where ShowScoreHeader and
  // WriteHandRecord read them, and shows both in the score and hero windows at once.
  const int face = PortraitNumberOf(info.faceName);
  t.settlement.scoreNames[p] = info.nickname;
  t.settlement.scoreFaces[p] = std::to_string(face);
  LoadResourcePicture(t, ScoreWindow(t).w(kPortrait, p), t.ui.pictures.portraits[face]);
  Form& hero = HeroWindow(t);
  LoadResourcePicture(t, hero.w(kPortrait, p), t.ui.pictures.portraits[face]);
  hero.w(kScoreName, p).caption = info.nickname;
}

int HandOfHeroLine(const Table& t, int list, int line) {
  // List kSeats is the ranks list, so lists 0 to kSeats are valid. Anything out of range returns
  // 0, the same value that means no hand, so OpenHeroLine does nothing with it.
  if (list < 0 || list > kSeats || line < 0) return 0;
  const std::vector<int16_t>& hands = t.settlement.heroLineHands[list];
  if (line >= static_cast<int>(hands.size())) return 0;
  return hands[static_cast<std::size_t>(line)];
}

void OpenHeroLine(Table& t, int list, int line) {
  const int hand = HandOfHeroLine(t, list, line);
  if (hand == 0) return;
  Form& score = ScoreWindow(t);
  score.Hide();
  ReadHandRecord(t, hand);
  // A window still at 0, 0 has never been placed and is centred; otherwise it reopens where it
  // was, kept on top.
  if (score.left == 0 && score.top == 0) score.CentreOver(t.window);
  score.Show();
  score.topmost = true;
}

void ClearHeroList(Table& t) {
  Form& hero = HeroWindow(t);
  for (int p = 0; p < kSeats; ++p) {
    hero.w(kHeroList, p).items.clear();
    hero.w(kHeroList, p).topIndex = 0;
    hero.w(kHeroTotal, p).caption.clear();
  }
  hero.w(kHeroRanks).items.clear();
  hero.w(kHeroRanks).topIndex = 0;
  // The hand numbers are cleared together with the lines, so the two keep the same indexes.
  for (auto& hands : t.settlement.heroLineHands) hands.clear();
}

void ScrollHeroLists(Table& t) {
  Form& hero = HeroWindow(t);
  const int rows = kHeroListHeight / kLineHeight;
  auto scroll = [rows](Widget& list) {
    // Shows the last rows: with 20 items and 17 rows, topIndex becomes 3, and shorter lists start
    // at 0.
    list.topIndex = std::max(0, static_cast<int>(list.items.size()) - rows);
  };
  for (int p = 0; p < kSeats; ++p) scroll(hero.w(kHeroList, p));
  // The hand numbers scroll with the outcomes so the rows stay side by side.
  scroll(hero.w(kHeroRanks));
}

}  // namespace vorlan
