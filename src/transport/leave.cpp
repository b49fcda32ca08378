/*
 * Builds the table-leave notice and leaves the table. Before the socket is closed, it stops the
 * pump jobs and keep-alive, sends the notice while connected, and waits briefly for it to go out.
 */
#include "transport/leave.h"

#include "table/handlers.h"
#include "transport/connection.h"
#include "transport/pump.h"

namespace vorlan {

Frame LeaveFrame(const Table& t) {
  Frame f = MakeFrame(MsgType::TableNotice);
  f[kSeatByte] = t.ownSeatBit();
  f[kSubCodeByte] = 0;
  return f;
}

void LeaveTable(Table& t) {
  Frame f = LeaveFrame(t);
  for (int slot : {0, 1, 2, 3, 5, 6, 7, 9}) DisableJob(t, slot, slot == kJobMonitor);
  SetBongEnabled(t, false);
  StopKeepAlive(t);
  if (t.platform.socket.State() == SocketState::Connected) {
    t.platform.socket.Send(f.data(), f.size());
  }
  // Let the frame leave before the socket is closed.
  t.platform.loop.WaitPumping(t.reconnected ? 800 : 400, [&] { return t.ended; });
  // Cleared so that ConnectionMonitor no longer freezes the table for a reconnect once the line
  // closes.
  t.reconnectAllowed = false;
  StopSeatPanel(t);
}

}  // namespace vorlan
