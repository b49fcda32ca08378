// Received chat frames on the table: the line composed for the history and
// the ticker, the phrase's voice and bubble, the blink of the chat button.
#pragma once

#include <string>

#include "app/table.h"
#include "protocol/messages.h"

namespace vorlan {

// The line a received chat message shows, before the word filter.
std::string ComposeChatLine(const Table& t, const ChatMsg& m);
void ShowChatMessage(Table& t, const Frame& f);
// A line into the history window and, cut to the ticker's width, the ticker
// (received chat, and the prop plug-in's lines). A player's line has its
// continuation lines indented in the history.
void ShowChatLine(Table& t, const std::string& line, bool fromPlayer = false);

}  // namespace vorlan
