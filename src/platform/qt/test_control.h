// A control socket for end-to-end tests, off unless VORLAN_TEST_CONTROL
// names a socket path. It accepts one line per command:
//   click NAME INDEX left|right [FORM]  a press and release at a point of the
//                                       widget where it is the topmost one
//                                       that takes clicks (FORM: "Table")
//   state                               one line: own seat bit, card counts
//                                       by position, turn flags, the hand
//   key FORM CODE                       a key press (27 Esc, 13 Enter, 112 F1..)
//   lines FORM NAME INDEX               a list's lines, separated by tabs
//   caption FORM NAME INDEX             a widget's caption, line breaks as tabs
//   visible FORM                        1 when the window is shown, else 0
// Clicks go through QApplication::sendEvent to the window's view, so they
// take the same path as the user's mouse.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <string>

#include "platform/qt/renderer.h"

namespace vorlan::qt {

class TestControl : public QObject {
 public:
  TestControl(Renderer& renderer, const QString& path);

 private:
  void OnConnection();
  std::string Command(const std::string& line);
  std::string Click(const std::string& form, const std::string& name, int index, bool right);
  std::string State();
  std::string Key(const std::string& form, int code);
  std::string Text(const std::string& form, const std::string& name, int index, bool lines);

  Renderer& renderer_;
  QLocalServer server_;
};

}  // namespace vorlan::qt
