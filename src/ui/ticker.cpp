/*
 * Each ticker line is the list widget kTicker at index `line`, its text kept as the list's single
 * item.
 */
#include "ui/ticker.h"

#include "ui/model/widget_names.h"

namespace vorlan {

void SetTickerLine(Table& t, int line, const std::string& text) {
  Widget& list = t.window.w(kTicker, line);
  list.items.clear();
  list.items.push_back(text);
}

void ClearTicker(Table& t) {
  t.window.w(kTicker, 0).items.clear();
  t.window.w(kTicker, 1).items.clear();
}

std::string TickerLine(const Table& t, int line) {
  const Widget* list = t.window.find(kTicker, line);
  // A line never written or cleared reads as empty.
  return (list && !list->items.empty()) ? list->items.back() : std::string();
}

}  // namespace vorlan
