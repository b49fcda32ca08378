#include "app/pump_jobs.h"

#include <cstdio>

#include "app/connection.h"
#include "app/lobby.h"
#include "app/proxy.h"
#include "protocol/messages.h"
#include "table/clock.h"
#include "table/dispatch.h"
#include "props/prop_host.h"

namespace vorlan {
namespace {

// Threshold of each slot's counter; 0 = the slot runs no job.
constexpr uint16_t kThreshold[kJobSlots] = {1, 2, 4, 8, 0, 2, 20, 20, 0, 0};
constexpr int kJobOrder[] = {kJobSend, kJobReceive, kJobConnect, kJobBlink,
                             kJobTurnCountdown, kJobReadyCountdown, kJobMonitor};

bool RunJob(Table& t, int slot) {
  const PumpJob& job = t.link.jobs[slot];
  if (!job.enabled || job.counter < kThreshold[slot]) return false;
  if ((slot == kJobTurnCountdown || slot == kJobReadyCountdown) && !t.table.countdownsEnabled) {
    return false;
  }
  // The send, receive and monitor jobs run on nearly every tick; they count
  // as table work only when they change what the table shows, so an idle
  // table leaves the screen alone.
  if (slot != kJobSend && slot != kJobReceive && slot != kJobMonitor) ++t.activity;
  switch (slot) {
    case kJobSend: SendJob(t); break;
    case kJobReceive: ReceiveJob(t); break;
    case kJobConnect: ConnectJob(t); break;
    case kJobBlink: ChatButtonBlink(t); break;
    case kJobTurnCountdown: TurnCountdown(t); break;
    case kJobReadyCountdown: ReadyCountdown(t); break;
    case kJobMonitor: ConnectionMonitor(t); break;
  }
  return true;
}

// True when a tick would change nothing: no frame waits either way, no job
// runs but the send, receive and monitor jobs, no hand for the watchdog to
// count, no proxy handshake or prop plug-in to poll, and the monitor would
// find the line up. Everything that changes one of these is an event.
bool PumpIdle(const Table& t) {
  const Link& link = t.link;
  if (link.sendRing.Waiting() > 0 || link.receiveRing.Waiting() > 0) return false;
  for (int slot = 0; slot < kJobSlots; ++slot) {
    const bool quietWhenEmpty = slot == kJobSend || slot == kJobReceive || slot == kJobMonitor;
    if (!quietWhenEmpty && link.jobs[slot].enabled) return false;
  }
  return !t.table.handRunning && link.receiveMode == ReceiveMode::kDirect && !t.props.propPumpOn &&
         t.platform.socket.State() == SocketState::Connected;
}

// A seated table between hands would otherwise wake 20 times a second to
// find nothing to do.
void RestIfIdle(Table& t) {
  Link& link = t.link;
  if (!t.platform.wakesPumpAfterEvents || !link.bongWanted || !PumpIdle(t)) return;
  link.bongResting = true;
  t.timers.bong->SetEnabled(false);
}

}  // namespace

void SetBongEnabled(Table& t, bool on) {
  t.link.bongWanted = on;
  t.link.bongResting = false;
  if (t.timers.bong && (!t.link.bongInTick || !on)) t.timers.bong->SetEnabled(on);
}

void PumpAfterEvents(Table& t) {
  Link& link = t.link;
  if (!link.bongResting || t.ended || PumpIdle(t)) return;
  link.bongResting = false;
  if (t.timers.bong && link.bongWanted) t.timers.bong->SetEnabled(true);
}

void OnDataArrival(Table& t) {
  ++t.activity;
  std::vector<uint8_t> bytes = t.platform.socket.ReadAll();
  if (t.link.receiveMode == ReceiveMode::kProxyHandshake) {
    OnProxyData(t, bytes);
    return;
  }
  if (!StoreArrivedBytes(t.link, bytes)) {
    std::fprintf(stderr, "vorlan: receive buffer overflow, leaving the table\n");
    ReturnToLobby(t);
    EndProgram(t, kExitRingOverflow);
  }
}

void SendJob(Table& t) {
  // Queued frames wait for the login frame of the next connection rather
  // than vanish into a closed socket or a proxy handshake.
  if (!LoginSent(t)) return;
  std::optional<Frame> f = TakeFrameToSend(t.link);
  if (!f) return;
  t.platform.socket.Send(f->data(), f->size());
  // The leave notice went out through the ring: back to the lobby.
  if (IsType(*f, MsgType::TableNotice) && NoticeKindOf(*f) == notice::kStatus) {
    ++t.activity;
    BackToLobbyOrEnd(t);
  }
}

void ReceiveJob(Table& t) {
  WatchdogStep(t);
  if (t.ended) return;
  Link& link = t.link;
  if (link.receiveRing.Waiting() >= kFrameSize) {
    ++t.activity;
    if (std::optional<Frame> f = TakeReceivedFrame(link)) DispatchFrame(t, *f);
    if (t.table.handRunning) link.watchdogCount = 0;
  }
  link.jobs[kJobReceive].counter = link.receiveRing.Waiting() >= kFrameSize ? 1 : 0;
}

void TimerBongTick(Table& t) {
  // A tick never runs inside another (a job that waits pumping events lets
  // timers fire): the pump counts as disabled for the length of the tick.
  if (t.ended || t.link.bongInTick) return;
  Link& link = t.link;
  link.bongInTick = true;
  link.bongWanted = true;
  for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 9}) ++link.jobs[slot].counter;
  CheckProxyDeadline(t);
  for (int slot : kJobOrder) {
    bool ran = RunJob(t, slot);
    if (t.ended) break;
    if (!(slot == kJobReceive && ran) && link.jobs[slot].counter >= kThreshold[slot]) {
      link.jobs[slot].counter = 0;
    }
  }
  if (!t.ended) PropPumpTick(t);
  link.bongInTick = false;
  if (t.timers.bong && !t.ended && t.timers.bong->Enabled() != link.bongWanted) {
    t.timers.bong->SetEnabled(link.bongWanted);
  }
  if (t.timers.bong && !t.ended) RestIfIdle(t);
}

}  // namespace vorlan
