// Where the web panes live: the window they are children of and where the
// table picture starts inside it. Until the window exists, panes wait.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

namespace vorlan::qt {

struct WebHost {
  std::function<QWidget*()> window;
  QPoint tableOrigin;
};

}  // namespace vorlan::qt
