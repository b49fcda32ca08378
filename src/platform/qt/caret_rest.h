// The caret of a text box stops blinking after a while without typing, as
// the desktop's own text fields do (GNOME stops it after 10 s): an idle
// table then has no caret waking it twice a second. Typing, a click or the
// focus coming back to a text box sets it blinking again.
#pragma once

#include <QObject>
#include <QTimer>

namespace vorlan::qt {

class CaretRest : public QObject {
 public:
  // `restMs`: how long the caret blinks after the last wake.
  explicit CaretRest(int restMs = 10000);
  // Sets the caret blinking (if the desktop wants it blinking at all) and
  // starts the rest period again.
  void Wake();
  // Wakes on the text box events that mean the user is there; install on
  // every text box.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTimer rest_;
  int flashMs_;  // the desktop's flash time, restored on wake
};

}  // namespace vorlan::qt
