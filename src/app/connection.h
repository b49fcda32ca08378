// Opening the game connection, the login, keep-alive, the connection
// monitor and the silence watchdog.
#pragma once

#include "app/table.h"

namespace vorlan {

// How long the connect job waits for the TCP connection before it gives up.
inline constexpr int kConnectTimeoutMs = 10000;
inline constexpr int kKeepAliveIntervalMs = 5000;
// Receive-job activations during a hand without a frame (about 500 s).
inline constexpr uint32_t kWatchdogLimit = 4999;

// Opens the connection as the start-up argument says (direct, proxy, or none
// for other proxy types). `resetRings` for every reconnect after start-up.
void OpenConnection(Table& t, bool resetRings = true);
// Pump job 2: waits for the connection, then sends the login frame, or
// begins the proxy handshake when the connection is to the proxy.
void ConnectJob(Table& t);
// Sends `loginFrame` (the login, or the reconnect request) straight on the
// socket and arms the connection monitor.
void SendLoginFrame(Table& t);
// True once the connection is up and the login frame has gone out on it:
// no connect pending, no proxy handshake running.
bool LoginSent(const Table& t);
// Pump job 5.
void ConnectionMonitor(Table& t);
// Step 1 of the receive job: counts silence during a hand.
void WatchdogStep(Table& t);
// `TimerKeepAlive` tick.
void KeepAliveTick(Table& t);
void StartKeepAlive(Table& t);
void StopKeepAlive(Table& t);
// Stops every pump job, the pump itself, keep-alive, the reconnect and any
// proxy handshake.
void StopTableJobs(Table& t);

}  // namespace vorlan
