#include "props/prop_host.h"
#include "protocol/messages.h"
#include "table/handlers.h"
#include "ui/ticker.h"

namespace vorlan {

// The reply's token is not the session's; the dispatcher has left the stored
// one alone.
void OnReconnectReply(Table& t, const Frame& f) {
  if (DecodeReconnectReply(f).accepted) {
    t.table.countdownsEnabled = true;  // the countdowns frozen at the loss go on
    t.link.reconnected = true;
    t.link.repeatMayFollow = true;
    t.link.reconnecting = false;
    ClearTicker(t);
    SetTickerLine(t, 0, "正在重连服务器，请等待...！");
    PropConnectionState(t, true);
    return;
  }
  ClosePropPlugin(t, /*programClosing=*/false);
  t.link.reconnecting = false;
  t.platform.dialogs.MessageBox("重连服务器失败，退出后请重新入座！", "警告");
  t.hooks.returnToLobby(t);
  EndProgram(t, kExitReconnectFailed);
}

}  // namespace vorlan
