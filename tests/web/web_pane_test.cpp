// The Qt web panes against a real HTTP server on loopback: what loads, what
// fails, what is refused, and that nothing exists before an address arrives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBrowser>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "local_http_server.h"
#include "run_until.h"
#include "platform/qt/qt_browser.h"

namespace vorlan::testing {
namespace {

using qt::QtBrowser;

// Each test gets a 1040x796 window with table origin (8,20), callbacks that append pane numbers to
// loaded and failed, a page /ad that refers to a picture, a style sheet and a script, and /moved.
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
    // The 302 carries no Location header, because LocalHttpServer writes only Content-Type,
    // Content-Length and Connection.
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
  // paneWidget returns the pane's widget, which exists once a page has loaded.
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
  // The table origin is added to the asked place: 938+8 gives 946 and 682+20 gives 702.
  EXPECT_EQ(pane->geometry(), QRect(946, 702, 78, 76)) << "placed in the table picture's pixels";
  browser.SetVisible(1, false);
  EXPECT_FALSE(pane->isVisibleTo(&window));

  // The condition never holds, so this simply runs the loop for 300 ms, giving any follow-up fetch
  // time to reach the server before requested() is checked.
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
    // Only failed is cleared between cases, so loaded must stay empty across all three.
    failed.clear();
    browser.Navigate(2, c.url);
    ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }));
    EXPECT_EQ(failed, std::vector<int>{2});
    EXPECT_TRUE(loaded.empty());
    // A failure leaves pane 2 without a widget, and no earlier case created one.
    EXPECT_EQ(browser.paneWidget(2), nullptr);
  }
}

TEST_F(WebPaneTest, OtherAddressesAreRefusedUntouched) {
  // Refused addresses produce neither a load nor a failure report: a local file, script, inline
  // data, another scheme, and an http address with no host.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<p>x</p>",
                          "ftp://127.0.0.1/ad", "http:///ad"}) {
    browser.Navigate(1, url);
  }
  // Waits 300 ms so that a load or request, if one were started, would have time to appear.
  RunUntil([] { return false; }, 300);
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(failed.empty());
  EXPECT_TRUE(server.requested().isEmpty());
  EXPECT_EQ(browser.paneWidget(1), nullptr);
  EXPECT_FALSE(qt::IsLoadableAddress("javascript:alert(1)"));
  EXPECT_TRUE(qt::IsLoadableAddress(server.Url("/ad").toStdString()));
}

// Place and SetVisible on pane 1, and SetVisible on a pane 2 never placed, must create nothing
// before any Navigate.
TEST_F(WebPaneTest, NothingExistsUntilAnAddressArrives) {
  browser.Place(1, 938, 682, 78, 76);
  browser.SetVisible(1, true);
  browser.SetVisible(2, false);
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
  EXPECT_EQ(browser.paneWidget(1), nullptr);
}

// FIFOs in a folder of their own, each watched: a reader opening one is
// seen, handed a byte and let go, so a pane that opens it neither blocks
// nor goes unnoticed.
class WatchedFifos {
 public:
  // The folder name carries the process id, so test processes running side by side do not share
  // FIFOs. Each FIFO is readable only by its owner.
  explicit WatchedFifos(const std::vector<std::string>& names) {
    dir_ = std::filesystem::temp_directory_path() / ("vorlan-fifos-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    for (const std::string& n : names) {
      paths_.push_back((dir_ / n).string());
      mkfifo(paths_.back().c_str(), 0600);
    }
    // Polls every 5 ms. A write-only non-blocking open of a FIFO fails while no reader has it
    // open, so a successful open means some reader opened it. Writing a byte and closing gives
    // that reader data and then end of file, so it does not hang.
    watcher_ = std::thread([this] {
      while (!stop_) {
        for (const std::string& path : paths_) {
          const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd < 0) continue;  // nobody reads it
          opened_ = true;
          if (write(fd, "x", 1) < 0) {
          }
          close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  // The thread is stopped and joined before the folder is removed, so it never opens a path that
  // is being deleted.
  ~WatchedFifos() {
    stop_ = true;
    watcher_.join();
    std::filesystem::remove_all(dir_);
  }
  std::string path(std::size_t i) const { return paths_[i]; }
  bool opened() const { return opened_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> paths_;
  // Both flags are atomic because the watcher thread writes them and the test thread reads them.
  std::atomic<bool> stop_{false}, opened_{false};
  std::thread watcher_;
};

TEST_F(WebPaneTest, NothingLocalIsOpenedWhateverThePageNames) {
  WatchedFifos fifos({"style", "style-url", "picture", "picture-url"});
  const QByteArray page =
      "<html><head>"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\">"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + QByteArray::fromStdString(fifos.path(0)) + "\">"
      "<link rel=\"stylesheet\" href=\"file://" + QByteArray::fromStdString(fifos.path(1)) + "\">"
      "</head><body><p>看这里</p>"
      "<img src=\"" + QByteArray::fromStdString(fifos.path(2)) + "\">"
      "<img src=\"file://" + QByteArray::fromStdString(fifos.path(3)) + "\">"
      "<img src=\"file:///dev/zero\"><img src=\"/etc/passwd\">"
      "</body></html>";
  server.Serve("/local", {200, "text/html; charset=utf-8", page});
  browser.Navigate(1, server.Url("/local").toStdString());
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty(); }));
  auto* pane = qobject_cast<QTextBrowser*>(browser.paneWidget(1));
  ASSERT_NE(pane, nullptr);
  // Shown and laid out, so that pictures are asked for too.
  window.show();
  browser.Place(1, 0, 0, 300, 200);
  browser.SetVisible(1, true);
  // Asking for the document size forces layout, and the repaint draws the pictures, so any
  // resource loading is triggered before the wait.
  pane->document()->size();
  pane->repaint();
  RunUntil([] { return false; }, 200);
  EXPECT_TRUE(pane->toPlainText().contains(QString::fromUtf8("看这里")));
  EXPECT_FALSE(fifos.opened()) << "a local file named by the page was opened";
  EXPECT_EQ(server.requested(), QStringList{"/local"});
}

// Limits are 64 KiB per page and 600 ms per load. /big is over 200 KiB, with "THE END" well past
// the cut. /slow needs 200 bytes at 20 ms each, about 4000 ms, so it is still arriving when the
// 600 ms limit is reached.
TEST_F(WebPaneTest, ALargePageIsCutOffAndASlowOneGivenUp) {
  browser.SetLimits(64 * 1024, 600);
  QByteArray big = "<p>开头</p>";
  while (big.size() < 200 * 1024) big += "<p>filler filler filler filler</p>";
  big += "<p>THE END</p>";
  server.Serve("/big", {200, "text/html; charset=utf-8", big});
  server.Serve("/slow", {200, "text/html; charset=utf-8", QByteArray(200, 'x'), /*dripMs=*/20});

  ::testing::internal::CaptureStderr();
  browser.Navigate(1, server.Url("/big").toStdString());
  // Waits for either outcome, so that a failed large page is caught by the expectations below
  // rather than by a timeout.
  ASSERT_TRUE(RunUntil([&] { return !loaded.empty() || !failed.empty(); }));
  browser.Navigate(2, server.Url("/slow").toStdString());
  QElapsedTimer clock;
  clock.start();
  // The 3000 ms wait is shorter than the 4000 ms the drip needs, so only giving up at the limit
  // can end it in time.
  ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }, 3000));
  const qint64 slowMs = clock.elapsed();
  // The log is read only after both pages are done, because each one writes its own message.
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(loaded, std::vector<int>{1}) << "the large page shows what fits";
  auto* pane = qobject_cast<QTextBrowser*>(browser.paneWidget(1));
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->toPlainText().contains(QString::fromUtf8("开头")));
  EXPECT_FALSE(pane->toPlainText().contains("THE END"));
  EXPECT_NE(log.find("pane 1 is larger than 65536 bytes; cut off"), std::string::npos) << log;

  EXPECT_EQ(failed, std::vector<int>{2}) << "a page still trickling in at the limit is given up";
  // Bytes keep arriving every 20 ms, yet the page must be dropped near 600 ms rather than kept
  // alive by each new byte.
  EXPECT_LT(slowMs, 2500) << "although bytes kept arriving";
  EXPECT_NE(log.find("pane 2 took longer than 600 ms"), std::string::npos) << log;
}

}  // namespace
}  // namespace vorlan::testing
