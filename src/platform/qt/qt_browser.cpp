#include "platform/qt/qt_browser.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <utility>

#include "platform/qt/web_pane.h"

namespace vorlan::qt {
namespace {

// A page is small; anything larger is not an advertisement and is shown cut
// off. A transfer that stalls, or trickles on, ends after the same time.
constexpr qint64 kMaxPageBytes = 512 * 1024;
constexpr int kTimeoutMs = 15000;
// The information page, when a proxy is in use: shown in a window of ours.
constexpr int kInfoPane = -1;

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

QtBrowser::QtBrowser() : maxPageBytes_(kMaxPageBytes), maxPageMs_(kTimeoutMs) {}

QtBrowser::~QtBrowser() {
  for (auto& [pane, p] : panes_) {
    if (p.reply) {
      p.reply->disconnect();
      p.reply->abort();
      p.reply->deleteLater();
    }
  }
  // The information window has no parent to take it along.
  auto info = panes_.find(kInfoPane);
  if (info != panes_.end()) delete info->second.view.data();
}

void QtBrowser::SetProxy(const std::string& host, uint16_t port, const std::string& user,
                         const std::string& password) {
  QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, QString::fromStdString(host), port,
                      QString::fromStdString(user), QString::fromStdString(password));
  proxy_ = proxy;
  if (network_) network_->setProxy(proxy);
}

QNetworkAccessManager& QtBrowser::Network() {
  if (!network_) {
    network_ = std::make_unique<QNetworkAccessManager>();
    // Never the system's or the environment's proxy settings: the user's
    // proxy from the lobby, or none.
    network_->setProxy(proxy_.value_or(QNetworkProxy(QNetworkProxy::NoProxy)));
  }
  return *network_;
}

QtBrowser::Pane& QtBrowser::PaneOf(int pane) { return panes_[pane]; }

WebPane* QtBrowser::ViewOf(Pane& p) {
  if (!p.view && &p == &PaneOf(kInfoPane)) {
    p.view = new WebPane(nullptr);
    p.view->setWindowTitle(QString::fromUtf8("游戏信息"));
    p.view->resize(800, 600);
    p.view->setFrameShape(QFrame::StyledPanel);
  } else if (!p.view) {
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
  QNetworkAccessManager& network = Network();
  Pane& p = PaneOf(pane);
  if (p.reply) {
    p.reply->disconnect();
    p.reply->abort();
    p.reply->deleteLater();
  }
  p.body.clear();
  p.cutOff = false;
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  request.setTransferTimeout(maxPageMs_);
  QNetworkReply* reply = network.get(request);
  p.reply = reply;
  // Qt's transfer timeout restarts with every byte; this one does not.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  QObject::connect(deadline, &QTimer::timeout, reply, [pane, reply, this] {
    std::fprintf(stderr, "vorlan: web page of pane %d took longer than %d ms; given up\n", pane,
                 maxPageMs_);
    reply->abort();
  });
  deadline->start(maxPageMs_);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, pane, reply] { Arrived(pane, reply); });
  QObject::connect(reply, &QNetworkReply::finished, reply,
                   [this, pane, reply] { Finished(pane, reply); });
}

void QtBrowser::Arrived(int pane, QNetworkReply* reply) {
  Pane& p = PaneOf(pane);
  if (p.reply != reply || p.cutOff) return;
  p.body += reply->read(maxPageBytes_ - p.body.size());
  if (p.body.size() < maxPageBytes_) return;
  if (reply->bytesAvailable() == 0 && reply->isFinished()) return;  // exactly the limit
  // Larger than a page may be: keep what is there and stop the transfer.
  p.cutOff = true;
  std::fprintf(stderr, "vorlan: web page of pane %d is larger than %lld bytes; cut off\n", pane,
               static_cast<long long>(maxPageBytes_));
  reply->abort();
}

void QtBrowser::Finished(int pane, QNetworkReply* reply) {
  reply->deleteLater();
  Pane& p = PaneOf(pane);
  if (p.reply != reply) return;
  Arrived(pane, reply);
  p.reply = nullptr;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool ok = (reply->error() == QNetworkReply::NoError || p.cutOff) && status >= 200 &&
                  status < 300 && IsWebUrl(reply->url());
  WebPane* view = ok ? ViewOf(p) : nullptr;
  const QByteArray body = std::exchange(p.body, QByteArray());
  if (!view) {
    if (pane == kInfoPane) {
      std::fprintf(stderr, "vorlan: the information page could not be loaded\n");
    } else if (onPageFailed) {
      onPageFailed(pane);
    }
    return;
  }
  const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  const QString text = DecodePage(body, type);
  if (type.isEmpty() || type.toLower().contains("html")) {
    view->setHtml(text);
  } else {
    view->setPlainText(text);
  }
  if (pane == kInfoPane) {
    view->show();
    view->raise();
    view->activateWindow();
  } else if (onPageLoaded) {
    onPageLoaded(pane);
  }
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
  if (!IsWebUrl(address)) return;
  // The desktop's browser would go around the user's proxy: behind one, the
  // page is fetched through it and shown in a window of ours.
  if (proxy_) {
    Navigate(kInfoPane, url);
    return;
  }
  QDesktopServices::openUrl(address);
}

QWidget* QtBrowser::infoWindow() const { return paneWidget(kInfoPane); }

}  // namespace vorlan::qt
