/*
 * Sizes the main window to the screen and places the table's widgets. A table of design-pixel
 * positions is scaled by the chosen factor. Side portraits, seat texts, buttons, text widgets and
 * layering are then set in that order, and pictures are loaded into the placed widgets.
 * ChooseLayout must run first, since every placement reads t.ui.scaleX and scaleY. SetInitialState
 * calls ChooseLayout, then LayoutTable, then LoadTablePictures.
 */
#include "ui/layout.h"

#include <string>

#include "ui/model/widget_names.h"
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
    {kPortrait, 0, 10, 668, 85, 90},          {kPortrait, 2, 7, 15, 70, 62},
    {kPortrait, 3, 350, 15, 70, 62},          {kPortrait, 4, 693, 15, 70, 62},
    {kLeftPortraitFrame, 0, 0, 300, 85, 86},  {kRightPortraitFrame, 0, 938, 300, 85, 86},
    {kSeatName, 0, 181, 700, 140, 20},        {kSeatGold, 0, 181, 724, 140, 20},
    {kSeatLevel, 0, 181, 744, 140, 20},       {kSeatName, 2, 165, 15, 150, 22},
    {kSeatGold, 2, 165, 42, 150, 22},         {kSeatLevel, 2, 165, 66, 150, 22},
    {kSeatName, 3, 509, 15, 150, 22},         {kSeatGold, 3, 509, 42, 150, 22},
    {kSeatLevel, 3, 509, 66, 150, 22},        {kSeatName, 4, 852, 15, 150, 22},
    {kSeatGold, 4, 852, 42, 150, 22},         {kSeatLevel, 4, 852, 66, 150, 22},
    {kReadyMark, 0, 464, 568, 70, 29},        {kReadyMark, 1, 120, 320, 70, 29},
    {kReadyMark, 2, 240, 140, 70, 29},        {kReadyMark, 3, 480, 90, 70, 29},
    {kReadyMark, 4, 736, 140, 70, 29},        {kReadyMark, 5, 838, 320, 70, 29},
    {kPassMark, 1, 120, 320, 80, 60},         {kPassMark, 2, 120, 160, 80, 60},
    {kPassMark, 3, 480, 90, 80, 60},          {kPassMark, 4, 736, 140, 80, 60},
    {kPassMark, 5, 838, 320, 80, 60},         {kFinishBadge, 0, 464, 568, 72, 38},
    {kFinishBadge, 1, 120, 320, 72, 38},      {kFinishBadge, 2, 120, 160, 72, 38},
    {kFinishBadge, 3, 480, 90, 72, 38},       {kFinishBadge, 4, 820, 140, 72, 38},
    {kFinishBadge, 5, 838, 320, 72, 38},      {kFewCardsStack, 1, 120, 360, 200, 200},
    {kFewCardsStack, 2, 120, 160, 200, 200},  {kFewCardsStack, 3, 475, 90, 200, 200},
    {kFewCardsStack, 4, 838, 160, 200, 200},  {kFewCardsStack, 5, 838, 360, 200, 200},
    {kCardBackStack1, 0, 120, 360, 200, 200}, {kCardBackStack3, 0, 475, 90, 200, 200},
    {kCardBackStack5, 0, 838, 360, 200, 200}, {kActionButton, 0, 400, 470, 60, 40},
    {kClockFace, 0, 920, 528, 81, 38},        {kClockNumber, 0, 968, 533, 30, 24},
    {kChatBox, 0, 312, 732, 250, 33},         {kTicker, 0, 312, 694, 281, 17},
    {kTicker, 1, 312, 712, 281, 17},          {kChatHistoryButton, 0, 594, 695, 25, 33},
    {kMainButton, 0, 573, 730, 50, 30},       {kPhraseButton1, 0, 640, 659, 57, 13},
    {kPhraseButton2, 0, 640, 675, 57, 13},    {kRoomPlate, 0, 632, 654, 394, 39},
    {kRoomName, 0, 760, 668, 180, 20},        {kPropBank, 0, 698, 660, 55, 31},
    {kAdFrame, 0, 936, 680, 82, 80},          {kWealthIcon, 0, 4, 617, 56, 56},
    {kWealthFactor, 0, 4, 630, 56, 30},       {kStakeNote, 1, 424, 312, 200, 24},
    {kStakeNote, 2, 424, 344, 200, 24},       {kDealerHand, 0, 5, 104, 50, 45},
    {kDealerHand, 1, 740, 104, 50, 45},       {kShuffleBanner, 0, 0, 0, 150, 40},
    {kShuffleText, 0, 0, 0, 150, 20},         {kTableBackdrop, 0, 0, 0, 1024, 768},
};

// Above every card picture, however often cards are brought to the front.
constexpr int kSeatTextZ = 1 << 28;

// Position and size are multiplied by the scale, and at scale 1.0 the left edge equals the design
// x. A width or height of zero or less leaves that dimension as the widget already had it.
void Put(Table& t, const char* name, int index, double x, double y, double w, double h) {
  Widget& wd = t.window.w(name, index);
  wd.left = x * t.ui.scaleX;
  wd.top = y * t.ui.scaleY;
  if (w > 0) wd.width = w * t.ui.scaleX;
  if (h > 0) wd.height = h * t.ui.scaleY;
}

}  // namespace

// Screens wider than the design width get an offset of 8; at or below it the offset is 0.
int TableOffsetX(const Table& t) { return t.platform.screen.width > 1024 ? 8 : 0; }
// Screens taller than the design height get an offset of 20; at or below it the offset is 0.
int TableOffsetY(const Table& t) { return t.platform.screen.height > 768 ? 20 : 0; }

void ChooseLayout(Table& t) {
  const ScreenSize s = t.platform.screen;
  // Either side being below 1024 by 768 picks the reduced scale for both axes.
  const bool reduced = s.width < 1024 || s.height < 768;
  t.ui.scaleX = t.ui.scaleY = reduced ? kReducedScale : 1.0;
  Form& f = t.window;
  f.left = 0;
  f.top = 0;
  // Up to the design size the form fills the screen, converted to twips; larger screens get the
  // fixed size of 15600 by 11940 twips.
  f.height = s.height <= 768 ? s.height * kTwipsPerPixel : 11940;
  f.width = s.width <= 1024 ? s.width * kTwipsPerPixel : 15600;
}

namespace {

// The side avatars sit inside their frames.
void PlaceSidePortraits(Table& t) {
  Form& f = t.window;
  // The frames were placed by the kPlaces loop, so this must run after it.
  const Widget& ml = f.w(kLeftPortraitFrame);
  const Widget& mr = f.w(kRightPortraitFrame);
  f.w(kLeftPortraitFrame).stretch = f.w(kRightPortraitFrame).stretch = true;
  // Put sets the scaled size; the position is then replaced with one 8 and 13 scaled pixels inside
  // the frame.
  Put(t, kPortrait, 1, 0, 0, 70, 62);
  f.w(kPortrait, 1).left = ml.left + 8 * t.ui.scaleX;
  f.w(kPortrait, 1).top = ml.top + 13 * t.ui.scaleY;
  Put(t, kPortrait, 5, 0, 0, 70, 62);
  f.w(kPortrait, 5).left = mr.left + 8 * t.ui.scaleX;
  f.w(kPortrait, 5).top = mr.top + 13 * t.ui.scaleY;
}

// The player texts of positions 1 and 5 are not scaled. They hang below the
// side frames at the table's outer edges, the right one mirrored so that its
// text ends at the edge; a long name reaches towards the card stack beside
// the frame, so the texts lie above the cards on a backing. The other
// positions show name, gold and level in three labels.
void PlaceSeatTexts(Table& t) {
  Form& f = t.window;
  const Widget& ml = f.w(kLeftPortraitFrame);
  for (auto [name, right] : {std::pair{kLeftSeatText, false}, std::pair{kRightSeatText, true}}) {
    Widget& n = f.w(name);
    n.kind = WidgetKind::Label;
    // Width and height stay in raw pixels, unscaled.
    n.width = 150;
    n.height = 60;
    // The right text's left edge is the scaled table width minus its own 150 pixels, so its right
    // edge meets the table's edge.
    n.left = right ? 1024 * t.ui.scaleX - n.width : 0;
    // Both texts hang below the left frame; this works for the right one too because both frames
    // share design y 300 and height 86.
    n.top = ml.top + ml.height;
    n.align = right ? TextAlign::Right : TextAlign::Left;
    n.transparent = false;
    n.z = kSeatTextZ;
  }
  // Positions 1 and 5 show the combined text instead, so their three separate labels are hidden.
  for (int i : {1, 5}) {
    f.w(kSeatName, i).visible = f.w(kSeatGold, i).visible = f.w(kSeatLevel, i).visible = false;
  }
  for (int i = 0; i < kSeats; ++i) {
    for (const char* label : {kSeatName, kSeatGold, kSeatLevel})
      f.w(label, i).kind = WidgetKind::Label;
  }
}

void PlaceButtons(Table& t) {
  Form& f = t.window;
  // Action buttons 1 and 2 follow button 0 at 1.3 widths.
  for (int i = 1; i <= 2; ++i) {
    // Each button copies the one before it, so the loop must run in order. With button 0 at left
    // 400 and width 60 at scale 1, button 1 sits at 478 and button 2 at 556.
    Widget& prev = f.w(kActionButton, i - 1);
    Widget& b = f.w(kActionButton, i);
    b.top = prev.top;
    b.left = prev.left + 1.3 * f.w(kActionButton, 0).width;
    b.width = prev.width;
    b.height = prev.height;
  }
  for (int i = 1; i <= 8; ++i) {
    // Main buttons 1 to 8 form two rows of four, 70 design pixels apart: 1 to 4 at y 699 and 5 to
    // 8 at y 731. Button 6, for example, sits at x 718.
    double x = 648 + 70 * ((i - 1) % 4);
    double y = i <= 4 ? 699 : 731;
    Put(t, kMainButton, i, x, y, 60, 30);
  }
}

void SetUpTextWidgets(Table& t) {
  Form& f = t.window;
  f.w(kTicker, 0).kind = f.w(kTicker, 1).kind = WidgetKind::List;
  f.w(kChatBox).kind = WidgetKind::TextBox;
  for (const char* label : {kRoomName, kWealthFactor, kShuffleText, kClockNumber}) {
    f.w(label).kind = WidgetKind::Label;
  }
  f.w(kStakeNote, 1).kind = f.w(kStakeNote, 2).kind = WidgetKind::Label;
  f.w(kStakeNote, 1).caption = "最少金币定倍数";
  f.w(kStakeNote, 2).caption = "个人金币数封顶";
  f.w(kClockNumber).fontSize = 16;
  // The room name's font size depends only on whether the scale is full.
  f.w(kRoomName).fontSize = t.ui.scaleX == 1.0 ? 12 : 10;
}

// The table picture and the bars lie under everything else; what belongs to
// a running hand, a seated player or an animation starts hidden.
void LayerAndHide(Table& t) {
  Form& f = t.window;
  // The backdrop, the bars and the room plate get negative z values, the backdrop lowest.
  f.w(kTableBackdrop).z = -1000;
  // The bars are placed here rather than in kPlaces.
  Put(t, kTopBar, 0, 0, 0, 1024, 96);
  Put(t, kBottomBar, 0, 0, 688, 1024, 80);
  f.w(kTopBar).z = f.w(kBottomBar).z = -900;
  f.w(kRoomPlate).z = -800;
  for (const char* name :
       {kShuffleText, kShuffleBanner, kSeatBrowser, kWealthIcon, kWealthFactor}) {
    f.w(name).visible = false;
  }
  for (int i = 1; i <= 2; ++i) f.w(kStakeNote, i).visible = false;
  for (int i = 0; i < kSeats; ++i) f.w(kReadyMark, i).visible = false;
}

}  // namespace

// Widgets are made in this order on their first use, which sets how they
// stack: the steps keep it.
void LayoutTable(Table& t) {
  // Every entry in kPlaces is placed first, because the later steps read the frames and action
  // button 0 that it positions.
  for (const Place& p : kPlaces) Put(t, p.name, p.index, p.x, p.y, p.w, p.h);
  PlaceSidePortraits(t);
  PlaceSeatTexts(t);
  PlaceButtons(t);
  SetUpTextWidgets(t);
  LayerAndHide(t);
}

}  // namespace vorlan

namespace vorlan {

void LoadTablePictures(Table& t) {
  Form& f = t.window;
  // Full scale picks the full table picture; any reduced scale picks the reduced one.
  const bool full = t.ui.scaleX == 1.0;
  // load marks the widget stretched unless told otherwise, and every call here keeps that default.
  auto load = [&](const char* name, int index, int number, bool stretch = true) {
    Widget& w = f.w(name, index);
    w.stretch = stretch;
    LoadResourcePicture(t, w, number);
  };
  load(kTableBackdrop, 0, full ? kTablePicture : kReducedTablePicture);
  load(kLeftPortraitFrame, 0, kLeftFramePicture);
  load(kRightPortraitFrame, 0, kRightFramePicture);
  load(kBottomBar, 0, kBottomBarPicture);
  load(kTopBar, 0, kTopBarPicture);
  load(kRoomPlate, 0, kRoomBarPicture);
  load(kClockFace, 0, kCountdownPicture);
  load(kWealthIcon, 0, kWealthPicture);
  load(kShuffleBanner, 0, kShufflePicture);
  load(kPropBank, 0, kBankPicture);
  load(kPhraseButton1, 0, t.ui.pictures.phraseNormal[0]);
  load(kPhraseButton2, 0, t.ui.pictures.phraseNormal[1]);
  load(kDealerHand, 0, t.ui.pictures.handMarker);
  load(kDealerHand, 1, t.ui.pictures.handMarker);
  // Action button i takes every third play-button picture: 0, 3 and 6.
  for (int i = 0; i < 3; ++i) load(kActionButton, i, t.ui.pictures.playButtons[3 * i]);
  // Pass marks exist only for positions 1 to kSeats-1, so picture index p-1 starts the table at
  // position 1.
  for (int p = 1; p < kSeats; ++p) load(kPassMark, p, t.ui.pictures.passMarks[p - 1]);
}

}  // namespace vorlan
