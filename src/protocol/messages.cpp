/*
 * Builds the frames the client sends that carry nothing but its own seat bit. Leave and ready are
 * table notices with sub-codes 0 and 1, and keep-alive uses sub-code 0. A pass goes through
 * EncodePlay, so it is laid out like any other play frame.
 */
#include "protocol/messages.h"

namespace vorlan {
namespace {

Frame SeatFrame(MsgType type, uint8_t seat, uint8_t subCode) {
  Frame f = MakeFrame(type);
  f[kSeatByte] = seat;
  f[kSubCodeByte] = subCode;
  return f;
}

}  // namespace

Frame LeaveFrame(uint8_t ownSeatBit) {
  return SeatFrame(MsgType::TableNotice, ownSeatBit, notice::kStatus);
}
Frame ReadyFrame(uint8_t ownSeatBit) {
  return SeatFrame(MsgType::TableNotice, ownSeatBit, notice::kReady);
}
Frame KeepAliveFrame(uint8_t ownSeatBit) { return SeatFrame(MsgType::KeepAlive, ownSeatBit, 0); }
Frame PassFrame(uint8_t ownSeatBit) {
  PlayMsg pass;
  pass.seatBit = ownSeatBit;
  pass.kind = play::kPass;
  return EncodePlay(pass);
}

}  // namespace vorlan
