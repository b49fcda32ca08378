/*
 * Forwards web pane calls to a browser made by a module loaded on the first Navigate or
 * OpenExternal. Until then SetVisible, Place and SetProxy only store what is asked, the last value
 * per pane and the last proxy.
 */
#include "platform/qt/module_browser.h"

#include "platform/qt/module_factory.h"

#include <QMetaObject>
#include <cstdio>

namespace vorlan::qt {

// The module stays loaded to the end: its widgets live in the table window.
ModuleBrowser::~ModuleBrowser() = default;

Browser* ModuleBrowser::Loaded() {
  // Loading is tried once: after a failure every later call gets null without reopening the
  // module.
  if (tried_) return browser_.get();
  tried_ = true;
  auto create = reinterpret_cast<decltype(&vorlan_web_create)>(
      ModuleFactory(modulePath_, "vorlan_web_create", "web pages cannot be shown"));
  if (!create) return nullptr;
  browser_.reset(create(&host_));
  if (!browser_) return nullptr;
  // The callbacks go through this object, so handlers set on it later still receive them.
  browser_->onPageLoaded = [this](int pane) {
    if (onPageLoaded) onPageLoaded(pane);
  };
  browser_->onPageFailed = [this](int pane) {
    if (onPageFailed) onPageFailed(pane);
  };
  if (proxy_) browser_->SetProxy(proxy_->host, proxy_->port, proxy_->user, proxy_->password);
  // Stored places and visibility are replayed once and dropped; later calls go straight to the
  // browser.
  for (const auto& [pane, r] : places_) browser_->Place(pane, r.x(), r.y(), r.width(), r.height());
  for (const auto& [pane, shown] : visible_) browser_->SetVisible(pane, shown);
  places_.clear();
  visible_.clear();
  return browser_.get();
}

void ModuleBrowser::Navigate(int pane, const std::string& url) {
  if (Browser* b = Loaded()) {
    b->Navigate(pane, url);
    return;
  }
  // Without a module the page fails, told later from the event loop rather than within this call.
  QMetaObject::invokeMethod(&context_, [this, pane] {
    if (onPageFailed) onPageFailed(pane);
  }, Qt::QueuedConnection);
}

void ModuleBrowser::SetVisible(int pane, bool visible) {
  if (browser_) {
    browser_->SetVisible(pane, visible);
  } else {
    visible_[pane] = visible;
  }
}

void ModuleBrowser::Place(int pane, double left, double top, double width, double height) {
  if (browser_) {
    browser_->Place(pane, left, top, width, height);
  } else {
    places_[pane] = QRectF(left, top, width, height);
  }
}

void ModuleBrowser::OpenExternal(const std::string& url) {
  // Without a module the outside address is dropped silently.
  if (Browser* b = Loaded()) b->OpenExternal(url);
}

void ModuleBrowser::SetProxy(const std::string& host, uint16_t port, const std::string& user,
                             const std::string& password) {
  if (browser_) {
    browser_->SetProxy(host, port, user, password);
  } else {
    proxy_ = Proxy{host, port, user, password};
  }
}

}  // namespace vorlan::qt
