#include "platform/qt/web_pane.h"

#include <QDesktopServices>
#include <QUrl>

namespace vorlan::qt {

WebPane::WebPane(QWidget* parent) : QTextBrowser(parent) {
  setContextMenuPolicy(Qt::NoContextMenu);
  setFrameShape(QFrame::NoFrame);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setUndoRedoEnabled(false);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(this, &QTextBrowser::anchorClicked, [](const QUrl& url) {
    if (url.scheme() == "http" || url.scheme() == "https") QDesktopServices::openUrl(url);
  });
}

// Everything a page refers to stays unloaded: no remote pictures, no local
// files behind relative names.
QVariant WebPane::loadResource(int, const QUrl&) { return {}; }

}  // namespace vorlan::qt
