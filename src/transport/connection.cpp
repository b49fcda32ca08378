/*
 * Opens, watches and tears down the game-server connection. OpenConnection starts a direct TCP
 * connect and arms the connect job. ConnectJob then waits for the result, sends the login frame
 * and arms the monitor. ConnectionMonitor reacts to a lost line. WatchdogStep ends the session
 * once a hand has run past kWatchdogLimit steps. TeardownSession resets the jobs, the socket, the
 * players and the labels, and the keep-alive tick sends the own seat bit on a timer.
 */
#include "transport/connection.h"

#include "settlement/hand_record.h"
#include "settlement/settlement_windows.h"
#include "table/table_state.h"
#include "transport/lobby_link.h"
#include "transport/pump.h"
#include "ui/main_buttons.h"
#include "ui/ticker.h"

namespace vorlan {

void OpenConnection(Table& t, bool resetRings) {
  t.proxyHandshake = false;
  // Type 0 connects directly; type 5 only reports that it is unsupported; any other type does
  // nothing.
  if (t.args.proxyType == 0) {
    if (resetRings) ResetRings(t);
    TcpSocket& socket = t.platform.socket;
    // A socket that is not closed is closed before the new connect.
    if (socket.State() != SocketState::Closed) socket.Close();
    socket.Connect(t.args.serverHost, static_cast<uint16_t>(t.args.serverPort));
    SetBongEnabled(t, true);
    ArmJob(t, kJobConnect);
  } else if (t.args.proxyType == 5) {
    DisableJob(t, kJobConnect);
    // The proxy path is not part of this client yet: say so rather than wait.
    SetTickerLine(t, 0, "暂不支持代理服务器连接，请在大厅改为直接连接！");
  }
}

void ConnectJob(Table& t) {
  TcpSocket& socket = t.platform.socket;
  PostToLobby(t, kLobbyConnecting);
  // up is false on timeout; otherwise the wait ends on program end, connect, failure or close.
  bool up = t.platform.loop.WaitPumping(kConnectTimeoutMs, [&] {
    return t.ended || socket.State() == SocketState::Connected || socket.ConnectFailed() ||
           socket.State() == SocketState::Closed;
  });
  // The program ended while waiting, so nothing more is touched.
  if (t.ended) return;
  if (!up || socket.State() != SocketState::Connected) {
    // No connection: tell the user and stop trying; the lobby's "reopen"
    // message (22) starts a new attempt.
    socket.Close();
    DisableJob(t, kJobConnect, true);
    SetTickerLine(t, 0, "无法连接游戏服务器，请返回大厅重新入座！");
    return;
  }
  // Set before the login is sent, so the lobby's query answers "awaiting login" until the reply
  // arrives.
  t.awaitingLoginReply = true;
  PostToLobby(t, kLobbyConnected);
  socket.Send(t.loginFrame.data(), t.loginFrame.size());
  ArmJob(t, kJobMonitor);
  // The connect job is switched off on success as well, so each attempt runs once.
  DisableJob(t, kJobConnect, true);
}

void ConnectionMonitor(Table& t) {
  if (t.platform.socket.State() == SocketState::Connected) return;
  ++t.activity;
  if (!LobbyExists(t)) {
    EndProgram(t, kExitNoLobby);
    return;
  }
  // Without reconnect permission the monitor stays armed and checks again on its next run.
  if (t.reconnectAllowed) {
    t.countdownsEnabled = false;
    DisableJob(t, kJobMonitor, true);
    // The reconnect dialog takes over here once it exists; until then the
    // table stays frozen and says why.
    SetTickerLine(t, 0, "与服务器的连接已断开！");
  }
}

void WatchdogStep(Table& t) {
  if (!t.handRunning) return;
  // The limit is passed on the (kWatchdogLimit + 1)th call during a hand.
  if (++t.watchdogCount <= kWatchdogLimit) return;
  ++t.activity;
  if (LobbyExists(t)) {
    t.window.minimised = true;
    ReturnToLobby(t);
    t.tableReady = false;
    TeardownSession(t);
    ClearHandState(t);
    ResetTableForHand(t);
    // The teardown empties the ticker; the reason goes in afterwards so the
    // user reads it on coming back to the table.
    SetTickerLine(t, 0, "已经与服务器断开连接，请重新入座！");
  } else {
    EndProgram(t, kExitNoLobby);
  }
  // The count restarts after either outcome.
  t.watchdogCount = 0;
}

void StartKeepAlive(Table& t) {
  t.timerKeepAlive->SetInterval(kKeepAliveIntervalMs);
  t.timerKeepAlive->SetEnabled(true);
}

void StopKeepAlive(Table& t) { t.timerKeepAlive->SetEnabled(false); }

void KeepAliveTick(Table& t) {
  ++t.activity;
  Frame f = MakeFrame(MsgType::KeepAlive);
  // The notice carries the own seat bit.
  f[kSeatByte] = t.ownSeatBit();
  SendFrame(t, f);
  t.forms["ChuPai"].Hide();
}

void TeardownSession(Table& t) {
  t.handRunning = false;
  t.gameStarted = false;
  ResetStartButton(t);
  // Slots 4 and 8 are left as they are; only the monitor slot gets the extra flag set.
  for (int slot : {0, 1, 2, 3, 5, 6, 7, 9}) DisableJob(t, slot, slot == kJobMonitor);
  SetBongEnabled(t, false);
  StopKeepAlive(t);
  ClearTicker(t);
  t.platform.socket.Close();
  t.awaitingLoginReply = false;
  t.timerKeepAlive->SetInterval(kKeepAliveIntervalMs);
  t.deferUserLeft = false;
  // Waits until the socket is no longer connected, or the timeout passes, before the players are
  // cleared.
  t.platform.loop.WaitPumping(kConnectTimeoutMs, [&] {
    return t.ended || t.platform.socket.State() != SocketState::Connected;
  });
  t.forms["huifu"].Hide();
  for (int p = 0; p < kSeats; ++p) {
    ClearPlayer(t, p);
    t.seats[p].tallyA = t.seats[p].tallyB = t.seats[p].tallyC = 0;
    t.heroTotal[p] = 0;
    t.window.w("OK", p).visible = false;
  }
  t.window.w("name1").caption.clear();
  t.window.w("name2").caption.clear();
  t.forms["Score"].Hide();
  t.forms["Hero"].Hide();
  ClearHeroList(t);
  RemoveHandRecordFile(t);
  t.forms["Talk"].w("List1").items.clear();
  t.playerCount = 0;
  t.handRunning = false;
  t.handRecordNumber = 0;
  t.window.minimised = true;
  t.window.w("lbwealth").caption = "0";
  t.window.w("Imgwealth").visible = false;
  t.window.w("lbwealth").visible = false;
  t.window.w("lbfont", 1).visible = false;
  t.window.w("lbfont", 2).visible = false;
  t.seatWealth.fill(0);
  t.dealSeen = false;
  t.window.w("Chat").caption.clear();
}

void OnTableWindowClosing(Table& t) {
  t.platform.windows.Listen(t.window.caption, nullptr);
  EndProgram(t, kExitNormal);
}

}  // namespace vorlan
