// Leaving the table: the leave frame goes straight to the socket.
#pragma once

#include "app/table.h"

namespace vorlan {

// Sends the leave frame (when connected) and stops the table's timers.
void LeaveTable(Table& t);

}  // namespace vorlan
