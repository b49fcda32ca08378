/*
 * Binds the window bus under a title and has the Qt event loop watch its socket; each time the
 * socket turns readable, every queued message is drained to the handler.
 */
#include "platform/qt/qt_windows.h"

#include "platform/qt/qt_event_loop.h"

namespace vorlan::qt {

QtWindowMessages::QtWindowMessages(const std::string& runtimeDir, QtEventLoop& loop)
    : bus_(runtimeDir), loop_(loop) {}

bool QtWindowMessages::Listen(const std::string& title,
                              std::function<void(WindowMessage)> onMessage) {
  // Stops watching the old socket before rebinding or unbinding.
  notifier_.reset();
  handler_ = std::move(onMessage);
  if (!handler_) {
    bus_.Unbind();
    return true;
  }
  int fd = bus_.Bind(title);
  if (fd < 0) return false;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    for (const WindowMessage& m : bus_.Drain()) {
      if (handler_) handler_(m);
    }
    loop_.AfterEvent();
  });
  return true;
}

}  // namespace vorlan::qt
