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
// Picture numbers of the table's own design pictures.
inline constexpr int kTablePicture = 410;
inline constexpr int kReducedTablePicture = 411;
inline constexpr int kLeftFramePicture = 412;
inline constexpr int kRightFramePicture = 413;
inline constexpr int kBottomBarPicture = 420;
inline constexpr int kTopBarPicture = 421;
inline constexpr int kRoomBarPicture = 422;
inline constexpr int kCountdownPicture = 430;
inline constexpr int kWealthPicture = 431;
inline constexpr int kShufflePicture = 432;

// Loads the design pictures into the laid-out widgets (after the picture
// tables are built).
void LoadTablePictures(Table& t);
// Left and top of the table picture inside the window, in pixels.
int TableOffsetX(const Table& t);
int TableOffsetY(const Table& t);

}  // namespace vorlan
