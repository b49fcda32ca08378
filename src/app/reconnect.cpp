#include "app/reconnect.h"

#include "app/connection.h"
#include "app/lobby.h"
#include "app/proxy.h"
#include "transport/login_frame.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"
#include "ui/ticker.h"

namespace vorlan {
namespace {

// The reconnect's controller window: loaded for its timer, never shown.

void GiveUp(Table& t) {
  StopReconnect(t);
  t.platform.dialogs.MessageBox("重连失败，请检查您的网络！", "警告");
  ReturnToLobby(t);
  EndProgram(t, kExitReconnectFailed);
}

}  // namespace

void StartReconnect(Table& t) {
  t.forms[kReconnectWindow];
  // A line that drops again before the server took the last attempt goes on
  // counting, so the limit holds however often the line comes and goes.
  if (!t.link.reconnecting) t.link.reconnectAttempts = 0;
  t.link.reconnecting = true;
  Timer& timer = *t.timers.reconnect;
  timer.SetInterval(kReconnectIntervalMs);
  timer.SetEnabled(true);
}

void ReconnectTick(Table& t) {
  if (t.ended) return;
  ++t.activity;
  if (LoginSent(t)) {
    // The request is out; the server's reply decides.
    t.timers.reconnect->SetEnabled(false);
    return;
  }
  if (t.link.reconnectAttempts >= kMaxReconnectAttempts) {
    GiveUp(t);
    return;
  }
  if (t.table.handRunning) {
    ++t.link.reconnectAttempts;
    SendReconnect(t);
    return;
  }
  // Between hands there is nothing to resume: the table stays disconnected
  // until the lobby opens the connection again.
  StopReconnect(t);
  StopKeepAlive(t);
  SetTickerLine(t, 0, "与服务器的连接已断开，请返回大厅重新入座！");
}

void SendReconnect(Table& t) {
  ClearTicker(t);
  SetTickerLine(t, 0, "正在重新连接服务器...");
  MakeReconnectRequest(t.link.loginFrame, t.link.sessionToken, t.table.handNumber);
  StopProxy(t.link);
  t.platform.socket.Close();
  // Whole frames that arrived before the loss are still the server's word;
  // half of one would misalign everything that follows.
  DiscardPartialFrame(t.link);
  OpenConnection(t, /*resetRings=*/false);
}

void StopReconnect(Table& t) {
  t.timers.reconnect->SetEnabled(false);
  t.link.reconnecting = false;
}

}  // namespace vorlan
