// Chat's part of the start-up: its timer, the word list read from beside the
// program, the chat box's limit, and who reacts to which click and key.
#pragma once

#include "app/table.h"

namespace vorlan {

void SetUpChat(Table& t);

}  // namespace vorlan
