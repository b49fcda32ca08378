#include "app/connection.h"

#include "app/lobby.h"
#include "app/proxy.h"
#include "app/pump_jobs.h"
#include "app/reconnect.h"
#include "app/session.h"
#include "props/prop_host.h"
#include "protocol/messages.h"
#include "table/seats.h"
#include "ui/model/widget_names.h"
#include "ui/ticker.h"

namespace vorlan {

void OpenConnection(Table& t, bool resetRings) {
  StopProxy(t.link);
  if (t.link.args.proxyType == 0) {
    if (resetRings) ResetRings(t.link);
    TcpSocket& socket = t.platform.socket;
    if (socket.State() != SocketState::Closed) socket.Close();
    socket.Connect(t.link.args.serverHost, static_cast<uint16_t>(t.link.args.serverPort));
    SetBongEnabled(t, true);
    ArmJob(t.link, kJobConnect);
  } else if (t.link.args.proxyType == 5) {
    StartProxy(t, resetRings);
  }
}

void SendLoginFrame(Table& t) {
  t.link.awaitingLoginReply = true;
  t.platform.socket.Send(t.link.loginFrame.data(), t.link.loginFrame.size());
  ArmJob(t.link, kJobMonitor);
  PropConnectionState(t, true);
}

bool LoginSent(const Table& t) {
  return t.platform.socket.State() == SocketState::Connected &&
         t.link.receiveMode == ReceiveMode::kDirect && !t.link.jobs[kJobConnect].enabled;
}

void ConnectJob(Table& t) {
  TcpSocket& socket = t.platform.socket;
  const bool viaProxy = t.link.receiveMode == ReceiveMode::kProxyHandshake;
  // Through a proxy the lobby hears only 771, once the proxy got through.
  if (!viaProxy) PostToLobby(t, kLobbyConnecting);
  bool up = t.platform.loop.WaitPumping(kConnectTimeoutMs, [&] {
    return t.ended || socket.State() == SocketState::Connected || socket.ConnectFailed() ||
           socket.State() == SocketState::Closed;
  });
  if (t.ended) return;
  if (!up || socket.State() != SocketState::Connected) {
    // No connection: tell the user and stop trying; the lobby's "reopen"
    // message (22) starts a new attempt. A reconnect keeps its own line and
    // tries again on its next attempt.
    StopProxy(t.link);
    socket.Close();
    DisableJob(t.link, kJobConnect, true);
    if (!t.link.reconnecting) {
      SetTickerLine(t, 0, viaProxy ? kProxyUnreachableText : "无法连接游戏服务器，请返回大厅重新入座！");
    }
    return;
  }
  DisableJob(t.link, kJobConnect, true);
  if (viaProxy) {
    // Connected to the proxy: from now on the table waits for its login
    // reply and watches the line, while the handshake runs. The lobby hears
    // of the connection once the proxy has reached the server.
    t.link.awaitingLoginReply = true;
    ArmJob(t.link, kJobMonitor);
    BeginProxyHandshake(t);
    return;
  }
  PostToLobby(t, kLobbyConnected);
  SendLoginFrame(t);
}

void ConnectionMonitor(Table& t) {
  if (t.platform.socket.State() == SocketState::Connected) return;
  ++t.activity;
  PropConnectionState(t, false);
  if (!LobbyExists(t)) {
    EndProgram(t, kExitNoLobby);
    return;
  }
  if (t.link.reconnectAllowed) {
    t.table.countdownsEnabled = false;
    DisableJob(t.link, kJobMonitor, true);
    StartReconnect(t);
  }
}

void WatchdogStep(Table& t) {
  if (!t.table.handRunning) return;
  if (++t.link.watchdogCount <= kWatchdogLimit) return;
  ++t.activity;
  if (LobbyExists(t)) {
    t.window.minimised = true;
    ReturnToLobby(t);
    t.table.tableReady = false;
    TeardownSession(t);
    ClearHandState(t);
    ResetTableForHand(t);
    // The teardown empties the ticker; the reason goes in afterwards so the
    // user reads it on coming back to the table.
    SetTickerLine(t, 0, "已经与服务器断开连接，请重新入座！");
  } else {
    EndProgram(t, kExitNoLobby);
  }
  t.link.watchdogCount = 0;
}

void StartKeepAlive(Table& t) {
  t.timers.keepAlive->SetInterval(kKeepAliveIntervalMs);
  t.timers.keepAlive->SetEnabled(true);
}

void StopKeepAlive(Table& t) { t.timers.keepAlive->SetEnabled(false); }

void StopTableJobs(Table& t) {
  for (int slot : {0, 1, 2, 3, 5, 6, 7, 9}) DisableJob(t.link, slot, slot == kJobMonitor);
  SetBongEnabled(t, false);
  StopKeepAlive(t);
  StopReconnect(t);
  StopProxy(t.link);
}

void KeepAliveTick(Table& t) {
  Frame f = KeepAliveFrame(t.table.ownSeatBit());
  SendFrame(t.link, f);
  Form& chuPai = t.forms[kIllegalPlayWindow];
  // Only hiding the window is table work; the frame changes nothing shown.
  if (chuPai.visible) ++t.activity;
  chuPai.Hide();
}

}  // namespace vorlan
