// Test peers on loopback: a scripted game server that speaks raw frames, a
// lobby window on the message bus, and the client process itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_bus.h"
#include "protocol/frame.h"

namespace vorlan::e2e {

using Clock = std::chrono::steady_clock;

// A listening socket on 127.0.0.1 with one accepted connection at a time.
class ScriptedServer {
 public:
  ScriptedServer();
  ~ScriptedServer();
  uint16_t port() const { return port_; }
  bool Accept(int timeoutMs);
  // The next whole frame, or nullopt on timeout or close.
  std::optional<Frame> NextFrame(int timeoutMs);
  bool Send(const Frame& f);
  // True when the client closed the connection within the time.
  bool WaitClosed(int timeoutMs);
  void DropConnection();

 private:
  int listen_ = -1;
  int conn_ = -1;
  uint16_t port_ = 0;
  std::vector<uint8_t> pending_;
};

// A lobby window on the bus.
class LobbyEndpoint {
 public:
  LobbyEndpoint(const std::string& runtimeDir, const std::string& title);
  // The next message within the time.
  std::optional<WindowMessage> Next(int timeoutMs);
  bool ToTable(const std::string& tableTitle, uint32_t message);

 private:
  WindowBus bus_;
  std::vector<WindowMessage> queued_;
};

// The client process.
class ClientProcess {
 public:
  // `stderrPath`, when given, receives the client's standard error.
  ClientProcess(const std::string& binary, const std::string& argument,
                const std::vector<std::string>& env, const std::string& stderrPath = "");
  ~ClientProcess();
  // Exit status once it ended, waiting up to the time.
  std::optional<int> Wait(int timeoutMs);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A private runtime folder for one test.
std::string MakeRuntimeDir();

}  // namespace vorlan::e2e
