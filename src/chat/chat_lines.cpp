#include "chat/chat_lines.h"

#include <algorithm>

#include "protocol/gbk.h"
#include "protocol/messages.h"
#include "ui/ticker.h"

namespace vorlan {

void AddWrappedLines(Widget& list, const std::string& text, int width) {
  const std::string whole = text.substr(0, text.find('\0'));
  std::string line;
  int columns = 0;
  for (std::string_view ch : SplitChars(whole)) {
    line += ch;
    columns += DisplayColumns(ch);
    if (columns >= width) {
      list.items.push_back(line + " ");
      line.clear();
      columns = 0;
    }
  }
  if (!line.empty()) list.items.push_back(line + " ");
}

void ScrollToLastLine(Widget& list) {
  const int count = static_cast<int>(list.items.size());
  const int visible = list.lineHeight > 0 ? std::max(1, static_cast<int>(list.height) / list.lineHeight) : 1;
  list.topIndex = std::max(0, count - visible);
}

void PushTicker(Table& t, const std::string& line) {
  const std::string upper = TickerLine(t, 0), lower = TickerLine(t, 1);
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
    if (count-- == 0) break;
    out += ch;
  }
  return out;
}

}  // namespace vorlan
