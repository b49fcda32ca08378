// Mouse and keyboard events as the screen hands them to the widget model.
#pragma once

#include <string>

namespace vorlan {

enum class MouseButton { None, Left, Right };

struct MouseEvent {
  enum class Kind { Move, Press, DoubleClick, Release } kind = Kind::Move;
  MouseButton button = MouseButton::None;
  double x = 0, y = 0;  // inside the widget
};

// Key codes the table reacts to (the values are the usual virtual-key codes).
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyAlt = 18;
// Letters use their upper-case character code ('A' .. 'Z').
inline constexpr int kKeyF1 = 112;

struct KeyEvent {
  int key = 0;       // one of the codes above, or 0 for a typed character
  std::string text;  // the typed character, UTF-8
  bool alt = false;
  std::string widget;  // the text box the key was typed into, or ""
};

}  // namespace vorlan
