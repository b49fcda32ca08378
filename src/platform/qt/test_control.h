// A control socket for end-to-end tests, off unless VORLAN_TEST_CONTROL
// names a socket path. It accepts one line per command:
//   click NAME INDEX left|right [FORM]  a press and release at a point of the
//                                       widget where it is the topmost one
//                                       that takes clicks (FORM: "Table")
//   state                               one line: own seat bit, card counts
//                                       by position, turn flags, the hand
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

  Renderer& renderer_;
  QLocalServer server_;
};

}  // namespace vorlan::qt
