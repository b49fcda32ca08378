/*
 * Formats chat text for the table's history list and ticker. Every function steps through whole
 * UTF-8 characters with SplitChars, so no character is ever cut in half. AddWrappedLines and
 * ScrollToLastLine fill and scroll a list, CleanPlayerText strips a player's text, and PushTicker
 * and FirstChars feed the two-line ticker.
 */
#include "chat/chat_lines.h"

#include <algorithm>

#include "protocol/gbk.h"
#include "protocol/messages.h"
#include "ui/ticker.h"

namespace vorlan {

void AddWrappedLines(Widget& list, const std::string& text, int width, const std::string& indent) {
  const std::string whole = text.substr(0, text.find('\0'));
  std::string line;
  int columns = 0;
  bool open = false;  // the line holds characters of the text
  for (std::string_view ch : SplitChars(whole)) {
    line += ch;
    open = true;
    columns += DisplayColumns(ch);
    // The width is checked after the character is added, so a line can run one column over.
    // Example: with width 44, a line at 43 columns plus a double-byte character ends at 45.
    if (columns >= width) {
      list.items.push_back(line + " ");
      line = indent;
      // The indent counts towards the width, so a 4-blank indent leaves 40 columns for text.
      columns = DisplayColumns(indent);
      open = false;
    }
  }
  // A line holding only the indent is never pushed, so text ending exactly at the width adds no
  // empty line, and empty text adds nothing.
  if (open) list.items.push_back(line + " ");
}

namespace {

// The code point of one UTF-8 character (as SplitChars cuts them).
char32_t CodePoint(std::string_view ch) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(ch[i]); };
  if (ch.size() == 1) return b(0);
  // The byte length picks the mask for the lead byte; the continuation bytes each give 6 bits.
  if (ch.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (ch.size() == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

bool IsBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// Controls, and characters that draw nothing but can reorder or hide text.
bool IsInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace

std::string CleanPlayerText(const std::string& utf8) {
  std::string out;
  bool blank = false;
  for (std::string_view ch : SplitChars(utf8)) {
    const char32_t c = CodePoint(ch);
    if (IsBlank(c)) {
      blank = true;
      continue;
    }
    if (IsInvisible(c)) continue;
    if (blank) out += ' ';
    blank = false;
    out += ch;
  }
  if (blank) out += ' ';
  return out;
}

void ScrollToLastLine(Widget& list) {
  const int count = static_cast<int>(list.items.size());
  // Example: height 112 and lineHeight 15 show 7 lines, so 20 items give topIndex 13.
  const int visible = list.lineHeight > 0 ? std::max(1, static_cast<int>(list.height) / list.lineHeight) : 1;
  list.topIndex = std::max(0, count - visible);
}

void PushTicker(Table& t, const std::string& line) {
  const std::string upper = TickerLine(t, 0), lower = TickerLine(t, 1);
  // The ticker's own two lines are its state. If the upper line is empty but the lower one is not,
  // the else branch moves the lower line up.
  if (lower.empty() && upper.empty()) {
    SetTickerLine(t, 0, line);
  } else if (lower.empty()) {
    SetTickerLine(t, 1, line);
  } else {
    SetTickerLine(t, 0, lower);
    SetTickerLine(t, 1, line);
  }
}

std::string FirstChars(const std::string& text, std::size_t count) {
  std::string out;
  for (std::string_view ch : SplitChars(text)) {
    // The check happens before the decrement, so a count of 0 returns "".
    if (count-- == 0) break;
    out += ch;
  }
  return out;
}

}  // namespace vorlan
