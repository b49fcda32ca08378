/*
 * Turns each line read from the test control socket into an action or a query on the renderer and
 * its screen model, and answers with one line of text. The constructor gives UnixLineServer a
 * handler that trims the line and passes it to Command. Command reads the verb and its words from
 * a stream and calls one private method per verb. Actions (click, key, type) build Qt events and
 * send them to the form's view with QApplication::sendEvent after a forced Sync. Most failures
 * come back as text starting with "error: ".
 */
#include "platform/qt/test_control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <sstream>

#include "ui/model/widget_names.h"

namespace vorlan::qt {
namespace {

// The widget that a click at (x, y) of the form reaches, as the view routes
// it: the topmost visible, enabled one that has a handler.
const Widget* TopmostAt(const ScreenModel& screen, const Form& form, double x, double y) {
  // On equal z the widget met first in the form's widget order is kept, because only a strictly
  // higher z replaces it.
  const Widget* hit = nullptr;
  for (const auto& [key, w] : form.widgets()) {
    if (!w.visible || !w.enabled) continue;
    // Right and bottom edges are exclusive, so a point on a shared edge belongs to the next widget
    // only.
    if (x < w.left || y < w.top || x >= w.right() || y >= w.bottom()) continue;
    if (!screen.HandlesMouse(form.name(), key.first)) continue;
    if (!hit || w.z > hit->z) hit = &w;
  }
  return hit;
}

}  // namespace

TestControl::TestControl(Renderer& renderer, const std::string& path, const RecordingSound* sound)
    : renderer_(renderer), sound_(sound), server_(path, [this](const std::string& line) {
        // Leading and trailing whitespace is cut, so "  state \r" reaches Command as "state". An
        // all-blank line becomes "", which reads no verb and answers "error: unknown command".
        const auto first = line.find_first_not_of(" \t\r\n\v\f");
        const auto last = line.find_last_not_of(" \t\r\n\v\f");
        return Command(first == std::string::npos ? "" : line.substr(first, last - first + 1));
      }) {}

std::string TestControl::Command(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "state") return State();
  if (verb == "click") {
    // If no fifth word follows, the extraction into form fails and form keeps kTableWindow. Any
    // button word other than "right" gives a left click.
    std::string name, button, form = kTableWindow;
    int index = 0;
    if (!(in >> name >> index >> button)) return "error: click NAME INDEX left|right [FORM]";
    in >> form;
    return Click(form, name, index, button == "right");
  }
  if (verb == "key") {
    std::string form;
    int code = 0;
    if (!(in >> form >> code)) return "error: key FORM CODE";
    return Key(form, code);
  }
  if (verb == "lines" || verb == "caption") {
    std::string form, name;
    int index = 0;
    if (!(in >> form >> name >> index)) return "error: " + verb + " FORM NAME INDEX";
    return Text(form, name, index, verb == "lines");
  }
  if (verb == "visible") {
    std::string form;
    if (!(in >> form)) return "error: visible FORM";
    const auto& forms = renderer_.screen().forms().all();
    auto it = forms.find(form);
    return (it != forms.end() && it->second->visible) ? "1" : "0";
  }
  if (verb == "type") {
    std::string form, name, text;
    if (!(in >> form >> name)) return "error: type FORM NAME TEXT";
    // The text is the rest of the line after skipping leading whitespace, so inner spaces are
    // kept; it may also be empty.
    std::getline(in >> std::ws, text);
    return Type(form, name, text);
  }
  if (verb == "window") {
    std::string form;
    if (!(in >> form)) return "error: window FORM";
    return Window(form);
  }
  if (verb == "widget") {
    std::string form, name;
    int index = 0;
    if (!(in >> form >> name >> index)) return "error: widget FORM NAME INDEX";
    return WidgetState(form, name, index);
  }
  if (verb == "grab") {
    std::string form, path;
    // The path is the rest of the line, so it may contain spaces, but it must not be empty.
    if (!(in >> form) || !std::getline(in >> std::ws, path) || path.empty()) return "error: grab FORM PATH";
    return Grab(form, path);
  }
  // Without a RecordingSound passed to the constructor there is nothing to report.
  if (verb == "voice") return sound_ ? sound_->lastVoice : "error: no recording sound device";
  return "error: unknown command";
}

std::string TestControl::Type(const std::string& formName, const std::string& name, const std::string& text) {
  // Window, Grab, Key and Click also force a Sync before touching the view or the forms;
  // WidgetState and Text read the model without one.
  renderer_.Sync(/*force=*/true);
  QWidget* view = renderer_.viewOf(formName);
  auto* edit = view ? view->findChild<QLineEdit*>(QString::fromStdString(name)) : nullptr;
  if (!edit) return "error: no text box " + name;
  edit->setFocus(Qt::OtherFocusReason);
  // Moves the cursor to the end without selecting, so the typed text is appended instead of
  // replacing a selection.
  edit->end(false);
  // One key event carrying the whole text, as an input method commits it.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromStdString(text));
  QApplication::sendEvent(edit, &press);
  QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString::fromStdString(text));
  QApplication::sendEvent(edit, &release);
  return "ok";
}

std::string TestControl::Window(const std::string& formName) {
  renderer_.Sync(/*force=*/true);
  const auto& forms = renderer_.screen().forms().all();
  auto it = forms.find(formName);
  if (it == forms.end()) return "error: no window " + formName;
  const Form& f = *it->second;
  std::ostringstream out;
  // Booleans print as 1 or 0, and the last number is a count of shape entries, not the shapes
  // themselves.
  out << f.visible << ' ' << f.left << ' ' << f.top << ' ' << f.width << ' ' << f.height << ' ' << f.alpha
      << ' ' << f.shape.size();
  return out.str();
}

std::string TestControl::WidgetState(const std::string& formName, const std::string& name, int index) {
  const auto& forms = renderer_.screen().forms().all();
  auto it = forms.find(formName);
  // A missing form and a missing widget give the same error.
  const Widget* w = it == forms.end() ? nullptr : it->second->find(name, index);
  if (!w) return "error: no widget " + name;
  std::ostringstream out;
  out << w->visible << ' ' << w->enabled << ' ' << w->picture << ' '
      << SuppliedPictures::IsSupplied(w->picture) << ' ' << w->left << ' ' << w->top << ' ' << w->width
      << ' ' << w->height;
  return out.str();
}

std::string TestControl::Grab(const std::string& formName, const std::string& path) {
  renderer_.Sync(/*force=*/true);
  QWidget* view = renderer_.viewOf(formName);
  if (!view) return "error: no window " + formName;
  return view->grab().save(QString::fromStdString(path), "PNG") ? "ok" : "error: cannot write " + path;
}

std::string TestControl::Key(const std::string& formName, int code) {
  renderer_.Sync(/*force=*/true);
  QWidget* view = renderer_.viewOf(formName);
  if (!view) return "error: no window " + formName;
  // An F-key code maps by its distance from kKeyF1, so kKeyF1 + 2 gives Qt::Key_F3. Codes from
  // kKeyF1 + 12 upward, and anything else unlisted, give 0 and are refused.
  int key = code == kKeyEscape ? Qt::Key_Escape
            : code == kKeyEnter ? Qt::Key_Return
            : (code >= kKeyF1 && code < kKeyF1 + 12) ? Qt::Key_F1 + (code - kKeyF1)
                                                     : 0;
  if (key == 0) return "error: unknown key code";
  // A key goes where the user's would: to the text box that has the focus.
  QWidget* target = view->focusWidget() ? view->focusWidget() : view;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  return "ok";
}

std::string TestControl::Text(const std::string& formName, const std::string& name, int index,
                              bool lines) {
  const auto& forms = renderer_.screen().forms().all();
  auto it = forms.find(formName);
  const Widget* w = it == forms.end() ? nullptr : it->second->find(name, index);
  // A missing widget answers an empty line rather than an error, the same as a widget with no
  // caption or no items.
  if (!w) return "";
  if (!lines) {
    // One answer is one line: a caption's line breaks come as tabs.
    std::string caption = w->caption;
    std::replace(caption.begin(), caption.end(), '\n', '\t');
    return caption;
  }
  std::string out;
  // Items are joined with tabs, so {"a", "b"} answers "a\tb".
  for (std::size_t i = 0; i < w->items.size(); ++i) {
    if (i) out += '\t';
    out += w->items[i];
  }
  return out;
}

std::string TestControl::Click(const std::string& formName, const std::string& name, int index,
                               bool right) {
  const ScreenModel& screen = renderer_.screen();
  renderer_.Sync(/*force=*/true);
  auto it = screen.forms().all().find(formName);
  // The form is found in the model and the view in the renderer; both must exist before a point
  // can be mapped.
  const Form* form = it == screen.forms().all().end() ? nullptr : it->second.get();
  QWidget* view = renderer_.viewOf(formName);
  if (!form || !view) return "error: no window " + formName;
  const Widget* target = form->find(name, index);
  if (!target || !target->visible || !target->enabled) return "error: " + name + " not clickable";
  // The centre first; a card partly covered by the next one is clicked on
  // the strip that shows.
  std::vector<QPointF> points{{target->left + target->width / 2, target->top + target->height / 2}};
  // A 4-unit grid starting 2 in from the top-left corner. For a widget 10 wide and 8 high at
  // (0,0), the points tried are the centre (5,4), then (2,2), (6,2), (2,6) and (6,6).
  for (double y = target->top + 2; y < target->bottom(); y += 4) {
    for (double x = target->left + 2; x < target->right(); x += 4) points.emplace_back(x, y);
  }
  // Only the table window's view has the table picture drawn at an offset, so only its points are
  // shifted.
  const bool isTable = form == &screen.tableWindow();
  const QPointF origin =
      isTable ? QPointF(screen.tableOffsetX(), screen.tableOffsetY()) : QPointF(0, 0);
  for (const QPointF& p : points) {
    // A point counts only if the same routing the view uses would deliver it to the target itself.
    // The first such point is clicked and the rest are not tried.
    if (TopmostAt(screen, *form, p.x(), p.y()) != target) continue;
    const QPointF local = p + origin;
    const QPointF global = view->mapToGlobal(local);
    const Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, b, b, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    // The release names no buttons still held, since the one button was just let go.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    return "ok";
  }
  return "error: " + name + " is covered";
}

std::string TestControl::State() { return renderer_.screen().DescribeState(); }

}  // namespace vorlan::qt
