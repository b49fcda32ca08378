// The socket pump's mechanics over the link: the two rings, the job slots,
// queueing a frame, storing what the socket delivered, and taking the next
// frame to send or to dispatch. Which job runs when is the table's business.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "transport/link.h"

namespace vorlan {

inline constexpr int kPumpIntervalMs = 50;

void ResetRings(Link& link);
void ArmJob(Link& link, int slot);
void DisableJob(Link& link, int slot, bool zeroCounter = false);

// Queues one frame (a typed chat frame is packed from `pendingChatText`
// first; without text it is not sent). A full ring drops the new frame.
void SendFrame(Link& link, Frame& frame);
// Stores bytes the socket delivered and arms the receive job; false when the
// receive ring overflowed.
bool StoreArrivedBytes(Link& link, const std::vector<uint8_t>& bytes);
// Drops the bytes of a frame that was cut off when the line went down, so
// the next connection's stream starts on a frame boundary. Whole frames
// that wait stay.
void DiscardPartialFrame(Link& link);
// The next queued frame for the socket, or nothing when the ring is empty
// (the send job then stops) or the frame is a prop request parked until the
// next deal.
std::optional<Frame> TakeFrameToSend(Link& link);
// The next complete received frame to dispatch, kept in `currentFrame`; a
// user-left frame that must wait goes back to the head of the ring.
std::optional<Frame> TakeReceivedFrame(Link& link);

}  // namespace vorlan
