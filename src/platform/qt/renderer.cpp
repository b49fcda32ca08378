#include "platform/qt/renderer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/qt/read_image.h"
#include "ui/model/fingerprint.h"

namespace vorlan::qt {
namespace {

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace

class FormView : public QWidget {
 public:
  FormView(Renderer& r, Form& form) : renderer_(r), form_(form) {
    setWindowTitle(Text(form.caption));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (form.borderless) {
      // Speech bubbles: no frame, no focus, never in the task bar, and
      // clicks go through to the table (a bubble may cover the hand).
      setAttribute(Qt::WA_ShowWithoutActivating);
      setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                     Qt::WindowTransparentForInput);
    }
    // The table window draws its own border and title strip.
    if (IsTable()) setWindowFlag(Qt::FramelessWindowHint);
  }

  // Keys typed into a text box reach the table first; the keys the table
  // acts on (Enter, Escape, F1..) stop there, the rest edit the text.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    for (const auto& [name, edit] : editors_) {
      if (edit != watched) continue;
      KeyEvent k = KeyOf(static_cast<QKeyEvent*>(event));
      k.widget = name;
      renderer_.screen().Key(form_.name(), k);
      renderer_.Sync();
      return k.key == kKeyEnter || k.key == kKeyEscape || k.key >= kKeyF1;
    }
    return false;
  }

  // Raises the window once more when the model asked for it since the last
  // look; done after every window is in line, so that a window shown in the
  // same pass does not end up in front of it.
  void RaiseIfAsked() {
    if (form_.raiseCount == raised_) return;
    raised_ = form_.raiseCount;
    if (isVisible() && !isMinimized()) raise();
  }

  void Sync() {
    // Speech bubbles also hide while the window system has the table
    // minimised, whichever way it got there.
    const bool withTableAway = form_.borderless && renderer_.TableMinimised();
    const QPoint origin = Origin();
    uint64_t print = FormFingerprintOf(form_) ^ (withTableAway ? 1 : 0);
    print = MixFingerprint(print, origin.x());
    print = MixFingerprint(print, origin.y());
    // A change to the window itself redraws all of it; otherwise only where
    // a widget changed, before and after.
    bool whole = print != print_;
    print_ = print;
    QRegion damaged;
    // A hidden window draws nothing; it is drawn whole when it shows again.
    if (form_.visible && !withTableAway) damaged = ChangedWidgets(origin, &whole);
    if (!whole && damaged.isEmpty()) return;
    SyncWindowLook();
    SyncShapeAndCursor();
    SyncEditors();
    SyncPlace();
    SyncShown(withTableAway, whole, damaged);
  }

  // Title, size, opacity and stay-on-top as the model has them.
  void SyncWindowLook() {
    setWindowTitle(Text(form_.caption));
    QSize size(form_.width / kTwipsPerPixel, form_.height / kTwipsPerPixel);
    if (size.isValid() && !size.isEmpty() && size != this->size()) resize(size);
    if (form_.alpha / 255.0 != windowOpacity()) setWindowOpacity(form_.alpha / 255.0);
    if (form_.topmost != stayOnTop_) {
      // Qt applies a changed stay-on-top flag when the window is shown again.
      stayOnTop_ = form_.topmost;
      const bool shown = isVisible();
      setWindowFlag(Qt::WindowStaysOnTopHint, form_.topmost);
      if (shown) show();
    }
  }

  void SyncShapeAndCursor() {
    if (form_.shape != maskShape_) {
      maskShape_ = form_.shape;
      QRegion region;
      for (const ShapeRect& r : form_.shape) region += QRect(r.left, r.top, r.width, r.height);
      if (form_.shape.empty()) {
        clearMask();
      } else {
        setMask(region);
      }
    }
    if (form_.moveCursor != (cursor().shape() == Qt::SizeAllCursor)) {
      setCursor(form_.moveCursor ? Qt::SizeAllCursor : Qt::ArrowCursor);
    }
  }

  // Satellite windows go where the model puts them (centred over the
  // table); a window the user moved stays until the model moves it again.
  void SyncPlace() {
    if (&form_ != &renderer_.screen().tableWindow() &&
        (form_.left != placedLeft_ || form_.top != placedTop_)) {
      placedLeft_ = form_.left;
      placedTop_ = form_.top;
      move(form_.left / kTwipsPerPixel, form_.top / kTwipsPerPixel);
    }
  }

  // Hidden, minimised or shown, and the changed part (or all) repainted.
  void SyncShown(bool withTableAway, bool whole, const QRegion& damaged) {
    if (!form_.visible || withTableAway) {
      hide();
    } else if (form_.minimised) {
      if (!isMinimized()) showMinimized();
    } else {
      if (!isVisible() || isMinimized()) showNormal();
      // The table asks for the focus when it wants the user's eyes (a full
      // table, a new deal): bring the window in front of the lobby.
      if (form_.focused) {
        form_.focused = false;
        raise();
        activateWindow();
      }
      if (whole) {
        update();
      } else {
        update(damaged);
      }
    }
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    // Only what lies in the damaged area is drawn: a text box's caret
    // blinking repaints a few pixels of the window beneath it, not the table.
    const QRegion& dirty = e->region();
    p.fillRect(e->rect(), QColor(24, 64, 40));
    const QPoint origin = Origin();
    std::vector<const Widget*> order;
    for (const auto& [key, w] : form_.widgets()) {
      if (w.visible && Touches(w, origin, dirty)) order.push_back(&w);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Widget* a, const Widget* b) { return a->z < b->z; });
    for (const Widget* w : order) Draw(p, *w, origin);
    // Start-up timing for the benchmark: one line at the first paint.
    if (!painted_ && std::getenv("VORLAN_TRACE_PAINT")) {
      std::fprintf(stderr, "vorlan: first paint of %s\n", form_.name().c_str());
    }
    if (!painted_ && IsTable()) {
      // Not from inside the paint: what follows may take a while.
      QMetaObject::invokeMethod(this, [this] {
        if (renderer_.onTableShown) renderer_.onTableShown();
      }, Qt::QueuedConnection);
    }
    painted_ = true;
  }

  void mousePressEvent(QMouseEvent* e) override {
    Route(e, MouseEvent::Kind::Press);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    Route(e, MouseEvent::Kind::DoubleClick);
  }
  void mouseMoveEvent(QMouseEvent* e) override { Route(e, MouseEvent::Kind::Move); }
  void mouseReleaseEvent(QMouseEvent* e) override { Route(e, MouseEvent::Kind::Release); }

  // Minimising and restoring, whoever did it, reach the table's logic once
  // per change.
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !IsTable()) return;
    const bool minimised = isMinimized();
    if (minimised == minimised_) return;
    minimised_ = minimised;
    renderer_.screen().TableWindowState(minimised);
    // Not from inside this event: a state change can arrive while the
    // renderer is bringing this very window in line.
    // Every window is compared again: bubbles follow the table's state.
    QMetaObject::invokeMethod(this, [this] { renderer_.Sync(/*force=*/true); }, Qt::QueuedConnection);
  }

  // The wheel scrolls a list of several lines (the chat history) by three
  // lines a notch; the logic scrolls it back to the end on a new line.
  void wheelEvent(QWheelEvent* e) override {
    const QPointF at = e->position() - QPointF(Origin());
    for (const auto& entry : form_.widgets()) {
      Widget& w = form_.w(entry.first.first, entry.first.second);
      if (w.kind != WidgetKind::List || !w.visible || w.lineHeight <= 0) continue;
      if (at.x() < w.left || at.y() < w.top || at.x() >= w.right() || at.y() >= w.bottom()) continue;
      const int visible = std::max(1, static_cast<int>(w.height) / w.lineHeight);
      const int last = std::max(0, static_cast<int>(w.items.size()) - visible);
      const int step = e->angleDelta().y() > 0 ? -3 : e->angleDelta().y() < 0 ? 3 : 0;
      w.topIndex = std::clamp(w.topIndex + step, 0, last);
      Sync();
      return;
    }
  }

  static KeyEvent KeyOf(QKeyEvent* e) {
    KeyEvent k;
    switch (e->key()) {
      case Qt::Key_Escape: k.key = kKeyEscape; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: k.key = kKeyEnter; break;
      case Qt::Key_Alt: k.key = kKeyAlt; break;
      default:
        if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12) {
          k.key = kKeyF1 + (e->key() - Qt::Key_F1);
        } else if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
          k.key = 'A' + (e->key() - Qt::Key_A);
        }
    }
    k.text = e->text().toStdString();
    k.alt = e->modifiers() & Qt::AltModifier;
    return k;
  }

  void keyPressEvent(QKeyEvent* e) override {
    renderer_.screen().Key(form_.name(), KeyOf(e));
    renderer_.Sync();
  }

  void closeEvent(QCloseEvent* e) override {
    if (&form_ == &renderer_.screen().tableWindow() && renderer_.onTableClosing) {
      renderer_.onTableClosing();
    } else {
      form_.visible = false;
    }
    e->accept();
  }

 private:
  bool IsTable() const { return &form_ == &renderer_.screen().tableWindow(); }

  // The pixels drawing `w` may change: its box, and the few pixels past it
  // that a text's dark backing reaches. Null for a picture without a size,
  // which is drawn at its own.
  static QRect AreaOf(const Widget& w, QPoint origin) {
    if (w.width <= 0 || w.height <= 0) return {};
    const QRectF box(origin.x() + w.left, origin.y() + w.top, w.width, w.height);
    return WithBacking(box).toAlignedRect();
  }

  // Where the widgets that changed since the last look were and are; sets
  // `whole` when one of them has no known area.
  QRegion ChangedWidgets(QPoint origin, bool* whole) {
    QRegion damaged;
    for (const auto& [key, w] : form_.widgets()) {
      // Widgets are never removed, so each keeps its address.
      Drawn& drawn = drawn_[&w];
      const uint64_t widgetPrint = WidgetFingerprintOf(w);
      if (widgetPrint == drawn.print) continue;
      const QRect area = AreaOf(w, origin);
      if (area.isNull()) *whole = true;
      damaged += drawn.area;
      damaged += area;
      drawn = {widgetPrint, area};
    }
    return damaged;
  }

  static QRectF WithBacking(const QRectF& box) { return box.adjusted(-4, -2, 4, 2); }

  static bool Touches(const Widget& w, QPoint origin, const QRegion& dirty) {
    const QRect area = AreaOf(w, origin);
    return area.isNull() || dirty.intersects(area);
  }

  void Draw(QPainter& p, const Widget& w, QPoint origin) {
    QRectF box(origin.x() + w.left, origin.y() + w.top, w.width, w.height);
    if (w.picture > 0) DrawPicture(p, w, box);
    QFont font = p.font();
    font.setPointSizeF(std::max(4.0, w.fontSize));
    p.setFont(font);
    QColor colour(w.color.r, w.color.g, w.color.b);
    // Black text on the dark table would vanish; other windows are light.
    const bool onTable = &form_ == &renderer_.screen().tableWindow();
    switch (w.kind) {
      case WidgetKind::Label:
      case WidgetKind::Button:
        if (!w.caption.empty()) {
          DrawCaption(p, w, box, onTable && colour == Qt::black ? QColor(250, 240, 200) : colour);
        }
        break;
      case WidgetKind::List:
        DrawList(p, w, box, onTable ? QColor(255, 236, 150) : colour);
        break;
      case WidgetKind::TextBox:
        break;  // drawn by its editor
      case WidgetKind::Picture:
        break;
    }
  }

  void DrawPicture(QPainter& p, const Widget& w, const QRectF& box) {
    // On a HiDPI screen the picture drawn at twice the size fills the same
    // logical box; source rectangles count the picture's own pixels.
    QPixmap pix = renderer_.Picture(w.picture, devicePixelRatioF());
    if (pix.isNull()) return;
    // A shown picture that takes no clicks is drawn faded, as a control
    // that is there but not available.
    if (!w.enabled) p.setOpacity(0.4);
    if (w.width > 0 && w.height > 0) {
      const qreal r = pix.devicePixelRatio();
      const QRectF part =
          w.sourceWidth > 0 && w.sourceHeight > 0
              ? QRectF(w.sourceLeft * r, w.sourceTop * r, w.sourceWidth * r, w.sourceHeight * r)
              : QRectF(pix.rect());
      p.drawPixmap(box, pix, part);
    } else {
      p.drawPixmap(box.topLeft(), pix);
    }
    p.setOpacity(1.0);
  }

  static void DrawCaption(QPainter& p, const Widget& w, const QRectF& box, const QColor& pen) {
    p.setPen(pen);
    // Only texts of several lines need the (costly) wrapping layout.
    const int wrap = w.caption.find('\n') != std::string::npos ? Qt::TextWordWrap : 0;
    const int across = w.align == TextAlign::Right    ? Qt::AlignRight
                       : w.align == TextAlign::Centre ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
    const int align = across | Qt::AlignVCenter | wrap;
    if (!w.transparent) {
      // A dark backing just behind the text keeps it readable over cards.
      // The text is clipped to its box; so is the backing, past the
      // margin a repaint of the widget covers.
      const QRectF used = p.boundingRect(box, align, Text(w.caption));
      p.fillRect(used.adjusted(-3, -1, 3, 1) & WithBacking(box), QColor(0, 0, 0, 150));
    }
    p.drawText(box, align, Text(w.caption));
  }

  static void DrawList(QPainter& p, const Widget& w, const QRectF& box, const QColor& pen) {
    // A line cut by the bottom of the box stays inside it.
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.setPen(pen);
    const int line = w.lineHeight > 0 ? w.lineHeight : static_cast<int>(box.height());
    double y = box.top();
    if (!w.transparent) p.fillRect(box, QColor(250, 248, 240, 200));
    for (std::size_t i = static_cast<std::size_t>(std::max(0, w.topIndex)); i < w.items.size();
         ++i) {
      if (static_cast<int>(i) == w.selected) {
        p.fillRect(QRectF(box.left(), y, box.width(), line), QColor(60, 110, 190));
      }
      p.drawText(QRectF(box.left(), y, box.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                 Text(w.items[i]));
      y += line;
      if (y >= box.bottom()) break;
    }
    p.restore();
  }

  QPoint Origin() const {
    const bool isTable = &form_ == &renderer_.screen().tableWindow();
    return isTable ? QPoint(renderer_.screen().tableOffsetX(), renderer_.screen().tableOffsetY())
                   : QPoint(0, 0);
  }

  // Hands the event to the topmost visible widget under the pointer that
  // reacts to the mouse.
  void Route(QMouseEvent* e, MouseEvent::Kind kind) {
    ScreenModel& screen = renderer_.screen();
    const QPointF at = e->position() - QPointF(Origin());
    const std::pair<const std::pair<std::string, int>, Widget>* hit = nullptr;
    for (const auto& entry : form_.widgets()) {
      const Widget& w = entry.second;
      if (!w.visible || !w.enabled) continue;
      if (at.x() < w.left || at.y() < w.top || at.x() >= w.right() || at.y() >= w.bottom()) continue;
      if (!screen.HandlesMouse(form_.name(), entry.first.first)) continue;
      if (!hit || w.z > hit->second.z) hit = &entry;
    }
    if (!hit) return;
    MouseEvent m;
    m.kind = kind;
    m.button = e->button() == Qt::RightButton  ? MouseButton::Right
               : e->button() == Qt::LeftButton ? MouseButton::Left
                                               : MouseButton::None;
    m.x = at.x() - hit->second.left;
    m.y = at.y() - hit->second.top;
    screen.Mouse(form_.name(), hit->first.first, hit->first.second, m);
    renderer_.Sync();
  }

  // One line editor per text box of the form, kept in step with the model:
  // typing writes the model, the logic's changes rewrite the editor.
  void SyncEditors() {
    const QPoint origin = Origin();
    for (const auto& [key, w] : form_.widgets()) {
      if (w.kind != WidgetKind::TextBox) continue;
      QLineEdit*& edit = editors_[key.first];
      if (!edit) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromStdString(key.first));
        edit->installEventFilter(this);
        edit->installEventFilter(&renderer_.caretRest());
        const std::string name = key.first;
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& text) {
          form_.w(name).caption = text.toStdString();
          renderer_.screen().Text(form_.name(), name, form_.w(name).caption);
          renderer_.Sync();
        });
      }
      edit->setGeometry(QRect(origin.x() + static_cast<int>(w.left), origin.y() + static_cast<int>(w.top),
                              static_cast<int>(w.width), static_cast<int>(w.height)));
      if (w.maxLength > 0) edit->setMaxLength(w.maxLength);
      const QString text = Text(w.caption);
      if (edit->text() != text) edit->setText(text);
      edit->setVisible(w.visible);
      edit->setEnabled(w.enabled);
    }
    if (!form_.focusWidget.empty()) {
      auto it = editors_.find(form_.focusWidget);
      if (it != editors_.end()) {
        it->second->setFocus(Qt::OtherFocusReason);
        it->second->end(false);
      }
      form_.focusWidget.clear();
    }
  }

  Renderer& renderer_;
  Form& form_;
  std::map<std::string, QLineEdit*> editors_;
  std::vector<ShapeRect> maskShape_;
  bool stayOnTop_ = false;
  uint64_t print_ = 0;
  struct Drawn {
    uint64_t print = 0;
    QRect area;
  };
  std::unordered_map<const Widget*, Drawn> drawn_;
  int placedLeft_ = -1, placedTop_ = -1;
  bool painted_ = false;
  bool minimised_ = false;
  int raised_ = 0;
};

Renderer::Renderer(ScreenModel& screen, PictureSource pictures)
    : screen_(screen), pictures_(std::move(pictures)) {}
Renderer::~Renderer() = default;

QPixmap Renderer::Picture(int number, qreal ratio) {
  if (!SuppliedPictures::IsSupplied(number)) return pictures_(number, ratio);
  const std::vector<uint8_t>* png = screen_.suppliedPictures().Find(number);
  if (!png) {
    supplied_.erase(number);
    return {};
  }
  auto it = supplied_.find(number);
  if (it == supplied_.end()) {
    // Bytes that are no picture draw nothing, as a missing picture does.
    it = supplied_.emplace(number, QPixmap::fromImage(ReadImage(*png, "png"))).first;
  }
  return it->second;
}

bool Renderer::TableMinimised() {
  QWidget* table = viewOf(screen_.tableWindow().name());
  return table && table->isMinimized();
}

QWidget* Renderer::viewOf(const std::string& formName) {
  auto it = views_.find(formName);
  return it == views_.end() ? nullptr : it->second.get();
}

void Renderer::Sync(bool force) {
  if (!force && screen_.activity() == seenActivity_) return;
  seenActivity_ = screen_.activity();
  for (const auto& [name, form] : screen_.forms().all()) {
    auto& view = views_[name];
    if (!view) {
      if (!form->visible) {
        views_.erase(name);
        continue;
      }
      view = std::make_unique<FormView>(*this, *form);
    }
    view->Sync();
  }
  for (const auto& [name, view] : views_) view->RaiseIfAsked();
}

}  // namespace vorlan::qt
