/*
 * Runs the table's timers and pumping waits on Qt's event loop, calling AfterEvent after each
 * timer tick and before each pumping pass so the screen follows the model. Quit sets quitting_,
 * which ends any running WaitPumping early.
 */
#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace vorlan::qt {
namespace {

class QtTimer : public Timer {
 public:
  QtTimer(int intervalMs, std::function<void()> onTick, QtEventLoop& loop) {
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::CoarseTimer);
    // The loop is captured by reference, so it must outlive every timer it creates.
    QObject::connect(&timer_, &QTimer::timeout, [fn = std::move(onTick), &loop] {
      fn();
      loop.AfterEvent();
    });
  }
  void SetInterval(int ms) override { timer_.setInterval(ms); }
  int Interval() const override { return timer_.interval(); }
  void SetEnabled(bool on) override {
    // Starting only an inactive timer keeps a running one from restarting its interval.
    if (on && !timer_.isActive()) timer_.start();
    if (!on) timer_.stop();
  }
  bool Enabled() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

QtEventLoop::QtEventLoop() { clock_.start(); }

std::unique_ptr<Timer> QtEventLoop::CreateTimer(int intervalMs, std::function<void()> onTick) {
  return std::make_unique<QtTimer>(intervalMs, std::move(onTick), *this);
}

bool QtEventLoop::WaitPumping(int limitMs, const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    // On quitting or at the limit the answer is done()'s last result, not simply false.
    if (quitting_ || waited.elapsed() >= limitMs) return done();
    AfterEvent();
    // Each pass waits at most 20 ms, or what remains of the limit: with a limit of 50 ms and 45
    // elapsed, it waits 5 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                    static_cast<int>(std::min<qint64>(20, limitMs - waited.elapsed())));
  }
  return true;
}

void QtEventLoop::Sleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void QtEventLoop::Quit(int exitCode) {
  quitting_ = true;
  exitCode_ = exitCode;
  QCoreApplication::exit(exitCode);
}

}  // namespace vorlan::qt
