/*
 * Guards the server against one peer. FrameGate passes each frame it reads through a count of
 * non-client frame types and then a token bucket. AddressCounts counts open connections under the
 * names AddressGroup gives. RaiseDescriptorLimit feeds FitConnections at start-up to size the
 * connection cap. FrameGate and AddressCounts each keep their own state and take no lock.
 */
#include "server/limits.h"

#include <sys/resource.h>

#include <algorithm>

namespace vorlan::server {

// The bucket starts full, so a fresh connection may send burst frames at once.
FrameGate::FrameGate(FrameLimits limits) : limits_(limits), tokens_(limits.burst) {}

bool FrameGate::Admit(const Frame& frame, Clock::time_point now) {
  // The invalid count is never reset: with invalidFrames 20, the twentieth such frame is refused.
  // An invalid frame below that count still goes on through the rate check.
  if (limits_.invalidFrames > 0 && !IsClientFrameType(frame[kTypeByte]) && ++invalid_ >= limits_.invalidFrames) {
    return false;
  }
  if (limits_.perSecond <= 0) return true;
  // A token bucket: refilled at the steady rate, holding at most the burst.
  if (last_ != Clock::time_point{}) {
    // The first call has no earlier time, so it only spends a token. With perSecond 50 and burst
    // 100, half a second idle adds 25 tokens, capped at 100.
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

std::string AddressGroup(const asio::ip::address& address) {
  if (address.is_v4()) return address.to_string();
  const asio::ip::address_v6 v6 = address.to_v6();
  if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
  asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
  // Zeroing the last 8 bytes keeps only the /64 prefix: 2001:db8:1:2:3:4:5:6 gives
  // "2001:db8:1:2::/64".
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return asio::ip::address_v6(bytes).to_string() + "/64";
}

ConnectionBudget FitConnections(int wanted, bool given, uint64_t descriptorLimit) {
  ConnectionBudget b;
  b.maxConnections = wanted;
  // With a limit of 1024, room is 992. A default 4096 is lowered to 992, while a given 4096 is
  // refused as needing 4128. A limit of 32 or less, or 0 from a failed getrlimit, refuses even the
  // default.
  const uint64_t room = descriptorLimit > kReservedDescriptors ? descriptorLimit - kReservedDescriptors : 0;
  if (static_cast<uint64_t>(wanted) <= room) return b;
  const std::string limit = std::to_string(descriptorLimit);
  if (given || room == 0) {
    b.refused = true;
    b.message = "--max-connections " + std::to_string(wanted) + " needs " +
                std::to_string(wanted + kReservedDescriptors) + " file descriptors, but the limit is " + limit +
                "; raise it (ulimit -n, or LimitNOFILE= in a systemd unit) or ask for at most " +
                std::to_string(room);
    return b;
  }
  b.maxConnections = static_cast<int>(room);
  b.message = "the file descriptor limit is " + limit + ": at most " + std::to_string(room) +
              " connections instead of " + std::to_string(wanted) + " (raise it with ulimit -n)";
  return b;
}

uint64_t RaiseDescriptorLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return 0;
  if (r.rlim_cur < r.rlim_max) {
    rlimit raised = r;
    raised.rlim_cur = r.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
  }
  return r.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(r.rlim_cur);
}

bool AddressCounts::Add(const std::string& address) {
  // operator[] adds a zero entry for a new address. Remove erases entries that fall to zero, so
  // only addresses with open connections stay. A max_ of 0 or less sets no cap.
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
