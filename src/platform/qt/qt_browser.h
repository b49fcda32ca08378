// The web panes on Qt: a page is fetched with Qt's network classes (through
// the user's SOCKS5 proxy when the lobby gave one) and shown as static rich
// text, without scripts, without loading anything the page refers to, and
// without a context menu. Nothing is created until the first address arrives.
#pragma once

#include <QNetworkProxy>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/qt/web_host.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace vorlan::qt {

class WebPane;

class QtBrowser : public Browser {
 public:
  // `host` gives the window the panes live in and where the table picture
  // starts inside it; until it has a window, panes wait.
  using Host = WebHost;
  QtBrowser();
  ~QtBrowser() override;
  void SetHost(Host host) { host_ = std::move(host); }

  void Navigate(int pane, const std::string& url) override;
  void SetVisible(int pane, bool visible) override;
  void Place(int pane, double left, double top, double width, double height) override;
  void OpenExternal(const std::string& url) override;
  void SetProxy(const std::string& host, uint16_t port, const std::string& user,
                const std::string& password) override;

  // How much of a page is kept and how long its transfer may take in all;
  // tests lower them.
  void SetLimits(qint64 maxPageBytes, int maxPageMs) {
    maxPageBytes_ = maxPageBytes;
    maxPageMs_ = maxPageMs;
  }

  // The pane's widget, once a page has been asked for (tests look at it).
  QWidget* paneWidget(int pane) const;
  // The window the information page opened in behind a proxy, once loaded.
  QWidget* infoWindow() const;

 private:
  struct Pane {
    QPointer<WebPane> view;  // owned by the window it lives in
    QNetworkReply* reply = nullptr;
    QByteArray body;      // what has arrived, at most the size limit
    bool cutOff = false;  // the page was larger and is shown cut off
    QRectF place;
    bool visible = false;
  };
  Pane& PaneOf(int pane);
  WebPane* ViewOf(Pane& p);
  void Arrived(int pane, QNetworkReply* reply);
  void Finished(int pane, QNetworkReply* reply);
  QNetworkAccessManager& Network();

  Host host_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::optional<QNetworkProxy> proxy_;
  qint64 maxPageBytes_;
  int maxPageMs_;
  std::map<int, Pane> panes_;
};

// True for an http or https address with a host, as Qt parses it.
bool IsLoadableAddress(const std::string& url);

}  // namespace vorlan::qt
