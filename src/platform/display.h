// Whether a window can be opened here, asked before Qt starts: without a
// display Qt's platform plugin aborts the program with a long message
// instead of our one line.
#pragma once

namespace vorlan {

// True when QT_QPA_PLATFORM names a platform that needs no display
// (offscreen and the like), or the display it needs (DISPLAY for xcb,
// WAYLAND_DISPLAY for wayland, either when none is named) is set.
bool DisplayAvailable();

}  // namespace vorlan
