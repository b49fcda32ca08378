// Window messages between the table window and the lobby window, addressed
// by window title. Delivery is fire-and-forget.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorlan {

inline constexpr uint32_t kWmSysCommand = 0x0112;
inline constexpr uint32_t kScRestore = 0xF120;
inline constexpr uint32_t kScMinimize = 0xF020;

struct WindowMessage {
  uint32_t message = 0;
  uint32_t wparam = 0;
  uint32_t lparam = 0;
};

class WindowMessages {
 public:
  virtual ~WindowMessages() = default;
  virtual bool Exists(const std::string& title) = 0;
  // Both return false when the window was not found.
  virtual bool Post(const std::string& title, WindowMessage m) = 0;
  virtual bool Send(const std::string& title, WindowMessage m) = 0;
  // Receives the messages addressed to our own window under `title`
  // (replacing an earlier registration).
  virtual bool Listen(const std::string& title, std::function<void(WindowMessage)> onMessage) = 0;
};

}  // namespace vorlan
