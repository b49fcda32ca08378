#include "platform/qt/web_pane.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QImage>
#include <QTextDocument>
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

// Everything a page refers to stays unloaded: no remote pictures, no style
// sheets, no local files behind any name. The answer must never be empty
// (a null QVariant): the text document then opens the name as a local file
// itself, and a page could make it read /dev/zero or block on a FIFO.
// A picture's place stays empty rather than showing a broken-picture sign.
QVariant WebPane::loadResource(int type, const QUrl&) {
  if (type == QTextDocument::ImageResource) {
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
  }
  return QByteArray("");
}

}  // namespace vorlan::qt
