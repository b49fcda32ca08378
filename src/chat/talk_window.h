// The chat history window `Talk` (caption "聊天") with its list `Text1`,
// and the placement it shares with the canned-phrase window.
#pragma once

#include "app/table.h"

namespace vorlan {

inline constexpr int kHistoryWidth = 44;     // display columns per history line
inline constexpr std::size_t kHistoryLimit = 100;  // lines kept until the next key press

// The window, built on first use.
Form& TalkWindow(Table& t);
// Shows the history window (hiding the canned phrases) or hides it.
void ToggleTalkWindow(Table& t);
// Where a player's line goes on after the first history line: indented, so
// that no part of it starts where the server's notices start.
inline constexpr const char* kPlayerLineIndent = "    ";
// Adds a line to the history, wrapped, and scrolls to it; a player's line
// indents its continuation lines.
void AddHistoryLine(Table& t, const std::string& line, bool fromPlayer = false);
// Puts a window over the table picture's lower middle: 30 % across and 66 %
// down the table picture, or 27 % / 60 % of the table window in the reduced
// layout. Kept inside the table window so a tall window stays whole.
void PlaceOverTable(Table& t, Form& f);
// A key was pressed in the history window: Alt and then C closes it.
void TalkWindowKey(Table& t, const KeyEvent& e);

}  // namespace vorlan
