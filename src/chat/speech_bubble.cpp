#include "chat/speech_bubble.h"

#include <algorithm>

#include "protocol/game.h"
#include "ui/model/widget_names.h"
#include "ui/satellite_window.h"

namespace vorlan {
namespace {

// Sizes of the bubble pictures, used when the store cannot be asked.
constexpr int kBubbleSize[6][2] = {{174, 92}, {198, 92}, {208, 104}, {208, 104}, {208, 104}, {208, 104}};

// Where the phrase sits inside each bubble, in twips: full layout, then the
// reduced layout's left and extra drop (scaled by `scaleX`).
struct LabelPlace {
  int left, top, reducedLeft;
  bool dropsWhenReduced;
};
constexpr LabelPlace kLabel[6] = {{260, 180, 260, false}, {570, 350, 620, true}, {570, 620, 570, true},
                                  {450, 620, 450, true},  {370, 620, 470, true}, {270, 470, 270, true}};

void OffScreen(Form& f) { f.left = -2 * f.width; }

// A bubble shown anew goes in front of its band; the windows the user has
// open (sound settings, chat history, score board...) go in front of it.
void KeepOpenWindowsAbove(Table& t) {
  for (const auto& [name, form] : t.forms.all()) {
    if (form.get() == &t.window || form->borderless || !form->visible || !form->topmost) continue;
    ++form->raiseCount;
  }
}

// One bubble back with the table: still, transparent, shown and on top. It
// waits off the screen, where a window system without translucency shows no
// empty box either; the next phrase places it.
void RestoreBubble(Table& t, int p) {
  if (t.timers.fadeIn[p]) t.timers.fadeIn[p]->SetEnabled(false);
  Form& f = t.forms[BubbleName(p)];
  f.w(kBubbleText).caption.clear();
  OffScreen(f);
  SetWindowAlpha(f, 0);
  f.Show();
  SetTopmost(f, true);
  KeepOpenWindowsAbove(t);
}

}  // namespace

std::string BubbleName(int position) { return kBubbleWindows[position]; }

bool SetWindowAlpha(Form& f, int alpha) {
  f.alpha = std::clamp(alpha, 0, 255);
  return true;
}

void SetTopmost(Form& f, bool on) { f.topmost = on; }

std::vector<ShapeRect> BuildRegionFromPicture(const PixelImage& picture, Color key) {
  std::vector<ShapeRect> region;
  const int lastX = picture.width - 1, lastY = picture.height - 1;
  for (int y = 0; y <= lastY; ++y) {
    int x = 0;
    while (x <= lastX) {
      while (x <= lastX && picture.at(x, y) == key) ++x;
      const int start = x;
      while (x < lastX && !(picture.at(x, y) == key)) ++x;
      if (x > start) region.push_back({start, y, x - start, 1});
      if (x >= lastX) break;
    }
  }
  return region;
}

void EnsureBubble(Table& t, int p) {
  if (p < 0 || p >= kSeats) return;
  BubbleState& b = t.chat.bubbles[p];
  Form& f = t.forms[BubbleName(p)];
  if (b.built) {
    // Hidden with the table while it was away: back, still and transparent.
    if (!f.visible && !t.window.minimised) RestoreBubble(t, p);
    return;
  }
  b = BubbleState{};
  b.built = true;
  f.caption = "speakbox";
  f.borderless = true;
  std::optional<PixelImage> pixels;
  if (t.platform.picturePixels) pixels = t.platform.picturePixels(kBubblePictures[p]);
  const int width = pixels ? pixels->width : kBubbleSize[p][0];
  const int height = pixels ? pixels->height : kBubbleSize[p][1];
  f.width = width * kTwipsPerPixel;
  f.height = height * kTwipsPerPixel;
  Widget& back = f.w(kWindowBackground);
  PlaceWidget(back, WidgetKind::Picture, 0, 0, width, height);
  back.picture = kBubblePictures[p];
  back.z = -1000;
  // A picture that cannot be read leaves the bubble rectangular.
  f.shape = pixels && width > 0 && height > 0 ? BuildRegionFromPicture(*pixels, pixels->at(0, 0))
                                              : std::vector<ShapeRect>{};

  const double sx = t.ui.scaleX, sy = t.ui.scaleY;
  const bool reduced = sx < 1.0;
  const LabelPlace& at = kLabel[p];
  const double left = (reduced ? at.reducedLeft : at.left) * sx;
  const double top = at.top * sy + (reduced && at.dropsWhenReduced ? 50 * sx : 0);
  Widget& label = f.w(kBubbleText);
  PlaceWidget(label, WidgetKind::Label, left / kTwipsPerPixel, top / kTwipsPerPixel,
              width - 2 * left / kTwipsPerPixel, 24);
  label.caption = "  ";
  label.fontSize = 10.5;
  label.color = Color{20, 20, 20};

  OffScreen(f);
  f.top = 0;
  SetWindowAlpha(f, 0);
  SetTopmost(f, true);
  f.Show();
  KeepOpenWindowsAbove(t);
  if (!t.timers.fadeIn[p]) {
    t.timers.fadeIn[p] = t.platform.loop.CreateTimer(kFadeTickMs, [&t, p] { FadeTick(t, p); });
  }
  t.timers.fadeIn[p]->SetEnabled(true);
}

void showMe(Table& t, int seat, const std::string& phrase, int perc, int fadeIn, int fadeOut,
            int showTime) {
  if (seat < 0 || seat >= kSeats) return;
  Form& f = t.forms[BubbleName(seat)];
  const double sx = t.ui.scaleX, sy = t.ui.scaleY;
  const int L = t.window.left, T = t.window.top;
  const double side = 3000 * sy + 1100 * sx;
  const double places[6][2] = {{1500 * sx, 8550 * sy}, {1050 * sx, side},      {550 * sx, 1050 * sy},
                               {6150 * sx, 1050 * sy}, {10800 * sx, 1050 * sy},
                               {(sx < 1.0 ? 10200 : 11400) * sx, side}};
  f.left = L + static_cast<int>(places[seat][0]);
  f.top = T + static_cast<int>(places[seat][1]);
  BubbleState& b = t.chat.bubbles[seat];
  b.perc = static_cast<int16_t>(perc);
  b.fadeIn = static_cast<int16_t>(fadeIn);
  b.fadeOut = static_cast<int16_t>(fadeOut);
  b.showTime = static_cast<int16_t>(showTime);
  f.w(kBubbleText).caption = phrase;
  if (t.timers.fadeIn[seat]) t.timers.fadeIn[seat]->SetEnabled(true);
  b.alphaCounter = 0;
}

void FadeTick(Table& t, int p) {
  ++t.activity;
  BubbleState& b = t.chat.bubbles[p];
  Form& f = t.forms[BubbleName(p)];
  b.alphaCounter = static_cast<int16_t>(b.alphaCounter + b.fadeIn);
  if (b.alphaCounter < b.perc) SetWindowAlpha(f, b.alphaCounter);
  if (b.alphaCounter > b.perc + b.showTime) {
    b.perc = static_cast<int16_t>(b.perc - b.fadeOut);
    if (b.perc >= 0) SetWindowAlpha(f, b.perc);
    if (b.perc <= 1) {
      t.timers.fadeIn[p]->SetEnabled(false);
      f.w(kBubbleText).caption.clear();
      OffScreen(f);
    }
  }
}

void HideBubbles(Table& t) {
  for (int p = 0; p < kSeats; ++p) {
    if (t.chat.bubbles[p].built) t.forms[BubbleName(p)].Hide();
  }
}

void RestoreBubbles(Table& t) {
  for (int p = 0; p < kSeats; ++p) {
    if (t.chat.bubbles[p].built) RestoreBubble(t, p);
  }
}

void CloseBubbles(Table& t) {
  for (int p = 0; p < kSeats; ++p) {
    if (!t.chat.bubbles[p].built) continue;
    if (t.timers.fadeIn[p]) t.timers.fadeIn[p]->SetEnabled(false);
    t.chat.bubbles[p] = BubbleState{};
    Form& f = t.forms[BubbleName(p)];
    f.w(kBubbleText).caption.clear();
    f.Hide();
  }
}

}  // namespace vorlan
