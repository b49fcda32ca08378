// The table window's geometry and the design positions of its widgets, for
// a 1024 x 768 table scaled by `scaleX` and `scaleY`.
#pragma once

#include "app/table.h"

namespace vorlan {

inline constexpr double kReducedScale = 0.78125;

// Chooses the scales from the screen size and sets the window geometry.
void ChooseLayout(Table& t);
// Places every widget of the table window by its design position.
void LayoutTable(Table& t);
// Left and top of the table picture inside the window, in pixels.
int TableOffsetX(const Table& t);
int TableOffsetY(const Table& t);

}  // namespace vorlan
