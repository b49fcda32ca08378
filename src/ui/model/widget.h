// One widget of the retained widget model: plain properties that the logic
// sets and the platform's renderer draws. Nothing here draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

enum class WidgetKind { Picture, Label, List, TextBox, Button };

struct Color {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Color&) const = default;
};

// Where a label's text sits across its box.
enum class TextAlign : uint8_t { Left, Right, Centre };

struct Widget {
  WidgetKind kind = WidgetKind::Picture;
  bool visible = true;
  bool enabled = true;
  // Position and size in the pixels of the table picture (doubles: the
  // reduced layout scales by 0.78125 and keeps the fraction).
  double left = 0, top = 0, width = 0, height = 0;
  int picture = 0;  // picture number in the picture store; 0 = none
  bool stretch = false;
  // The part of the picture drawn into the box, in the picture's pixels; an
  // empty part draws the whole picture (the skin's border slices use it).
  double sourceLeft = 0, sourceTop = 0, sourceWidth = 0, sourceHeight = 0;
  std::string caption;  // label text, text box content
  Color color{0, 0, 0};
  bool transparent = true;  // labels: no background; else a dark backing behind the text
  TextAlign align = TextAlign::Left;  // labels: each line's place across the box
  double fontSize = 9;
  int z = 0;  // higher draws later
  std::string tooltip;
  std::vector<std::string> items;  // list boxes
  int topIndex = 0;
  int lineHeight = 0;  // list boxes: pixels per line; 0 = one line fills the box
  int selected = -1;   // list boxes: the highlighted line; -1 = none
  int maxLength = 0;   // text boxes: most characters the user can type; 0 = no limit

  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

}  // namespace vorlan
