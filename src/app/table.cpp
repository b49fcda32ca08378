/*
 * Builds the table around the platform bundle. The constructor names the window and fills the
 * hooks that subsystems use to call up into app/. It makes the timers whose ticks drive the pump,
 * keep-alive, seat shuffle, reconnect and prop label, and it routes socket and browser events to
 * their handlers. Every one of these callbacks captures this, so the destructor drops the socket
 * and browser callbacks. EndProgram quits the loop only once.
 */
#include "app/table.h"

#include "app/connection.h"
#include "app/leave.h"
#include "app/lobby.h"
#include "app/proxy.h"
#include "app/pump_jobs.h"
#include "app/reconnect.h"
#include "app/session.h"
#include "props/prop_host.h"
#include "ui/main_buttons.h"
#include "ui/model/widget_names.h"
#include "ui/web_panes.h"

namespace vorlan {

Table::Table(Platform& p) : platform(p), window(forms[kTableWindow]) {
  window.caption = "Vorlan";
  hooks = TableHooks{
      .postToLobby = PostToLobby,
      .returnToLobby = ReturnToLobby,
      .backToLobbyOrEnd = BackToLobbyOrEnd,
      .minimizeLobby = MinimizeLobby,
      .startKeepAlive = StartKeepAlive,
      .stopKeepAlive = StopKeepAlive,
      .leaveTable = LeaveTable,
      .teardownSession = TeardownSession,
  };
  timers.bong = p.loop.CreateTimer(kPumpIntervalMs, [this] { TimerBongTick(*this); });
  timers.keepAlive = p.loop.CreateTimer(kKeepAliveIntervalMs, [this] { KeepAliveTick(*this); });
  // The shuffle and prop intervals are written as literals here, while the other three come from
  // named constants.
  timers.shuffle = p.loop.CreateTimer(300, [this] { ShuffleTick(*this); });
  timers.reconnect = p.loop.CreateTimer(kReconnectIntervalMs, [this] { ReconnectTick(*this); });
  timers.prop = p.loop.CreateTimer(1000, [this] { PropTimerTick(*this); });
  p.socket.onDataArrival = [this] { OnDataArrival(*this); };
  // The peer closed: close our end too; the connection monitor notices. A
  // proxy that hangs up mid-handshake has refused the step that was running.
  p.socket.onPeerClosed = [this] {
    OnProxyClosed(*this);
    platform.socket.Close();
  };
  p.browser.onPageLoaded = [this](int pane) { OnWebPageLoaded(*this, pane); };
  p.browser.onPageFailed = [this](int pane) { OnWebPageFailed(*this, pane); };
}

// The socket and browser lambdas hold this table's address, so they are replaced by nullptr before
// the table goes away.
Table::~Table() {
  platform.socket.onDataArrival = nullptr;
  platform.socket.onPeerClosed = nullptr;
  platform.browser.onPageLoaded = nullptr;
  platform.browser.onPageFailed = nullptr;
}

void EndProgram(Table& t, int code) {
  // A second call, such as an error after a normal exit, keeps the first exit code and does not
  // call Quit again.
  if (t.ended) return;
  t.ended = true;
  t.platform.loop.Quit(code);
}

}  // namespace vorlan
