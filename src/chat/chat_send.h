// Typed chat going out: the chat box `Chat`, its flood limit, and
// addressing a line to one player by clicking their avatar.
#pragma once

#include <string>

#include "app/table.h"

namespace vorlan {

inline constexpr int kChatFloodMs = 800;  // `TimerChat`: one Enter-sent line per 800 ms
inline constexpr int kChatBoxChars = 100;
inline constexpr const char* kFloodNotice = "（发送消息太快！）";
// Typed as a line, it takes the table out of auto-play and shortens the turn.
inline constexpr const char* kHiddenCode = "qoblentvam";
inline constexpr const char* kHiddenCodeLine = "想睡觉啦! Zzz...";

// The name chat shows for screen position p: the nickname, else the account
// name; "" when nobody sits there.
std::string PlayerName(const Table& t, int position);
// Sends the chat box's line. From the Enter key (`byEnter`) the flood limit
// and the hidden code apply and watching mode sends nothing; the send
// button has neither limit nor code.
void SendTypedChat(Table& t, bool byEnter);
// `TimerChat`'s tick: Enter may send again.
void ChatTimerTick(Table& t);
// A click (or double click) on the avatar at position 1..5 starts or
// re-addresses a line "你对name说 ：".
void AddressPlayer(Table& t, int position, bool doubleClick);

}  // namespace vorlan
