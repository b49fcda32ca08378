// The table window's own border and title strip: the skin painted in nine
// slices, the icon, the caption, the minimise and close pictures, dragging
// by the title strip, and what minimising and restoring the window do.
#pragma once

#include <array>

#include "app/table.h"

namespace vorlan {

// Pictures of the window's own design.
inline constexpr int kSkinPicture = 440;       // 46 x 220
inline constexpr int kIconPicture = 441;       // 16 x 16
inline constexpr int kMinimisePictures = 442;  // normal, hover, pressed
inline constexpr int kClosePictures = 445;     // normal, hover, pressed

struct PixelRect {
  double left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// One rectangle of the skin copied onto the window, both in pixels: `to` in
// the window, `from` in the skin picture.
struct SkinSlice {
  PixelRect to, from;
};

// The nine-slice border (the inside is not painted) for a window of the
// given size in twips: the four corners, the top and bottom edges and the
// two side edges.
std::array<SkinSlice, 8> SkinSlices(int widthTwips, int heightTwips);

// True when the window is larger than the table picture and so has a border
// to paint: only then are the skin and the title strip shown.
bool HasBorder(const Table& t);

// Paints the border and places the title widgets (run after the layout).
void PaintSkin(Table& t);

// Both title buttons back to their normal pictures, when the pointer has
// left them (over the window background, the title strip or the table).
void RestoreTitleButtons(Table& t);


// The window was minimised or restored, by us or by the window system.
void OnTableWindowState(Table& t, bool minimised);

// Registers the title strip's mouse handlers and the table's F1 key.
void RegisterWindowChromeInput(Table& t);

}  // namespace vorlan
