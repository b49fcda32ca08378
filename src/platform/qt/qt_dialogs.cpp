#include "platform/qt/qt_dialogs.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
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

void QtBrowser::Navigate(int pane, const std::string& url) {
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) urls_[pane] = url;
}

}  // namespace vorlan::qt

namespace vorlan::qt {

void QtBrowser::OpenExternal(const std::string& url) {
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
  }
}

}  // namespace vorlan::qt
