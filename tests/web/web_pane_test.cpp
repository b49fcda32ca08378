// The Qt web panes against a real HTTP server on loopback: what loads, what
// fails, what is refused, and that nothing exists before an address arrives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBrowser>
#include <QWidget>

#include "local_http_server.h"
#include "platform/qt/qt_browser.h"

namespace vorlan::testing {
namespace {

using qt::QtBrowser;

// Runs the event loop until `done` or `ms` have passed.
template <typename Done>
bool RunUntil(Done done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class WebPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1040, 796);
    browser.SetHost({.window = [this] { return &window; }, .tableOrigin = QPoint(8, 20)});
    browser.onPageLoaded = [this](int pane) { loaded.push_back(pane); };
    browser.onPageFailed = [this](int pane) { failed.push_back(pane); };
    server.Serve("/ad", {200, "text/html; charset=utf-8",
                         "<html><body><h1>今日好礼</h1><img src=\"/pixel.png\">"
                         "<link rel=\"stylesheet\" href=\"/style.css\">"
                         "<script>document.write('scripted')</script></body></html>"});
    server.Serve("/moved", {302, "text/html", ""});
  }

  QWidget window;
  QtBrowser browser;
  LocalHttpServer server;
  std::vector<int> loaded, failed;
};

TEST_F(WebPaneTest, APageLoadsAsStaticTextWithoutWhatItRefersTo) {
  browser.Navigate(1, server.Url("/ad").toStdString());
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  EXPECT_EQ(loaded, std::vector<int>{1});
  EXPECT_TRUE(failed.empty());
  auto* pane = qobject_cast<QTextBrowser*>(browser.paneWidget(1));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->parentWidget(), &window);
  EXPECT_TRUE(pane->toPlainText().contains(QString::fromUtf8("今日好礼")));
  EXPECT_FALSE(pane->toPlainText().contains("scripted")) << "scripts never run";
  EXPECT_EQ(pane->contextMenuPolicy(), Qt::NoContextMenu);
  EXPECT_FALSE(pane->isVisibleTo(&window)) << "the table's logic decides when it shows";

  browser.Place(1, 938, 682, 78, 76);
  browser.SetVisible(1, true);
  EXPECT_TRUE(pane->isVisibleTo(&window));
  EXPECT_EQ(pane->geometry(), QRect(946, 702, 78, 76)) << "placed in the table picture's pixels";
  browser.SetVisible(1, false);
  EXPECT_FALSE(pane->isVisibleTo(&window));

  RunUntil([] { return false; }, 300);
  EXPECT_EQ(server.requested(), QStringList{"/ad"}) << "no picture, style sheet or script fetched";
}

TEST_F(WebPaneTest, FailuresAreReportedAndCreateNoPane) {
  struct Case {
    const char* what;
    std::string url;
  } cases[] = {
      {"a missing page", server.Url("/missing").toStdString()},
      {"a redirect nowhere", server.Url("/moved").toStdString()},
      {"a closed port", "http://127.0.0.1:1/ad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    failed.clear();
    browser.Navigate(2, c.url);
    ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }));
    EXPECT_EQ(failed, std::vector<int>{2});
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(browser.paneWidget(2), nullptr);
  }
}

TEST_F(WebPaneTest, OtherAddressesAreRefusedUntouched) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<p>x</p>",
                          "ftp://127.0.0.1/ad", "http:///ad"}) {
    browser.Navigate(1, url);
  }
  RunUntil([] { return false; }, 300);
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(failed.empty());
  EXPECT_TRUE(server.requested().isEmpty());
  EXPECT_EQ(browser.paneWidget(1), nullptr);
  EXPECT_FALSE(qt::IsLoadableAddress("javascript:alert(1)"));
  EXPECT_TRUE(qt::IsLoadableAddress(server.Url("/ad").toStdString()));
}

TEST_F(WebPaneTest, NothingExistsUntilAnAddressArrives) {
  browser.Place(1, 938, 682, 78, 76);
  browser.SetVisible(1, true);
  browser.SetVisible(2, false);
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
  EXPECT_EQ(browser.paneWidget(1), nullptr);
}

}  // namespace
}  // namespace vorlan::testing
