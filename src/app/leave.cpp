#include "app/leave.h"

#include "app/connection.h"
#include "app/pump_jobs.h"
#include "protocol/messages.h"
#include "table/handlers.h"

namespace vorlan {

void LeaveTable(Table& t) {
  Frame f = LeaveFrame(t.table.ownSeatBit());
  StopTableJobs(t);
  if (t.platform.socket.State() == SocketState::Connected) {
    t.platform.socket.Send(f.data(), f.size());
  }
  // Let the frame leave before the socket is closed.
  t.platform.loop.WaitPumping(t.link.reconnected ? 800 : 400, [&] { return t.ended; });
  t.link.reconnectAllowed = false;
  StopSeatPanel(t);
}

}  // namespace vorlan
