// The baseline for the client's costs: a minimal Qt window with a 50 ms
// timer and one line of Chinese text, nothing else. With VORLAN_TRACE_PAINT
// set it reports its first paint the way the client does. MINIMAL_TEXT=ascii
// draws a Latin line instead (no fallback font for Chinese is ever looked
// up), MINIMAL_TEXT=none no text at all (no font is ever loaded).
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(24, 64, 40));
    const char* text = std::getenv("MINIMAL_TEXT");
    const std::string kind = text ? text : "";
    if (kind == "ascii") {
      p.drawText(20, 30, QStringLiteral("Vorlan"));
    } else if (kind != "none") {
      p.drawText(20, 30, QStringLiteral("欢迎来到天津卫"));
    }
    if (!painted_ && std::getenv("VORLAN_TRACE_PAINT")) std::fprintf(stderr, "first paint\n");
    painted_ = true;
  }

 private:
  bool painted_ = false;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.resize(1040, 796);
  window.show();
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(50);
  return app.exec();
}
