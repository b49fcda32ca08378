// The web panes and the information page behind the user's SOCKS5 proxy: a
// real danted on loopback that reaches out from 127.0.0.2, so the HTTP
// server can tell a request through the proxy from a direct one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBrowser>
#include <QWidget>

#include "local_http_server.h"
#include "run_until.h"
#include "platform/qt/qt_browser.h"
#include "support/dante.h"

namespace vorlan::testing {
namespace {

using qt::QtBrowser;

constexpr const char* kProxyOut = "127.0.0.2";
// Pages through the proxy take a hop more.
constexpr int kProxyWaitMs = 8000;

class WebProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = Dante::SkipReason(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    ASSERT_TRUE(dante.Start(&error, kProxyOut)) << error;
    window.resize(1040, 796);
    server.Serve("/ad", {200, "text/html; charset=utf-8", "<p>今日好礼</p>"});
  }
  QtBrowser* Browser(bool proxied) {
    auto b = std::make_unique<QtBrowser>();
    b->SetHost({.window = [this] { return &window; }, .tableOrigin = QPoint(0, 0)});
    b->onPageLoaded = [this](int pane) { loaded.push_back(pane); };
    b->onPageFailed = [this](int pane) { failed.push_back(pane); };
    if (proxied) b->SetProxy("127.0.0.1", dante.port(), dante.user(), dante.password());
    browsers.push_back(std::move(b));
    return browsers.back().get();
  }

  Dante dante;
  QWidget window;
  LocalHttpServer server;
  std::vector<std::unique_ptr<QtBrowser>> browsers;
  std::vector<int> loaded, failed;
};

TEST_F(WebProxyTest, PagesComeThroughTheProxyAndOnlyThen) {
  // Without a proxy the request comes from the user's own address.
  Browser(false)->Navigate(1, server.Url("/ad").toStdString());
  ASSERT_TRUE(RunUntil([&] { return loaded.size() == 1; }, kProxyWaitMs));
  ASSERT_EQ(server.peers(), QStringList{"127.0.0.1"});

  // With one, from the proxy's; the user name and password were taken.
  QtBrowser* proxied = Browser(true);
  proxied->Navigate(2, server.Url("/ad").toStdString());
  ASSERT_TRUE(RunUntil([&] { return loaded.size() == 2; }, kProxyWaitMs)) << "failed: " << failed.size();
  EXPECT_EQ(server.peers().last(), kProxyOut);
  auto* pane = qobject_cast<QTextBrowser*>(proxied->paneWidget(2));
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->toPlainText().contains(QString::fromUtf8("今日好礼")));
}

TEST_F(WebProxyTest, TheInformationPageOpensThroughTheProxyInAWindowOfItsOwn) {
  server.Serve("/gameinfo/vrl/index.php", {200, "text/html; charset=utf-8", "<h1>游戏说明</h1>"});
  QtBrowser* proxied = Browser(true);
  proxied->OpenExternal(server.Url("/gameinfo/vrl/index.php").toStdString());
  ASSERT_TRUE(RunUntil([&] { return proxied->infoWindow() && proxied->infoWindow()->isVisible(); }, kProxyWaitMs));
  EXPECT_EQ(server.peers(), QStringList{kProxyOut});
  auto* page = qobject_cast<QTextBrowser*>(proxied->infoWindow());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isWindow());
  EXPECT_TRUE(page->toPlainText().contains(QString::fromUtf8("游戏说明")));
  EXPECT_TRUE(loaded.empty()) << "the table's panes are not involved";
}

}  // namespace
}  // namespace vorlan::testing
