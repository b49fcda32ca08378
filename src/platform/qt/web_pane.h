// One web pane's view: static rich text that never loads what a page refers
// to (pictures, style sheets), runs no scripts and shows no context menu.
// Links open in the user's own browser, http and https only.
#pragma once

#include <QTextBrowser>

namespace vorlan::qt {

class WebPane : public QTextBrowser {
 public:
  explicit WebPane(QWidget* parent);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace vorlan::qt
