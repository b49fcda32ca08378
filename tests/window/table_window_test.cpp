// The real renderer over a table on the fake platform: what the window
// system's events do to the table, and the frame the window gets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QStyleHints>

#include "app/table_screen.h"
#include "platform/qt/caret_rest.h"

#include "platform/qt/picture_store.h"
#include "platform/qt/renderer.h"
#include "chat/speech_bubble.h"
#include "support/picture_diff.h"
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
    screen = std::make_unique<TableScreen>(t());
    renderer = std::make_unique<qt::Renderer>(
        *screen, [](int n, qreal ratio) { return PictureFromStore(n, ratio); });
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
  std::unique_ptr<TableScreen> screen;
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
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  MouseOn("LbMove", QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_EQ(drags, std::vector<std::string>{"Table"});
  renderer->Sync();
  EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor) << "the move cross while dragging";
  MouseOn("LbMove", QEvent::MouseMove, Qt::NoButton);
  renderer->Sync();
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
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

TEST_F(TableWindowTest, BubblesComeBackWhenTheWindowSystemRestoresTheTable) {
  view->show();
  Pump();
  EnsureBubble(t(), 3);
  showMe(t(), 3, "好牌", kBubblePeak, kBubbleFadeIn, kBubbleFadeOut, kBubbleShowTime);
  ++t().activity;
  renderer->Sync();
  Pump();
  QWidget* bubble = renderer->viewOf(BubbleName(3));
  ASSERT_NE(bubble, nullptr);
  ASSERT_TRUE(bubble->isVisible());

  t().input.Key(t(), "Table", KeyEvent{.key = kKeyF1});
  renderer->Sync();
  Pump();
  ASSERT_TRUE(view->isMinimized());
  EXPECT_FALSE(bubble->isVisible());

  view->showNormal();  // as the task bar would
  Pump();
  EXPECT_TRUE(t().forms[BubbleName(3)].visible);
  EXPECT_TRUE(bubble->isVisible()) << "back with the table, waiting for its next phrase";
  showMe(t(), 3, "再来", kBubblePeak, kBubbleFadeIn, kBubbleFadeOut, kBubbleShowTime);
  ++t().activity;
  renderer->Sync();
  Pump();
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_GE(bubble->x(), 0);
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


// Records the area of every paint a widget gets.
class PaintLog : public QObject {
 public:
  explicit PaintLog(QWidget* w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      painted += static_cast<QPaintEvent*>(e)->region();
    }
    return false;
  }
  int paints = 0;
  QRegion painted;
};

// What the window shows now, read back from the window system rather than
// painted afresh.
QImage OnScreen(QWidget* view) { return view->screen()->grabWindow(view->winId()).toImage(); }

// A change to a few widgets repaints where they are, before and after, and
// the window ends up exactly as a whole repaint draws it.
TEST_F(TableWindowTest, AChangedWidgetRepaintsOnlyWhereItIsAndDrawsAsAWholeRepaint) {
  view->show();
  Pump(100);
  const QImage before = OnScreen(view);
  ASSERT_FALSE(before.isNull());

  PaintLog log(view);
  Widget& number = t().window.w("Number");
  number.caption = "17";
  number.color = Color{255, 0, 0};
  number.visible = true;
  Widget& location = t().window.w("Location");
  location.caption = "一号桌";
  location.visible = true;
  location.left += 12;
  ++t().activity;
  renderer->Sync();
  Pump(100);

  ASSERT_GT(log.paints, 0);
  const QRect all = view->rect();
  const QRect painted = log.painted.boundingRect();
  EXPECT_LT(painted.width() * painted.height(), all.width() * all.height() / 4)
      << "painted " << painted.width() << "x" << painted.height();
  const QImage partial = OnScreen(view);
  const PictureDiff change = ComparePictures(before, partial);
  EXPECT_FALSE(Within(change, kRepaintedWindow)) << "the change is drawn: " << Describe(change);

  view->update();
  Pump(100);
  const PictureDiff again = ComparePictures(partial, OnScreen(view));
  EXPECT_TRUE(Within(again, kRepaintedWindow)) << "a whole repaint draws the same window: " << Describe(again);
}

// A label's text sits at the left edge, in the middle or at the right edge
// of its box, as its alignment says (the prize panel centres its lines).
TEST_F(TableWindowTest, LabelsDrawTheirTextLeftCentredOrRight) {
  view->show();
  Pump(100);
  Widget& label = t().window.w("LbProp");
  label.kind = WidgetKind::Label;
  label.left = 200;
  label.top = 300;
  label.width = 400;
  label.height = 40;
  label.fontSize = 15;
  label.color = Color{255, 255, 0};
  label.visible = true;
  label.caption.clear();
  ++t().activity;
  renderer->Sync();
  Pump(100);
  const QImage empty = OnScreen(view);
  const int x0 = TableOffsetX(t()) + 200, y0 = TableOffsetY(t()) + 300;
  // The first and last columns of the box that the text changed.
  auto span = [&](TextAlign align) {
    label.align = align;
    label.caption = "宝箱\n金币";
    ++t().activity;
    renderer->Sync();
    Pump(100);
    const QImage drawn = OnScreen(view);
    label.caption.clear();
    ++t().activity;
    renderer->Sync();
    Pump(100);
    int first = 400, last = -1;
    for (int x = 0; x < 400; ++x) {
      for (int y = 0; y < 40; ++y) {
        if (drawn.pixel(x0 + x, y0 + y) == empty.pixel(x0 + x, y0 + y)) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return std::pair{first, last};
  };
  const auto [leftFirst, leftLast] = span(TextAlign::Left);
  const auto [midFirst, midLast] = span(TextAlign::Centre);
  const auto [rightFirst, rightLast] = span(TextAlign::Right);
  ASSERT_GE(leftLast, 0) << "the text is drawn";
  const int textWidth = leftLast - leftFirst;
  EXPECT_LT(leftFirst, 10);
  EXPECT_NEAR(midFirst, 400 - 1 - midLast, 6) << "as much room on either side";
  EXPECT_NEAR(midLast - midFirst, textWidth, 2);
  EXPECT_GT(rightLast, 400 - 10);
}

// The caret blinks while the user is about, rests after the rest period,
// and blinks again on a key.
TEST(CaretRestTest, TheCaretStopsBlinkingAfterTheRestAndBlinksAgainOnAKey) {
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  ASSERT_GT(flash, 0);
  // The caret toggles every half flash (500 ms by default). The windows
  // below hold several toggles, so a busy machine that runs a timer late
  // still shows two, and the rest period outlasts the first window.
  QLineEdit edit;
  qt::CaretRest rest(3000);
  edit.installEventFilter(&rest);
  PaintLog log(&edit);
  edit.show();
  edit.activateWindow();
  edit.setFocus();
  rest.Wake();
  auto paintsOver = [&](int ms) {
    log.paints = 0;
    Pump(ms);
    return log.paints;
  };
  EXPECT_GE(paintsOver(2400), 2) << "blinking";
  Pump(1500);
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
  EXPECT_LE(paintsOver(1500), 1) << "resting";

  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&edit, &key);
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), flash);
  EXPECT_GE(paintsOver(2400), 2) << "blinking again";
}

}  // namespace
}  // namespace vorlan::testing
