// The window-message bus: every window that takes messages binds a Unix
// datagram socket <runtime>/windows/<fnv1a64(title)>.sock; a message is one
// 12-byte datagram of three little-endian 32-bit numbers (message, wparam,
// lparam). Plain POSIX, shared by the table client and the lobby stand-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_messages.h"

namespace vorlan {

uint64_t Fnv1a64(std::string_view bytes);
std::string WindowSocketPath(const std::string& runtimeDir, const std::string& title);

class WindowBus {
 public:
  explicit WindowBus(std::string runtimeDir);
  ~WindowBus();
  WindowBus(const WindowBus&) = delete;
  WindowBus& operator=(const WindowBus&) = delete;

  // A window is found when its socket accepts a datagram; a stale file
  // (connection refused) counts as not found.
  bool Exists(const std::string& title);
  bool Deliver(const std::string& title, WindowMessage m);

  // Binds our own window's socket (non-blocking), replacing a stale file
  // and any earlier binding. Returns the descriptor to watch, or -1.
  int Bind(const std::string& title);
  void Unbind();
  // Reads every waiting datagram from the bound socket.
  std::vector<WindowMessage> Drain();
  int fd() const { return bound_; }

 private:
  bool SendTo(const std::string& path, const uint8_t* data, std::size_t len);

  std::string runtimeDir_;
  int sender_ = -1;
  int bound_ = -1;
  std::string boundPath_;
};

}  // namespace vorlan
