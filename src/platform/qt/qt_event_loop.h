// The event loop, timers and pumping waits on Qt.
#pragma once

#include <QElapsedTimer>
#include <functional>

#include "platform/event_loop.h"

namespace vorlan::qt {

class QtEventLoop : public EventLoop {
 public:
  QtEventLoop();
  std::unique_ptr<Timer> CreateTimer(int intervalMs, std::function<void()> onTick) override;
  bool WaitPumping(int limitMs, const std::function<bool()>& done) override;
  void Sleep(int ms) override;
  int64_t NowMs() const override { return clock_.elapsed(); }
  void Quit(int exitCode) override;

  // Runs after every timer tick and socket or window event the table handled,
  // so the screen follows the model.
  std::function<void()> afterEvent;
  void AfterEvent() {
    if (afterEvent) afterEvent();
  }
  bool quitting() const { return quitting_; }
  int exitCode() const { return exitCode_; }

 private:
  QElapsedTimer clock_;
  bool quitting_ = false;
  int exitCode_ = 0;
};

}  // namespace vorlan::qt
