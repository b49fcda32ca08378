// Chat lines as the table shows them: wrapped into a list, pushed into the
// two-line ticker.
#pragma once

#include <string>

#include "app/table.h"

namespace vorlan {

// Adds `text` to `list` as lines of at most about `width` display columns (a
// double-byte character counts 2): a line ends with the character that
// brings it to `width` or more. Each line gets one blank appended. The text
// ends at its first NUL character. Every line after the first starts with
// `indent`, which counts towards the width.
void AddWrappedLines(Widget& list, const std::string& text, int width, const std::string& indent = {});
// What a player's line keeps of what was typed: no control or invisible
// formatting characters, and every run of blanks (tabs and line breaks
// included) one single blank.
std::string CleanPlayerText(const std::string& utf8);
// Scrolls a list so that its last line is in view.
void ScrollToLastLine(Widget& list);
// Puts a line into the ticker `Sysmsg`: the first line fills the upper box,
// the second the lower one, and from then on each new line moves the lower
// line up.
void PushTicker(Table& t, const std::string& line);
// The first `count` characters of a text.
std::string FirstChars(const std::string& text, std::size_t count);

}  // namespace vorlan
