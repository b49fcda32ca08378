#include "platform/qt/caret_rest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace vorlan::qt {

CaretRest::CaretRest(int restMs) : flashMs_(QGuiApplication::styleHints()->cursorFlashTime()) {
  rest_.setSingleShot(true);
  rest_.setInterval(restMs);
  // A flash time of 0 shows the caret steadily; every text box follows the
  // application's setting as it changes.
  connect(&rest_, &QTimer::timeout, this, [] { QGuiApplication::styleHints()->setCursorFlashTime(0); });
}

void CaretRest::Wake() {
  QStyleHints* hints = QGuiApplication::styleHints();
  if (hints->cursorFlashTime() != flashMs_) hints->setCursorFlashTime(flashMs_);
  rest_.start();
}

bool CaretRest::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
      Wake();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace vorlan::qt
