// A line the plug-in wants in the chat: into the history and the ticker,
// as received chat lines go, without filter or name.
#pragma once

#include <string>

#include "app/table.h"

namespace vorlan {

inline constexpr int kChatHistoryColumns = 44;
inline constexpr int kTickerChars = 45;

void ShowPropChatLine(Table& t, const std::string& text);
// The two halves of it: the history (wrapped, scrolled to the end) and the
// ticker.
void AddPropHistoryLine(Table& t, const std::string& text);
void PushPropTicker(Table& t, const std::string& line);

}  // namespace vorlan
