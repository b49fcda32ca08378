#include "transport/pump.h"

#include <cstdio>
#include <string>

#include "table/clock.h"
#include "table/dispatch.h"
#include "transport/connection.h"
#include "transport/gbk.h"
#include "transport/lobby_link.h"

namespace vorlan {
namespace {

// Threshold of each slot's counter; 0 = the slot runs no job.
constexpr uint16_t kThreshold[10] = {1, 2, 4, 8, 0, 2, 20, 20, 0, 0};
constexpr int kJobOrder[] = {kJobSend, kJobReceive, kJobConnect, kJobBlink,
                             kJobTurnCountdown, kJobReadyCountdown, kJobMonitor};
constexpr std::size_t kChatLengthAt = 236;
constexpr std::size_t kChatTextAt = 16;
constexpr std::size_t kMaxChatChars = 100;

bool IsTypedChat(const Frame& f) {
  if (!IsType(f, MsgType::Chat)) return false;
  uint32_t n = ReadBE32(f, kChatLengthAt);
  return n != 272 && n != 260 && f[11] != 1;
}

// Writes the pending chat text into the frame; false when there is none.
bool PackChat(Table& t, Frame& f) {
  if (t.pendingChatText.empty()) return false;
  std::size_t pos = kChatTextAt;
  std::size_t chars = 0;
  for (std::string_view ch : SplitChars(t.pendingChatText)) {
    if (chars++ == kMaxChatChars) break;
    std::string g = CharToGbk(ch);
    if (g.empty()) g = "?";
    for (char c : g) {
      if (pos < kFrameSize) f[pos++] = static_cast<uint8_t>(c);
    }
  }
  for (; pos < kFrameSize; ++pos) f[pos] = 0;
  t.pendingChatText.clear();
  return true;
}

bool RunJob(Table& t, int slot) {
  const PumpJob& job = t.jobs[slot];
  if (!job.enabled || job.counter < kThreshold[slot]) return false;
  if ((slot == kJobTurnCountdown || slot == kJobReadyCountdown) && !t.countdownsEnabled) {
    return false;
  }
  // The receive job and the monitor run every other tick; they count as
  // table work only when they find something to do.
  if (slot != kJobReceive && slot != kJobMonitor) ++t.activity;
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

}  // namespace

void ResetRings(Table& t) {
  t.receiveRing.Reset();
  t.sendRing.Reset();
}

void ArmJob(Table& t, int slot) {
  t.jobs[slot].enabled = true;
  t.jobs[slot].counter = 0;
}

void DisableJob(Table& t, int slot, bool zeroCounter) {
  t.jobs[slot].enabled = false;
  if (zeroCounter) t.jobs[slot].counter = 0;
}

void SetBongEnabled(Table& t, bool on) {
  t.bongWanted = on;
  if (t.timerBong && (!t.bongInTick || !on)) t.timerBong->SetEnabled(on);
}

void SendFrame(Table& t, Frame& frame) {
  if (IsTypedChat(frame) && !PackChat(t, frame)) return;
  // A full ring drops the new frame rather than overwrite unsent ones: 127
  // frames waiting means nothing has left for over six seconds.
  if (t.sendRing.Free() < kFrameSize) {
    ++t.droppedSendFrames;
    std::fprintf(stderr, "vorlan: send queue full, frame of type %u dropped\n", frame[kTypeByte]);
    return;
  }
  t.sendRing.PutFrame(frame);
  ArmJob(t, kJobSend);
}

void OnDataArrival(Table& t) {
  ++t.activity;
  std::vector<uint8_t> bytes = t.platform.socket.ReadAll();
  for (uint8_t b : bytes) {
    if (!t.receiveRing.Put(b)) {
      std::fprintf(stderr, "vorlan: receive buffer overflow, leaving the table\n");
      ReturnToLobby(t);
      EndProgram(t, kExitRingOverflow);
      return;
    }
  }
  ArmJob(t, kJobReceive);
}

void SendJob(Table& t) {
  if (t.sendRing.Waiting() < kFrameSize) {
    t.jobs[kJobSend].enabled = false;
    return;
  }
  Frame f = t.sendRing.Take();
  t.jobs[kJobSend].counter = 0;
  if (IsType(f, MsgType::PropRequest)) {
    uint16_t v = ReadBE16(f, 8);
    if (t.holdA && v / 8 == 129) {
      t.heldRequestA = f;
      t.holdA = false;
      return;
    }
    if (t.holdB && v / 8 == 386) {
      t.heldRequestB = f;
      t.holdB = false;
      return;
    }
  }
  t.platform.socket.Send(f.data(), f.size());
  if (IsType(f, MsgType::TableNotice) && f[kSubCodeByte] == 0) {
    if (LobbyExists(t)) {
      t.window.minimised = true;
      ReturnToLobby(t);
    } else {
      EndProgram(t, kExitNoLobby);
    }
  }
}

void ReceiveJob(Table& t) {
  WatchdogStep(t);
  if (t.ended) return;
  if (t.receiveRing.Waiting() >= kFrameSize) {
    ++t.activity;
    t.currentFrame = t.receiveRing.Take();
    if (IsType(t.currentFrame, MsgType::UserLeft) && t.deferUserLeft) {
      t.receiveRing.Skip(Ring::kSize - kFrameSize);  // put it back at the head
    } else {
      DispatchFrame(t, t.currentFrame);
    }
    if (t.handRunning) t.watchdogCount = 0;
  }
  t.jobs[kJobReceive].counter = t.receiveRing.Waiting() >= kFrameSize ? 1 : 0;
}

void TimerBongTick(Table& t) {
  // A tick never runs inside another (a job that waits pumping events lets
  // timers fire): the pump counts as disabled for the length of the tick.
  if (t.ended || t.bongInTick) return;
  t.bongInTick = true;
  t.bongWanted = true;
  for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 9}) ++t.jobs[slot].counter;
  for (int slot : kJobOrder) {
    bool ran = RunJob(t, slot);
    if (t.ended) break;
    if (!(slot == kJobReceive && ran) && t.jobs[slot].counter >= kThreshold[slot]) {
      t.jobs[slot].counter = 0;
    }
  }
  t.bongInTick = false;
  if (t.timerBong && !t.ended && t.timerBong->Enabled() != t.bongWanted) {
    t.timerBong->SetEnabled(t.bongWanted);
  }
}

}  // namespace vorlan
