// Limits that keep one stranger from wearing down the server: connections
// per address, and per connection a frame rate and a count of frames that no
// client would send.
#pragma once

#include "server/asio_config.h"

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

// The name under which a peer's connections are counted: an IPv4 address
// as it is (players behind one café's NAT share it, so the cap must allow
// for them), an IPv6 address by its /64 network, which one subscriber
// usually holds whole and could otherwise spread over as many addresses as
// it likes. An IPv4 address mapped into IPv6 counts as the IPv4 address.
std::string AddressGroup(const asio::ip::address& address);

// Descriptors the server holds besides its client connections: standard
// streams, the event loop's own, listeners, the admin door and its
// connections, the player store and its journal files.
inline constexpr int kReservedDescriptors = 32;

struct ConnectionBudget {
  int maxConnections = 0;
  bool refused = false;
  std::string message;  // what was changed or why it cannot start; empty when it fits
};
// Fits --max-connections to a descriptor limit: a value given on the
// command line that cannot fit is refused, the default is lowered.
ConnectionBudget FitConnections(int wanted, bool given, uint64_t descriptorLimit);
// Raises the soft descriptor limit to the hard one; returns the soft limit
// in force afterwards.
uint64_t RaiseDescriptorLimit();

// Accept errors come in bursts (out of descriptors, most likely): the
// listener pauses a little after each instead of trying again at once, and
// one line is logged per burst.
inline constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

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
