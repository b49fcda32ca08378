#include "server/limits.h"

#include <algorithm>

namespace vorlan::server {

FrameGate::FrameGate(FrameLimits limits) : limits_(limits), tokens_(limits.burst) {}

bool FrameGate::Admit(const Frame& frame, Clock::time_point now) {
  if (limits_.invalidFrames > 0 && !IsClientFrameType(frame[kTypeByte]) && ++invalid_ >= limits_.invalidFrames) {
    return false;
  }
  if (limits_.perSecond <= 0) return true;
  // A token bucket: refilled at the steady rate, holding at most the burst.
  if (last_ != Clock::time_point{}) {
    const double seconds = std::chrono::duration<double>(now - last_).count();
    tokens_ = std::min<double>(limits_.burst, tokens_ + seconds * limits_.perSecond);
  }
  last_ = now;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

bool IsClientFrameType(uint8_t type) {
  switch (static_cast<MsgType>(type)) {
    case MsgType::Play:
    case MsgType::TableNotice:
    case MsgType::Login:
    case MsgType::Chat:
    case MsgType::KeepAlive:
    case MsgType::ReconnectRequest:
    case MsgType::PropMessage:
    case MsgType::PropRequest:
      return true;
    default:
      return false;
  }
}

bool AddressCounts::Add(const std::string& address) {
  int& n = open_[address];
  if (max_ > 0 && n >= max_) {
    if (n == 0) open_.erase(address);
    return false;
  }
  ++n;
  return true;
}

void AddressCounts::Remove(const std::string& address) {
  auto it = open_.find(address);
  if (it == open_.end()) return;
  if (--it->second <= 0) open_.erase(it);
}

int AddressCounts::count(const std::string& address) const {
  auto it = open_.find(address);
  return it == open_.end() ? 0 : it->second;
}

}  // namespace vorlan::server
