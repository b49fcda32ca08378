// The web panes kept in a module of their own (libvorlan-web.so beside the
// program) and loaded when the first page or outside address is asked for:
// their HTTP client is Qt Network, which the table's start-up does without.
// Until then the proxy, places and visibility asked for are kept and handed
// over on loading.
#pragma once

#include <QObject>
#include <QRectF>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/qt/web_host.h"

extern "C" {
// Creates the module's browser for panes in `host`; the caller owns it.
vorlan::Browser* vorlan_web_create(const vorlan::qt::WebHost* host);
}

namespace vorlan::qt {

class ModuleBrowser : public Browser {
 public:
  explicit ModuleBrowser(std::string modulePath) : modulePath_(std::move(modulePath)) {}
  ~ModuleBrowser() override;
  void SetHost(WebHost host) { host_ = std::move(host); }

  void Navigate(int pane, const std::string& url) override;
  void SetVisible(int pane, bool visible) override;
  void Place(int pane, double left, double top, double width, double height) override;
  void OpenExternal(const std::string& url) override;
  void SetProxy(const std::string& host, uint16_t port, const std::string& user,
                const std::string& password) override;

 private:
  struct Proxy {
    std::string host;
    uint16_t port;
    std::string user, password;
  };
  // The module's browser, loaded on the first call; null when the module is
  // missing or broken, which plays like pages that cannot be loaded.
  Browser* Loaded();

  std::string modulePath_;
  WebHost host_;
  bool tried_ = false;
  std::unique_ptr<Browser> browser_;
  std::optional<Proxy> proxy_;
  std::map<int, QRectF> places_;
  std::map<int, bool> visible_;
  QObject context_;  // failures are told from the event loop, as loads are
};

}  // namespace vorlan::qt
