/*
 * Builds and manages the chat history window. TalkWindow builds it on first use and is called by
 * every other function here. PlaceOverTable positions it, ToggleTalkWindow shows or hides it,
 * AddHistoryLine wraps lines into it, and TalkWindowKey closes it on Alt then C.
 */
#include "chat/talk_window.h"

#include <algorithm>

#include "chat/chat_lines.h"
#include "ui/layout.h"
#include "ui/model/widget_names.h"
#include "ui/satellite_window.h"

namespace vorlan {
namespace {

constexpr int kBackground = 450;
// Low enough to end above the phrase buttons, the ticker and the chat box in
// both layouts.
constexpr int kWidth = 340, kHeight = 150;
constexpr int kLineHeight = 15;

}  // namespace

Form& TalkWindow(Table& t) {
  Form& f = t.forms[kTalkWindow];
  // An empty caption marks a window that has not been built yet.
  if (f.caption.empty()) {
    SetUpSatelliteFrame(f, "聊天", kBackground, kWidth, kHeight);
    Widget& list = f.w(kHistoryList);
    // The list is inset 8 px at the sides, 30 px at the top and 8 px at the bottom: 324 × 112 px,
    // or 7 lines of 15 px.
    PlaceWidget(list, WidgetKind::List, 8, 30, kWidth - 16, kHeight - 38);
    list.lineHeight = kLineHeight;
    list.color = Color{30, 30, 30};
    list.transparent = false;
    Widget& close = f.w(kTalkClose);
    PlaceWidget(close, WidgetKind::Label, kWidth - 44, 4, 36, 22);
    close.caption = "关闭";
    close.color = Color{255, 255, 255};
  }
  return f;
}

void PlaceOverTable(Table& t, Form& f) {
  const Form& w = t.window;
  double left, top;
  // The reduced layout takes fractions of the table window. The full layout takes fractions of the
  // backdrop picture, in pixels, and converts them to twips.
  if (t.ui.scaleX < 1.0) {
    left = w.left + 0.27 * w.width;
    top = w.top + 0.60 * w.height;
  } else {
    const Widget& pic = t.window.w(kTableBackdrop);
    left = w.left + (TableOffsetX(t) + pic.left + 0.30 * pic.width) * kTwipsPerPixel;
    top = w.top + (TableOffsetY(t) + pic.top + 0.66 * pic.height) * kTwipsPerPixel;
  }
  // Only the right and bottom edges of the table window limit the placement.
  f.left = static_cast<int>(std::min(left, static_cast<double>(w.left + w.width - f.width)));
  f.top = static_cast<int>(std::min(top, static_cast<double>(w.top + w.height - f.height)));
}

void ToggleTalkWindow(Table& t) {
  Form& f = TalkWindow(t);
  if (f.visible) {
    f.Hide();
    return;
  }
  // The phrase window is hidden so the two windows, which share this placement, never overlap.
  t.forms[kPhraseWindow].Hide();
  PlaceOverTable(t, f);
  f.topmost = true;
  f.Show();
}

void AddHistoryLine(Table& t, const std::string& line, bool fromPlayer) {
  Widget& list = TalkWindow(t).w(kHistoryList);
  AddWrappedLines(list, line, kHistoryWidth, fromPlayer ? kPlayerLineIndent : "");
  ScrollToLastLine(list);
}

void TalkWindowKey(Table& t, const KeyEvent& e) {
  // Any other key clears the Alt flag, so C closes the window only directly after Alt or while Alt
  // is held.
  if (e.key == kKeyAlt) {
    t.chat.altPressed = true;
    return;
  }
  const bool isC = e.key == 'C' || e.text == "c" || e.text == "C";
  if (isC && (t.chat.altPressed || e.alt)) TalkWindow(t).Hide();
  t.chat.altPressed = false;
}

}  // namespace vorlan
