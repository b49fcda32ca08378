// The window-message bus on Qt: our own window's socket is watched by the
// event loop.
#pragma once

#include <QSocketNotifier>
#include <memory>

#include "platform/window_bus.h"
#include "platform/window_messages.h"

namespace vorlan::qt {

class QtEventLoop;

class QtWindowMessages : public WindowMessages {
 public:
  QtWindowMessages(const std::string& runtimeDir, QtEventLoop& loop);
  bool Exists(const std::string& title) override { return bus_.Exists(title); }
  bool Post(const std::string& title, WindowMessage m) override { return bus_.Deliver(title, m); }
  bool Send(const std::string& title, WindowMessage m) override { return bus_.Deliver(title, m); }
  bool Listen(const std::string& title, std::function<void(WindowMessage)> onMessage) override;

 private:
  WindowBus bus_;
  QtEventLoop& loop_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void(WindowMessage)> handler_;
};

}  // namespace vorlan::qt
