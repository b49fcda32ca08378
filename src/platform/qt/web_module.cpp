// The entry point of the web module (libvorlan-web.so): the panes' HTTP
// client is Qt Network, loaded with the first page instead of at start-up.
#include "platform/qt/module_browser.h"
#include "platform/qt/qt_browser.h"

extern "C" __attribute__((visibility("default"))) vorlan::Browser* vorlan_web_create(
    const vorlan::qt::WebHost* host) {
  auto* browser = new vorlan::qt::QtBrowser();
  if (host) browser->SetHost(*host);
  return browser;
}
