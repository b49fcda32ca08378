// Runs the Qt event loop until a condition holds: the web tests wait on
// real pages this way.
#pragma once

#include <QApplication>
#include <QElapsedTimer>

namespace vorlan::testing {

// Runs the event loop until `done` or `ms` have passed; whether `done`.
template <typename Done>
bool RunUntil(Done done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace vorlan::testing
