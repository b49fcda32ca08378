#include "platform/qt/qt_dialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace vorlan::qt {

void QtDialogs::MessageBox(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "vorlan: %s: %s\n", caption.c_str(), text.c_str());
  // Without a display nobody could press OK: the line on stderr is the box.
  if (QGuiApplication::platformName() == "offscreen") return;
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace vorlan::qt
