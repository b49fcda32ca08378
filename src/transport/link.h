// The link to the game server as the transport keeps it: the start-up
// argument, the login frame, both rings, the pump's job slots, the session
// token, the frames held back until the next deal, the proxy handshake and
// the reconnect's count.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/frame.h"
#include "transport/launch_args.h"
#include "transport/ring.h"
#include "transport/socks5.h"

namespace vorlan {

struct PumpJob {
  bool enabled = false;
  uint16_t counter = 0;
};

// The pump's job slots.
enum JobSlot : int {
  kJobSend = 0,
  kJobReceive = 1,
  kJobConnect = 2,
  kJobBlink = 3,
  kJobMonitor = 5,
  kJobTurnCountdown = 6,
  kJobReadyCountdown = 7,
};
inline constexpr int kJobSlots = 10;

// A prop request of one parked kind: while `waiting`, the next request of
// that kind is kept in `frame` instead of being sent.
struct ParkedRequest {
  Frame frame{};
  bool waiting = false;
};

struct Link {
  LaunchArgs args;
  std::string lobbyWindowTitle = "Corvane";
  Frame loginFrame{};
  Ring receiveRing;
  Ring sendRing;
  std::array<PumpJob, kJobSlots> jobs{};
  Frame currentFrame{};
  uint16_t sessionToken = 0;
  std::string pendingChatText;  // packed into the next typed chat frame
  // Prop requests parked between a hand's end and the next deal, one slot
  // per kind of prop_request::kParkedKinds.
  std::array<ParkedRequest, 2> parked{};
  bool deferUserLeft = false;  // user-left frames wait until the board has been shown
  // While the proxy handshake runs, received bytes go to it, not the ring.
  ReceiveMode receiveMode = ReceiveMode::kDirect;
  std::optional<ProxyHandshake> proxy;
  // A lost line during a hand: attempts since the loss, and whether the
  // server has yet to accept one.
  uint16_t reconnectAttempts = 0;
  bool reconnecting = false;
  bool awaitingLoginReply = false;
  bool reconnectAllowed = false;
  bool reconnected = false;
  // The last deal or play report taken, token cleared. A server back from
  // a restart sends its last one again, in case the stop came before it
  // went out: the first such frame after a reconnect is dropped when it
  // repeats this one.
  Frame lastHandFrame{};
  bool repeatMayFollow = false;
  uint32_t watchdogCount = 0;
  uint64_t droppedSendFrames = 0;
  // The pump timer is off while it ticks; a wish to switch it made during a
  // tick is kept here and applied when the tick ends.
  bool bongInTick = false;
  bool bongWanted = false;
  // Wanted but stopped, because a tick would find nothing to do.
  bool bongResting = false;
};

}  // namespace vorlan
