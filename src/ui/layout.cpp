#include "ui/layout.h"

#include <string>

#include "ui/pictures.h"

namespace vorlan {
namespace {

struct Place {
  const char* name;
  int index;
  double x, y, w, h;  // design pixels; w/h of 0 keep the widget's size
};

// Widgets placed straight from their design position.
constexpr Place kPlaces[] = {
    {"Tou", 0, 10, 668, 85, 90},       {"Tou", 2, 7, 15, 70, 62},
    {"Tou", 3, 350, 15, 70, 62},       {"Tou", 4, 693, 15, 70, 62},
    {"ImageML", 0, 0, 300, 85, 86},    {"ImageMR", 0, 938, 300, 85, 86},
    {"Nid", 0, 181, 700, 140, 20},     {"Cash", 0, 181, 724, 140, 20},
    {"Level", 0, 181, 744, 140, 20},   {"Nid", 2, 165, 15, 150, 22},
    {"Cash", 2, 165, 42, 150, 22},     {"Level", 2, 165, 66, 150, 22},
    {"Nid", 3, 509, 15, 150, 22},      {"Cash", 3, 509, 42, 150, 22},
    {"Level", 3, 509, 66, 150, 22},    {"Nid", 4, 852, 15, 150, 22},
    {"Cash", 4, 852, 42, 150, 22},     {"Level", 4, 852, 66, 150, 22},
    {"OK", 0, 464, 568, 70, 29},       {"OK", 1, 120, 320, 70, 29},
    {"OK", 2, 240, 140, 70, 29},       {"OK", 3, 480, 90, 70, 29},
    {"OK", 4, 736, 140, 70, 29},       {"OK", 5, 838, 320, 70, 29},
    {"imgGuo", 1, 120, 320, 80, 60},   {"imgGuo", 2, 120, 160, 80, 60},
    {"imgGuo", 3, 480, 90, 80, 60},    {"imgGuo", 4, 736, 140, 80, 60},
    {"imgGuo", 5, 838, 320, 80, 60},   {"MC_img", 0, 464, 568, 72, 38},
    {"MC_img", 1, 120, 320, 72, 38},   {"MC_img", 2, 120, 160, 72, 38},
    {"MC_img", 3, 480, 90, 72, 38},    {"MC_img", 4, 820, 140, 72, 38},
    {"MC_img", 5, 838, 320, 72, 38},   {"shanImage", 1, 120, 360, 200, 200},
    {"shanImage", 2, 120, 160, 200, 200}, {"shanImage", 3, 475, 90, 200, 200},
    {"shanImage", 4, 838, 160, 200, 200}, {"shanImage", 5, 838, 360, 200, 200},
    {"duishouImage1", 0, 120, 360, 200, 200}, {"duishouImage3", 0, 475, 90, 200, 200},
    {"duishouImage5", 0, 838, 360, 200, 200}, {"Operation", 0, 400, 470, 60, 40},
    {"Time_Img", 0, 920, 528, 81, 38}, {"Number", 0, 968, 533, 30, 24},
    {"Chat", 0, 312, 732, 250, 33},    {"Sysmsg", 0, 312, 694, 281, 17},
    {"Sysmsg", 1, 312, 712, 281, 17},  {"Lbchat", 0, 594, 695, 25, 33},
    {"AnNiu", 0, 573, 730, 50, 30},    {"word1", 0, 640, 659, 57, 13},
    {"word2", 0, 640, 675, 57, 13},    {"imgLocation", 0, 632, 654, 394, 39},
    {"Location", 0, 760, 668, 180, 20}, {"Bank", 0, 698, 660, 55, 31},
    {"Bird", 0, 936, 680, 82, 80},     {"Imgwealth", 0, 4, 617, 56, 56},
    {"lbwealth", 0, 4, 630, 56, 30},   {"lbfont", 1, 424, 312, 200, 24},
    {"lbfont", 2, 424, 344, 200, 24},  {"shou", 0, 5, 104, 50, 45},
    {"shou", 1, 740, 104, 50, 45},     {"ImgShuffle", 0, 0, 0, 150, 40},
    {"LblShuffle", 0, 0, 0, 150, 20},  {"Pic1", 0, 0, 0, 1024, 768},
};

// Above every card picture, however often cards are brought to the front.
constexpr int kSeatTextZ = 1 << 28;

void Put(Table& t, const char* name, int index, double x, double y, double w, double h) {
  Widget& wd = t.window.w(name, index);
  wd.left = x * t.ui.scaleX;
  wd.top = y * t.ui.scaleY;
  if (w > 0) wd.width = w * t.ui.scaleX;
  if (h > 0) wd.height = h * t.ui.scaleY;
}

}  // namespace

int TableOffsetX(const Table& t) { return t.platform.screen.width > 1024 ? 8 : 0; }
int TableOffsetY(const Table& t) { return t.platform.screen.height > 768 ? 20 : 0; }

void ChooseLayout(Table& t) {
  const ScreenSize s = t.platform.screen;
  const bool reduced = s.width < 1024 || s.height < 768;
  t.ui.scaleX = t.ui.scaleY = reduced ? kReducedScale : 1.0;
  Form& f = t.window;
  f.left = 0;
  f.top = 0;
  f.height = s.height <= 768 ? s.height * kTwipsPerPixel : 11940;
  f.width = s.width <= 1024 ? s.width * kTwipsPerPixel : 15600;
}

void LayoutTable(Table& t) {
  for (const Place& p : kPlaces) Put(t, p.name, p.index, p.x, p.y, p.w, p.h);
  Form& f = t.window;
  // The side avatars sit inside their frames.
  const Widget& ml = f.w("ImageML");
  const Widget& mr = f.w("ImageMR");
  f.w("ImageML").stretch = f.w("ImageMR").stretch = true;
  Put(t, "Tou", 1, 0, 0, 70, 62);
  f.w("Tou", 1).left = ml.left + 8 * t.ui.scaleX;
  f.w("Tou", 1).top = ml.top + 13 * t.ui.scaleY;
  Put(t, "Tou", 5, 0, 0, 70, 62);
  f.w("Tou", 5).left = mr.left + 8 * t.ui.scaleX;
  f.w("Tou", 5).top = mr.top + 13 * t.ui.scaleY;
  // The player texts of positions 1 and 5 are not scaled. They hang below
  // the side frames at the table's outer edges, the right one mirrored so
  // that its text ends at the edge; a long name reaches towards the card
  // stack beside the frame, so the texts lie above the cards on a backing.
  for (auto [name, right] : {std::pair{"name1", false}, std::pair{"name2", true}}) {
    Widget& n = f.w(name);
    n.kind = WidgetKind::Label;
    n.width = 150;
    n.height = 60;
    n.left = right ? 1024 * t.ui.scaleX - n.width : 0;
    n.top = ml.top + ml.height;
    n.align = right ? TextAlign::Right : TextAlign::Left;
    n.transparent = false;
    n.z = kSeatTextZ;
  }
  for (int i : {1, 5}) {
    f.w("Nid", i).visible = f.w("Cash", i).visible = f.w("Level", i).visible = false;
  }
  for (int i = 0; i < kSeats; ++i) {
    for (const char* label : {"Nid", "Cash", "Level"}) f.w(label, i).kind = WidgetKind::Label;
  }
  // Action buttons 1 and 2 follow button 0 at 1.3 widths.
  for (int i = 1; i <= 2; ++i) {
    Widget& prev = f.w("Operation", i - 1);
    Widget& b = f.w("Operation", i);
    b.top = prev.top;
    b.left = prev.left + 1.3 * f.w("Operation", 0).width;
    b.width = prev.width;
    b.height = prev.height;
  }
  for (int i = 1; i <= 8; ++i) {
    double x = 648 + 70 * ((i - 1) % 4);
    double y = i <= 4 ? 699 : 731;
    Put(t, "AnNiu", i, x, y, 60, 30);
  }
  f.w("Sysmsg", 0).kind = f.w("Sysmsg", 1).kind = WidgetKind::List;
  f.w("Chat").kind = WidgetKind::TextBox;
  for (const char* label : {"Location", "lbwealth", "LblShuffle", "Number"}) {
    f.w(label).kind = WidgetKind::Label;
  }
  f.w("lbfont", 1).kind = f.w("lbfont", 2).kind = WidgetKind::Label;
  f.w("lbfont", 1).caption = "最少金币定倍数";
  f.w("lbfont", 2).caption = "个人金币数封顶";
  f.w("Number").fontSize = 16;
  f.w("Location").fontSize = t.ui.scaleX == 1.0 ? 12 : 10;
  // The table picture and the bars lie under everything else.
  f.w("Pic1").z = -1000;
  Put(t, "imgDinglan", 0, 0, 0, 1024, 96);
  Put(t, "imgDilan", 0, 0, 688, 1024, 80);
  f.w("imgDinglan").z = f.w("imgDilan").z = -900;
  f.w("imgLocation").z = -800;
  // What belongs to a running hand, a seated player or an animation starts hidden.
  for (const char* name : {"LblShuffle", "ImgShuffle", "WebBrowser2", "Imgwealth", "lbwealth"}) {
    f.w(name).visible = false;
  }
  for (int i = 1; i <= 2; ++i) f.w("lbfont", i).visible = false;
  for (int i = 0; i < kSeats; ++i) f.w("OK", i).visible = false;
}

}  // namespace vorlan

namespace vorlan {

void LoadTablePictures(Table& t) {
  Form& f = t.window;
  const bool full = t.ui.scaleX == 1.0;
  auto load = [&](const char* name, int index, int number, bool stretch = true) {
    Widget& w = f.w(name, index);
    w.stretch = stretch;
    LoadResourcePicture(t, w, number);
  };
  load("Pic1", 0, full ? kTablePicture : kReducedTablePicture);
  load("ImageML", 0, kLeftFramePicture);
  load("ImageMR", 0, kRightFramePicture);
  load("imgDilan", 0, kBottomBarPicture);
  load("imgDinglan", 0, kTopBarPicture);
  load("imgLocation", 0, kRoomBarPicture);
  load("Time_Img", 0, kCountdownPicture);
  load("Imgwealth", 0, kWealthPicture);
  load("ImgShuffle", 0, kShufflePicture);
  load("Bank", 0, kBankPicture);
  load("word1", 0, t.ui.pictures.phraseNormal[0]);
  load("word2", 0, t.ui.pictures.phraseNormal[1]);
  load("shou", 0, t.ui.pictures.handMarker);
  load("shou", 1, t.ui.pictures.handMarker);
  for (int i = 0; i < 3; ++i) load("Operation", i, t.ui.pictures.playButtons[3 * i]);
  for (int p = 1; p < kSeats; ++p) load("imgGuo", p, t.ui.pictures.passMarks[p - 1]);
}

}  // namespace vorlan
