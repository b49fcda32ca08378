// The table's side of the SOCKS5 proxy: opening the proxy connection,
// writing what the handshake asks for, routing arrivals to it while it runs,
// and what the table does when it ends.
#pragma once

#include <cstdint>
#include <vector>

#include "app/table.h"

namespace vorlan {

// The ticker line when the proxy itself cannot be reached.
inline constexpr const char* kProxyUnreachableText =
    "无法连接代理服务器，请检查代理设置后返回大厅重新入座！";

// Opens the connection to the proxy and arms the connect job, which starts
// the handshake once the proxy has accepted. `resetRings` except on a
// reconnect, whose rings keep what already arrived.
void StartProxy(Table& t, bool resetRings);
// The proxy accepted the connection: sends the greeting.
void BeginProxyHandshake(Table& t);
// Writes one request of the handshake on the socket.
void SendProxyRequest(Table& t, const std::vector<uint8_t>& request);
// One arrival while the handshake runs.
void OnProxyData(Table& t, const std::vector<uint8_t>& bytes);
// From the pump: a step that waited too long for its reply fails.
void CheckProxyDeadline(Table& t);
// The socket closed under a running handshake: the step fails.
void OnProxyClosed(Table& t);
// Forgets any handshake; received bytes go to the receive ring again.
void StopProxy(Link& link);

}  // namespace vorlan
