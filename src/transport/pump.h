// The pump: two rings of frames and the 50 ms timer `TimerBong` that sends at
// most one queued frame and dispatches at most one received frame per tick,
// and drives the other numbered jobs of the table.
#pragma once

#include "app/table.h"

namespace vorlan {

inline constexpr int kPumpIntervalMs = 50;

void ResetRings(Table& t);
void ArmJob(Table& t, int slot);
void DisableJob(Table& t, int slot, bool zeroCounter = false);
// Enables or disables `TimerBong`. Inside a tick the wish is kept and applied
// when the tick ends (the pump is off while it ticks), so a teardown during a
// tick leaves the pump stopped.
void SetBongEnabled(Table& t, bool on);

// Queues one frame (a typed chat frame is packed from `pendingChatText` first).
void SendFrame(Table& t, Frame& frame);
// Socket data-arrival event.
void OnDataArrival(Table& t);
// One tick of `TimerBong`.
void TimerBongTick(Table& t);

// The jobs of slots 0 and 1 (exposed for tests).
void SendJob(Table& t);
void ReceiveJob(Table& t);

}  // namespace vorlan
