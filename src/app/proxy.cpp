#include "app/proxy.h"

#include <cstdio>

#include "app/connection.h"
#include "app/lobby.h"
#include "app/pump_jobs.h"
#include "ui/ticker.h"

namespace vorlan {
namespace {

bool HandshakeRunning(const Table& t) {
  return t.link.receiveMode == ReceiveMode::kProxyHandshake && t.link.proxy.has_value();
}

void ProxyConnected(Table& t, const std::vector<uint8_t>& gameBytes) {
  StopProxy(t.link);
  PostToLobby(t, kLobbyConnected);
  SetTickerLine(t, 0, "连接代理服务器成功！");
  SendLoginFrame(t);
  // The server may already have spoken behind the proxy's reply.
  if (!gameBytes.empty() && !StoreArrivedBytes(t.link, gameBytes)) {
    std::fprintf(stderr, "vorlan: receive buffer overflow, leaving the table\n");
    ReturnToLobby(t);
    EndProgram(t, kExitRingOverflow);
    return;
  }
  SetBongEnabled(t, true);
}

void ProxyFailed(Table& t, const ProxyFailure& failure) {
  ++t.activity;
  std::fprintf(stderr, "vorlan: %s\n", DescribeProxyFailure(failure).c_str());
  // Forget the handshake first, so closing the socket is not taken for
  // another failure.
  StopProxy(t.link);
  // No login frame goes out, so there is no reply to wait for.
  t.link.awaitingLoginReply = false;
  t.platform.socket.Close();
  if (failure.error == ProxyError::kOverflow) {
    ReturnToLobby(t);
    EndProgram(t, kExitRingOverflow);
    return;
  }
  // During a reconnect a failed handshake is one failed attempt; the next
  // attempt tries again and the attempt limit has the last word.
  if (t.link.reconnecting) return;
  const std::string text(ProxyRefusalText(failure));
  SetTickerLine(t, 0, text);
  t.platform.dialogs.MessageBox(text, "警告");
}

void Act(Table& t, const ProxyAction& action) {
  switch (action.kind) {
    case ProxyAction::Kind::kWait: break;
    case ProxyAction::Kind::kSend: SendProxyRequest(t, action.bytes); break;
    case ProxyAction::Kind::kConnected: ProxyConnected(t, action.bytes); break;
    case ProxyAction::Kind::kFailed: ProxyFailed(t, *action.failure); break;
  }
}

}  // namespace

void StartProxy(Table& t, bool resetRings) {
  Link& link = t.link;
  if (resetRings) ResetRings(link);
  StopProxy(link);
  TcpSocket& socket = t.platform.socket;
  if (socket.State() != SocketState::Closed) socket.Close();
  link.receiveMode = ReceiveMode::kProxyHandshake;
  link.proxy.emplace(ProxySettings{link.args.serverHost, static_cast<uint16_t>(link.args.serverPort),
                                   link.args.proxyUser, link.args.proxyPassword});
  socket.Connect(link.args.proxyHost, static_cast<uint16_t>(link.args.proxyPort));
  // The connect job waits for the proxy; the pump also watches the
  // handshake's deadline.
  SetBongEnabled(t, true);
  ArmJob(link, kJobConnect);
}

void BeginProxyHandshake(Table& t) {
  if (!HandshakeRunning(t)) return;
  Act(t, t.link.proxy->Start(t.platform.loop.NowMs()));
}

void SendProxyRequest(Table& t, const std::vector<uint8_t>& request) {
  t.platform.socket.Send(request.data(), request.size());
}

void OnProxyData(Table& t, const std::vector<uint8_t>& bytes) {
  if (!HandshakeRunning(t)) return;
  Act(t, t.link.proxy->OnProxyData(bytes.data(), bytes.size(), t.platform.loop.NowMs()));
}

void CheckProxyDeadline(Table& t) {
  if (!HandshakeRunning(t)) return;
  if (auto failure = t.link.proxy->CheckDeadline(t.platform.loop.NowMs())) ProxyFailed(t, *failure);
}

void OnProxyClosed(Table& t) {
  if (!HandshakeRunning(t)) return;
  if (auto failure = t.link.proxy->OnClosed()) ProxyFailed(t, *failure);
}

void StopProxy(Link& link) {
  link.receiveMode = ReceiveMode::kDirect;
  link.proxy.reset();
}

}  // namespace vorlan
