// The table clock: the chat-button blink (job 3), the turn countdown (job 6)
// and the ready countdown (job 7).
#pragma once

#include "app/table.h"

namespace vorlan {

void ChatButtonBlink(Table& t);
void TurnCountdown(Table& t);
void ReadyCountdown(Table& t);
void HideCountdown(Table& t);
// Shows `countdown` in the number label, red below 6 and green otherwise.
void ShowCountdownNumber(Table& t);

}  // namespace vorlan
