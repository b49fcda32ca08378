// The two-line ticker `Sysmsg` below the table.
#pragma once

#include <string>

#include "app/table.h"

namespace vorlan {

// Clears ticker line `line` (0 or 1) and writes `text` into it.
void SetTickerLine(Table& t, int line, const std::string& text);
void ClearTicker(Table& t);
// The text of a ticker line ("" when empty).
std::string TickerLine(const Table& t, int line);

}  // namespace vorlan
