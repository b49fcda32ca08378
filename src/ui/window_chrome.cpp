#include "ui/window_chrome.h"

#include "chat/speech_bubble.h"
#include "props/prop_host.h"
#include "ui/layout.h"
#include "ui/main_buttons.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"

namespace vorlan {
namespace {

constexpr const char* kTitleButtons[2] = {kMinimiseButton, kCloseButton};
constexpr int kMinimise = 0, kClose = 1;
// Elements 1, 2 and 3 of a title button hold these pictures.
enum TitlePicture { kNormal = 1, kHover = 2, kPressed = 3 };

PixelRect Pixels(double left, double top, double width, double height) {
  return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
          height / kTwipsPerPixel};
}

// Title widgets are given in window twips; widgets live in the table
// picture's pixels, which start inside the border.
void PlaceInWindow(Table& t, Widget& w, double left, double top, double width, double height) {
  const PixelRect r = Pixels(left, top, width, height);
  w.left = r.left - TableOffsetX(t);
  w.top = r.top - TableOffsetY(t);
  w.width = r.width;
  w.height = r.height;
}

void ShowTitlePicture(Table& t, int button, TitlePicture which) {
  Form& f = t.window;
  f.w(kTitleButtons[button]).picture = f.w(kTitleButtons[button], which).picture;
}

void TitleButtonMouse(Table& t, int button, const MouseEvent& e) {
  UiState& ui = t.ui;
  switch (e.kind) {
    case MouseEvent::Kind::Move:
      if (ui.titleButtonsNormal) {
        ShowTitlePicture(t, button, kHover);
        ui.titleButtonsNormal = false;
      }
      return;
    case MouseEvent::Kind::Press:
    case MouseEvent::Kind::DoubleClick:
      if (e.button != MouseButton::Left) return;
      ShowTitlePicture(t, button, kPressed);
      ui.titleButtonDown = button;
      return;
    case MouseEvent::Kind::Release: {
      if (e.button != MouseButton::Left) return;
      ShowTitlePicture(t, button, kHover);
      // A click is a press and a release on the same button.
      const bool click = ui.titleButtonDown == button;
      ui.titleButtonDown = -1;
      if (!click) return;
      // Minimising by the title strip is the minimise button of the table.
      MainButtonClick(t, button == kClose ? MainButton::Leave : MainButton::Hide);
      return;
    }
  }
}

void HideSatelliteWindows(Table& t) {
  for (const char* name : {kTalkWindow, kPhraseWindow, kSoundSettingsWindow, kHeroWindow,
                           kScoreWindow, kPlayerInfoWindow}) {
    t.forms[name].Hide();
  }
}

// The title buttons' size on screen, in twips.
constexpr int kButtonWidth = 20 * kTwipsPerPixel, kButtonHeight = 16 * kTwipsPerPixel;

// The skin's eight slices, each stretched over its part of the frame; shown
// only when the window has a border.
void PlaceSkinParts(Table& t, bool border) {
  Form& f = t.window;
  Widget& skin = f.w(kSkin);
  skin.picture = kSkinPicture;
  skin.visible = false;
  const auto slices = SkinSlices(f.width, f.height);
  for (int i = 0; i < static_cast<int>(slices.size()); ++i) {
    Widget& part = f.w(kSkinPart, i);
    const SkinSlice& s = slices[i];
    PlaceInWindow(t, part, s.to.left * kTwipsPerPixel, s.to.top * kTwipsPerPixel,
                  s.to.width * kTwipsPerPixel, s.to.height * kTwipsPerPixel);
    part.picture = skin.picture;
    part.stretch = true;
    part.sourceLeft = s.from.left;
    part.sourceTop = s.from.top;
    part.sourceWidth = s.from.width;
    part.sourceHeight = s.from.height;
    part.z = -2000;
    part.visible = border;
  }
}

void PlaceWindowIcon(Table& t) {
  Widget& icon = t.window.w(kWindowIcon);
  icon.picture = kIconPicture;
  icon.stretch = true;
  PlaceInWindow(t, icon, 50, 50, 240, 240);
}

// The minimise and close buttons at the strip's right end, in their normal
// picture; returns the minimise button's left edge in twips.
double PlaceTitleButtons(Table& t) {
  Form& f = t.window;
  // Elements 1..3 keep the pictures; element 0 is the button on screen.
  for (int b : {kMinimise, kClose}) {
    const int first = b == kClose ? kClosePictures : kMinimisePictures;
    for (int k = kNormal; k <= kPressed; ++k) {
      Widget& held = f.w(kTitleButtons[b], k);
      held.picture = first + (k - kNormal);
      held.visible = false;
    }
  }
  const double closeLeft = f.width - kButtonWidth - 70;
  const double minimiseLeft = closeLeft - kButtonWidth - 30;
  PlaceInWindow(t, f.w(kCloseButton), closeLeft, 25, kButtonWidth, kButtonHeight);
  PlaceInWindow(t, f.w(kMinimiseButton), minimiseLeft, 25, kButtonWidth, kButtonHeight);
  for (int b : {kMinimise, kClose}) {
    f.w(kTitleButtons[b]).stretch = true;
    ShowTitlePicture(t, b, kNormal);
    f.BringToFront(kTitleButtons[b]);
  }
  t.ui.titleButtonsNormal = true;
  t.ui.titleButtonDown = -1;
  return minimiseLeft;
}

// The strip that moves the window, and the caption on it, up to the buttons.
void PlaceTitleTexts(Table& t, double minimiseLeft) {
  Form& f = t.window;
  Widget& move = f.w(kTitleStrip);
  move.kind = WidgetKind::Label;
  PlaceInWindow(t, move, 290, 0, minimiseLeft - 290, kButtonHeight + 50);

  Widget& caption = f.w(kTitleText);
  caption.kind = WidgetKind::Label;
  caption.caption = f.caption;
  caption.color = Color{255, 255, 255};
  caption.fontSize = 9;
  PlaceInWindow(t, caption, 300, 25, minimiseLeft - 300 - 60, kButtonHeight);
}

}  // namespace

std::array<SkinSlice, 8> SkinSlices(int W, int H) {
  // Twips, as the skin's table gives them: a 120-twip frame, a 300-twip
  // title strip; the source edges are stretched along the window.
  return {{
      {Pixels(0, 0, 120, 300), Pixels(0, 0, 120, 300)},
      {Pixels(120, 0, W - 240, 300), Pixels(120, 0, 120, 300)},
      {Pixels(W - 120, 0, 120, 300), Pixels(570, 0, 120, 300)},
      {Pixels(0, 300, 120, H - 420), Pixels(0, 300, 120, 2880)},
      {Pixels(W - 120, 300, 120, H - 420), Pixels(570, 300, 120, 2880)},
      {Pixels(0, H - 120, 120, 120), Pixels(0, 3180, 120, 120)},
      {Pixels(120, H - 120, W - 240, 120), Pixels(120, 3180, 120, 120)},
      {Pixels(W - 120, H - 120, 120, 120), Pixels(570, 3180, 120, 120)},
  }};
}

bool HasBorder(const Table& t) { return TableOffsetX(t) > 0 && TableOffsetY(t) > 0; }

void PaintSkin(Table& t) {
  const bool border = HasBorder(t);
  PlaceSkinParts(t, border);
  PlaceWindowIcon(t);
  const double minimiseLeft = PlaceTitleButtons(t);
  PlaceTitleTexts(t, minimiseLeft);
  for (const char* name : {kWindowIcon, kMinimiseButton, kCloseButton, kTitleStrip, kTitleText}) {
    t.window.w(name).visible = border;
  }
}

void RestoreTitleButtons(Table& t) {
  if (t.ui.titleButtonsNormal) return;
  t.ui.titleButtonsNormal = true;
  ShowTitlePicture(t, kMinimise, kNormal);
  ShowTitlePicture(t, kClose, kNormal);
}

void OnTableWindowState(Table& t, bool minimised) {
  ++t.activity;
  t.window.minimised = minimised;
  if (minimised) {
    HideBubbles(t);
    HideSatelliteWindows(t);
    return;
  }
  // Back in front of the lobby, which steps aside; the plug-in puts its
  // windows back beside the table; the speech bubbles come back.
  t.window.focused = true;
  RestoreBubbles(t);
  t.hooks.minimizeLobby(t);
  if (t.ended) return;
  PropFixBuffPos(t);
  // Auto-play that F1 or the timeouts switched on ends with the user's return.
  if (t.table.timeoutAutoPlay) {
    t.table.autoPlay = false;
    t.table.turnSeconds = 10;
    t.table.timeoutAutoPlay = false;
  }
}

void RegisterWindowChromeInput(Table& t) {
  for (int b : {kMinimise, kClose}) {
    t.input.OnMouse(kTableWindow, kTitleButtons[b], [b](Table& t, int index, const MouseEvent& e) {
      if (index == 0) TitleButtonMouse(t, b, e);
    });
  }
  t.input.OnMouse(kTableWindow, kTitleStrip, [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) {
      RestoreTitleButtons(t);
      t.window.moveCursor = false;
      return;
    }
    // Only the left button drags; the window system moves the window.
    if (e.kind != MouseEvent::Kind::Press || e.button != MouseButton::Left) return;
    t.forms[kTalkWindow].Hide();
    t.window.moveCursor = true;
    if (t.platform.startCaptionDrag) t.platform.startCaptionDrag(t.window.name());
  });
  t.input.OnMouse(kTableWindow, kSkinPart, [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) RestoreTitleButtons(t);
  });
  t.input.OnKey(kTableWindow, [](Table& t, const KeyEvent& k) {
    if (k.key == kKeyF1) BossKey(t);
  });
}

}  // namespace vorlan
