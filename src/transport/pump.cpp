#include "transport/pump.h"

#include <cstdio>
#include <string>

#include "protocol/gbk.h"
#include "protocol/messages.h"

namespace vorlan {
namespace {

bool IsTypedChat(const Frame& f) {
  return IsType(f, MsgType::Chat) && !IsPluginChat(f) && f[chat::kCanned] != 1;
}

// Writes the pending chat text into the frame; false when there is none.
bool PackChat(Link& link, Frame& f) {
  if (link.pendingChatText.empty()) return false;
  std::size_t pos = chat::kText;
  std::size_t chars = 0;
  for (std::string_view ch : SplitChars(link.pendingChatText)) {
    if (chars++ == chat::kMaxChars) break;
    std::string g = CharToGbk(ch);
    if (g.empty()) g = "?";
    for (char c : g) {
      if (pos < kFrameSize) f[pos++] = static_cast<uint8_t>(c);
    }
  }
  for (; pos < kFrameSize; ++pos) f[pos] = 0;
  link.pendingChatText.clear();
  return true;
}

// A prop request of the kind `code` parks in `held` while `hold` is set.
bool Park(const Frame& f, uint16_t kind, ParkedRequest& slot) {
  if (!slot.waiting || PropRequestCodeOf(f) / 8 != kind) return false;
  slot.frame = f;
  slot.waiting = false;
  return true;
}

}  // namespace

void ResetRings(Link& link) {
  link.receiveRing.Reset();
  link.sendRing.Reset();
}

void ArmJob(Link& link, int slot) {
  link.jobs[slot].enabled = true;
  link.jobs[slot].counter = 0;
}

void DisableJob(Link& link, int slot, bool zeroCounter) {
  link.jobs[slot].enabled = false;
  if (zeroCounter) link.jobs[slot].counter = 0;
}

void SendFrame(Link& link, Frame& frame) {
  if (IsTypedChat(frame) && !PackChat(link, frame)) return;
  // A full ring drops the new frame rather than overwrite unsent ones: 127
  // frames waiting means nothing has left for over six seconds.
  if (link.sendRing.Free() < kFrameSize) {
    ++link.droppedSendFrames;
    std::fprintf(stderr, "vorlan: send queue full, frame of type %u dropped\n", frame[kTypeByte]);
    return;
  }
  link.sendRing.PutFrame(frame);
  ArmJob(link, kJobSend);
}

bool StoreArrivedBytes(Link& link, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) {
    if (!link.receiveRing.Put(b)) return false;
  }
  ArmJob(link, kJobReceive);
  return true;
}

void DiscardPartialFrame(Link& link) {
  link.receiveRing.Unput(link.receiveRing.Waiting() % kFrameSize);
}

std::optional<Frame> TakeFrameToSend(Link& link) {
  if (link.sendRing.Waiting() < kFrameSize) {
    link.jobs[kJobSend].enabled = false;
    return std::nullopt;
  }
  Frame f = link.sendRing.Take();
  link.jobs[kJobSend].counter = 0;
  if (IsType(f, MsgType::PropRequest) && (Park(f, prop_request::kParkedKinds[0], link.parked[0]) ||
                                          Park(f, prop_request::kParkedKinds[1], link.parked[1]))) {
    return std::nullopt;
  }
  return f;
}

std::optional<Frame> TakeReceivedFrame(Link& link) {
  if (link.receiveRing.Waiting() < kFrameSize) return std::nullopt;
  link.currentFrame = link.receiveRing.Take();
  if (IsType(link.currentFrame, MsgType::UserLeft) && link.deferUserLeft) {
    link.receiveRing.Skip(Ring::kSize - kFrameSize);  // put it back at the head
    return std::nullopt;
  }
  return link.currentFrame;
}

}  // namespace vorlan
