// Timers, "wait while pumping events" and the end of the program. Everything
// runs on one thread; a timer callback never runs while another is running,
// except inside a pumping wait.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vorlan {

class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetInterval(int ms) = 0;
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool on) = 0;
  virtual bool Enabled() const = 0;
};

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // A periodic timer, created disabled with the given interval.
  virtual std::unique_ptr<Timer> CreateTimer(int intervalMs, std::function<void()> onTick) = 0;
  // Processes events (socket, timers, window messages) until `done` returns
  // true or `limitMs` have passed; returns the final value of `done`.
  virtual bool WaitPumping(int limitMs, const std::function<bool()>& done) = 0;
  // Waits without processing any event (the table does not react).
  virtual void Sleep(int ms) = 0;
  // Monotonic milliseconds.
  virtual int64_t NowMs() const = 0;
  // Ends the program once the current event handler returns.
  virtual void Quit(int exitCode) = 0;
};

}  // namespace vorlan
