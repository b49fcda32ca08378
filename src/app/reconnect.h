// Reconnecting after the line went down during a hand: an attempt every
// three seconds with the login frame turned into the reconnect request, at
// most 21 of them.
#pragma once

#include <cstdint>

#include "app/table.h"

namespace vorlan {

inline constexpr int kReconnectIntervalMs = 3000;
inline constexpr uint16_t kMaxReconnectAttempts = 21;

// From the connection monitor: the first attempt comes one interval later.
void StartReconnect(Table& t);
// The attempt timer's tick.
void ReconnectTick(Table& t);
// One attempt: closes the socket and opens the connection again, directly
// or through the proxy; the connect job then sends the reconnect request.
void SendReconnect(Table& t);
// Stops the attempts (teardown, or the line is back).
void StopReconnect(Table& t);

}  // namespace vorlan
