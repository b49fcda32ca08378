// The pump's job table: `TimerBong` (50 ms) runs the numbered jobs over the
// transport's rings and slots, sending at most one queued frame and
// dispatching at most one received frame per tick.
#pragma once

#include "app/table.h"
#include "transport/pump.h"

namespace vorlan {

// Enables or disables `TimerBong`. Inside a tick the wish is kept and applied
// when the tick ends (the pump is off while it ticks), so a teardown during a
// tick leaves the pump stopped.
void SetBongEnabled(Table& t, bool on);

// After every batch of events (see Platform::wakesPumpAfterEvents): a
// resting pump starts again once an event gave it something to do.
void PumpAfterEvents(Table& t);

// Socket data-arrival event.
void OnDataArrival(Table& t);
// One tick of `TimerBong`.
void TimerBongTick(Table& t);

// The jobs of slots 0 and 1 (exposed for tests).
void SendJob(Table& t);
void ReceiveJob(Table& t);

}  // namespace vorlan
