// Limits that keep one stranger from wearing down the server: connections
// per address, and per connection a frame rate and a count of frames that no
// client would send.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "protocol/frame.h"

namespace vorlan::server {

struct FrameLimits {
  int perSecond = 0;     // steady frames per second; 0: no limit
  int burst = 0;         // frames that may arrive at once on top of an idle bucket
  int invalidFrames = 0; // frames of a type no client sends; 0: no limit
};

// Checks every frame a connection reads. Once it refuses, the connection is
// closed: a flood or a stream of garbage is not worth reading on.
class FrameGate {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FrameGate(FrameLimits limits = {});
  bool Admit(const Frame& frame, Clock::time_point now);

 private:
  FrameLimits limits_;
  double tokens_;
  Clock::time_point last_{};
  int invalid_ = 0;
};

// Whether a client could have sent a frame of this type.
bool IsClientFrameType(uint8_t type);

// Open connections per remote address.
class AddressCounts {
 public:
  explicit AddressCounts(int maxPerAddress) : max_(maxPerAddress) {}
  // Counts a new connection from `address`; false (and nothing counted) when
  // the address already holds the maximum.
  bool Add(const std::string& address);
  void Remove(const std::string& address);
  int count(const std::string& address) const;

 private:
  int max_;
  std::map<std::string, int> open_;
};

}  // namespace vorlan::server
