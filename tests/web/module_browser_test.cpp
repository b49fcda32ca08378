// The panes as the program reaches them: through the web module, loaded on
// the first address. What was asked before loading (place, visibility) must
// reach the panes; a missing module must read as pages that failed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBrowser>
#include <QWidget>

#include "local_http_server.h"
#include "run_until.h"
#include "platform/qt/module_browser.h"

namespace vorlan::testing {
namespace {

// Collects, in order, the pane numbers the browser reports as loaded or failed, replacing any
// callbacks set on it before.
struct Recorder {
  explicit Recorder(qt::ModuleBrowser& browser) {
    browser.onPageLoaded = [this](int pane) { loaded.push_back(pane); };
    browser.onPageFailed = [this](int pane) { failed.push_back(pane); };
  }
  std::vector<int> loaded, failed;
};

TEST(ModuleBrowserTest, LoadsTheModuleWithTheFirstPageAndHandsOverEarlierRequests) {
  QWidget window;
  window.resize(1040, 796);
  LocalHttpServer server;
  server.Serve("/ad", {200, "text/html; charset=utf-8", "<p>今日好礼</p>"});
  qt::ModuleBrowser browser(VORLAN_WEB_MODULE);
  browser.SetHost({.window = [&window] { return &window; }, .tableOrigin = QPoint(8, 20)});
  Recorder seen(browser);

  // Place and visibility are asked for before any address arrives, so the browser must keep them
  // until the module is loaded and the pane exists.
  browser.Place(1, 938, 682, 78, 76);
  browser.SetVisible(1, true);
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());

  // The first address is what loads the module and creates the pane.
  browser.Navigate(1, server.Url("/ad").toStdString());
  ASSERT_TRUE(RunUntil([&] { return !seen.loaded.empty(); }));
  EXPECT_EQ(seen.loaded, std::vector<int>{1});
  auto* pane = window.findChild<QTextBrowser*>();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->toPlainText().contains(QString::fromUtf8("今日好礼")));
  // The asked place is offset by tableOrigin, so 938+8 gives 946 and 682+20 gives 702.
  EXPECT_EQ(pane->geometry(), QRect(946, 702, 78, 76)) << "the place asked before loading";
  browser.SetVisible(1, false);
  EXPECT_FALSE(pane->isVisibleTo(&window));
}

TEST(ModuleBrowserTest, AMissingModuleFailsEachPageAndNothingElse) {
  QWidget window;
  qt::ModuleBrowser browser("/nonexistent/libvorlan-web.so");
  browser.SetHost({.window = [&window] { return &window; }, .tableOrigin = QPoint()});
  Recorder seen(browser);
  // With no module, these calls produce no report and no widget, so failed ends up holding pane 2
  // alone.
  browser.SetProxy("127.0.0.1", 1080, "", "");
  browser.Place(2, 0, 0, 10, 10);
  browser.SetVisible(2, true);
  browser.OpenExternal("http://127.0.0.1/");
  browser.Navigate(2, "http://127.0.0.1/ad");
  EXPECT_TRUE(seen.failed.empty()) << "told from the event loop, as a real failure is";
  // RunUntil pumps the event loop for up to 5000 ms until the failure is reported.
  ASSERT_TRUE(RunUntil([&] { return !seen.failed.empty(); }));
  EXPECT_EQ(seen.failed, std::vector<int>{2});
  EXPECT_TRUE(seen.loaded.empty());
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
}

}  // namespace
}  // namespace vorlan::testing
