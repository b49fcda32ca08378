#include "platform/qt/qt_browser.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>

#include "platform/qt/web_pane.h"

namespace vorlan::qt {
namespace {

// A page is small; anything larger is not an advertisement.
constexpr qint64 kMaxPageBytes = 512 * 1024;
constexpr int kTimeoutMs = 15000;

bool IsWebUrl(const QUrl& url) {
  return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
         !url.host().isEmpty();
}

QString DecodePage(const QByteArray& body, const QByteArray& contentType) {
  QStringDecoder decoder(QStringConverter::encodingForHtml(body).value_or(QStringConverter::Utf8));
  const int at = contentType.toLower().indexOf("charset=");
  if (at >= 0) {
    QStringDecoder named(contentType.mid(at + 8).trimmed().constData());
    if (named.isValid()) return named(body);
  }
  return decoder(body);
}

}  // namespace

bool IsLoadableAddress(const std::string& url) {
  return IsWebUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

QtBrowser::QtBrowser() = default;

QtBrowser::~QtBrowser() {
  for (auto& [pane, p] : panes_) {
    if (p.reply) {
      p.reply->disconnect();
      p.reply->abort();
      p.reply->deleteLater();
    }
  }
}

QtBrowser::Pane& QtBrowser::PaneOf(int pane) { return panes_[pane]; }

WebPane* QtBrowser::ViewOf(Pane& p) {
  if (!p.view) {
    QWidget* window = host_.window ? host_.window() : nullptr;
    if (!window) return nullptr;
    p.view = new WebPane(window);
    p.view->hide();
    if (!p.place.isEmpty()) p.view->setGeometry(p.place.translated(host_.tableOrigin).toRect());
  }
  return p.view;
}

QWidget* QtBrowser::paneWidget(int pane) const {
  auto it = panes_.find(pane);
  return it == panes_.end() ? nullptr : it->second.view.data();
}

void QtBrowser::Navigate(int pane, const std::string& url) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!IsWebUrl(address)) return;
  if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
  Pane& p = PaneOf(pane);
  if (p.reply) {
    p.reply->disconnect();
    p.reply->abort();
    p.reply->deleteLater();
  }
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  request.setTransferTimeout(kTimeoutMs);
  QNetworkReply* reply = network_->get(request);
  p.reply = reply;
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 got, qint64) {
    if (got > kMaxPageBytes) reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply,
                   [this, pane, reply] { Finished(pane, reply); });
}

void QtBrowser::Finished(int pane, QNetworkReply* reply) {
  reply->deleteLater();
  Pane& p = PaneOf(pane);
  if (p.reply != reply) return;
  p.reply = nullptr;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
                  IsWebUrl(reply->url());
  WebPane* view = ok ? ViewOf(p) : nullptr;
  if (!view) {
    if (onPageFailed) onPageFailed(pane);
    return;
  }
  const QByteArray body = reply->read(kMaxPageBytes);
  const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  const QString text = DecodePage(body, type);
  if (type.isEmpty() || type.toLower().contains("html")) {
    view->setHtml(text);
  } else {
    view->setPlainText(text);
  }
  if (onPageLoaded) onPageLoaded(pane);
}

void QtBrowser::SetVisible(int pane, bool visible) {
  Pane& p = PaneOf(pane);
  p.visible = visible;
  if (!p.view) return;  // nothing to hide; a pane appears once its page is there
  p.view->setVisible(visible);
  if (visible) p.view->raise();
}

void QtBrowser::Place(int pane, double left, double top, double width, double height) {
  Pane& p = PaneOf(pane);
  p.place = QRectF(left, top, width, height);
  if (p.view) p.view->setGeometry(p.place.translated(host_.tableOrigin).toRect());
}

void QtBrowser::OpenExternal(const std::string& url) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (IsWebUrl(address)) QDesktopServices::openUrl(address);
}

}  // namespace vorlan::qt
