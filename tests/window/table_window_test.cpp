// The real renderer over a table on the fake platform: what the window
// system's events do to the table, and the frame the window gets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>

#include "platform/qt/picture_store.h"
#include "platform/qt/renderer.h"
#include "support/table_fixture.h"
#include "ui/layout.h"

namespace vorlan::testing {
namespace {

void Pump(int ms = 50) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class TableWindowTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    fp.platform.startCaptionDrag = [this](const std::string& form) { drags.push_back(form); };
    ASSERT_TRUE(Start());
    renderer = std::make_unique<qt::Renderer>(
        t(), [](int n, qreal ratio) { return PictureFromStore(n, ratio); });
    renderer->Sync(true);
    view = renderer->viewOf("Table");
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override { renderer.reset(); }

  // A mouse event in the middle of widget `name`, through the window.
  void MouseOn(const char* name, QEvent::Type type, Qt::MouseButton button) {
    const Widget& w = t().window.w(name);
    const QPointF at(TableOffsetX(t()) + w.left + w.width / 2, TableOffsetY(t()) + w.top + w.height / 2);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  }

  std::vector<std::string> drags;
  std::unique_ptr<qt::Renderer> renderer;
  QWidget* view = nullptr;
};

TEST_F(TableWindowTest, TheWindowHasNoSystemFrame) {
  EXPECT_TRUE(view->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(view->size(), QSize(1040, 796));
}

TEST_F(TableWindowTest, TheTitleStripDragsWithTheLeftButtonOnly) {
  MouseOn("LbMove", QEvent::MouseButtonPress, Qt::RightButton);
  MouseOn("LbMove", QEvent::MouseButtonRelease, Qt::RightButton);
  EXPECT_TRUE(drags.empty());
  MouseOn("LbMove", QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_EQ(drags, std::vector<std::string>{"Table"});
}

TEST_F(TableWindowTest, CloseIsAPressAndAReleaseOnIt) {
  MouseOn("ImgClose", QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_EQ(t().window.w("ImgClose").picture, 447);
  EXPECT_FALSE(t().forms["frmExit"].visible);
  MouseOn("ImgClose", QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_TRUE(t().forms["frmExit"].visible);
}

TEST_F(TableWindowTest, RestoringTheWindowEndsTheBossKeysAutoPlay) {
  t().input.Key(t(), "Table", KeyEvent{kKeyF1});
  renderer->Sync();
  Pump();
  ASSERT_TRUE(view->isMinimized());
  EXPECT_TRUE(t().table.autoPlay);

  view->showNormal();  // as the taskbar would
  Pump();
  EXPECT_FALSE(t().window.minimised);
  EXPECT_FALSE(t().table.autoPlay);
  EXPECT_EQ(t().table.turnSeconds, 10);
  EXPECT_FALSE(view->isMinimized()) << "the next look at the model keeps it restored";

  view->showMinimized();  // minimised by the window system
  Pump();
  EXPECT_TRUE(t().window.minimised);
  ++t().activity;
  renderer->Sync();
  EXPECT_TRUE(view->isMinimized()) << "the model does not pull it back up";
}

// A plug-in's picture, handed over as PNG bytes, draws where its widget
// is; once replaced it draws no more, and bytes that are no PNG draw nothing.
TEST_F(TableWindowTest, SuppliedPicturesDrawFromTheirBytes) {
  QImage magenta(8, 8, QImage::Format_RGB32);
  magenta.fill(QColor(255, 0, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(magenta.save(&buffer, "PNG"));

  const int number = t().ui.supplied.Supply(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  Widget& box = t().window.w("ImgProp", 0);
  box.left = 400;
  box.top = 300;
  box.width = box.height = 40;
  box.picture = number;
  box.visible = true;
  t().window.BringToFront("ImgProp", 0);
  auto centre = [&] {
    ++t().activity;
    renderer->Sync(true);
    const QImage shot = view->grab().toImage();
    return shot.pixelColor(TableOffsetX(t()) + 420, TableOffsetY(t()) + 320);
  };
  EXPECT_EQ(centre(), QColor(255, 0, 255));

  box.picture = t().ui.supplied.Supply({'n', 'o', 't', ' ', 'p', 'n', 'g'}, number);
  EXPECT_EQ(t().ui.supplied.Find(number), nullptr);
  EXPECT_NE(centre(), QColor(255, 0, 255));
  EXPECT_EQ(t().ui.supplied.Supply({}), 0);
}

}  // namespace
}  // namespace vorlan::testing
