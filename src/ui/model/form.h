// A window of the widget model: its own properties and its widgets,
// addressed by name and index as the table's code names them
// (`Sysmsg`(0), `cardImage0`(4), `Operation`(2)).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/model/widget.h"

namespace vorlan {

inline constexpr int kTwipsPerPixel = 15;

// A widget's address: its name and index.
using WidgetKey = std::pair<std::string, int>;
using WidgetKeyView = std::pair<std::string_view, int>;
struct WidgetKeyHash {
  using is_transparent = void;
  std::size_t operator()(const WidgetKeyView& k) const noexcept {
    return std::hash<std::string_view>{}(k.first) * 31 + static_cast<std::size_t>(k.second);
  }
  std::size_t operator()(const WidgetKey& k) const noexcept { return (*this)(WidgetKeyView(k.first, k.second)); }
};
struct WidgetKeyEqual {
  using is_transparent = void;
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const noexcept {
    return a.second == b.second && std::string_view(a.first) == std::string_view(b.first);
  }
};
// Looked up by address on every property the logic sets, so hashed and
// found without building a key; the renderer orders widgets by z.
using WidgetMap = std::unordered_map<WidgetKey, Widget, WidgetKeyHash, WidgetKeyEqual>;

// One rectangle of a window's outline, in the window's pixels.
struct ShapeRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const ShapeRect&) const = default;
};

class Form {
 public:
  explicit Form(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // The widget `name`(index), created on first use. A name that is not in
  // widget_names.h is refused: a debug build stops on it; otherwise the
  // caller gets a loose widget that belongs to no form and is never drawn.
  Widget& w(std::string_view name, int index = 0);
  const Widget* find(std::string_view name, int index = 0) const;
  const WidgetMap& widgets() const { return widgets_; }

  // The pictures the form's visible widgets show, each once, in the order
  // they are drawn (back to front).
  std::vector<int> ShownPictures() const;

  // Brings a widget in front of every other widget of the form.
  void BringToFront(std::string_view name, int index = 0);

  // Window properties. Geometry in twips.
  std::string caption;
  bool visible = false;
  bool minimised = false;
  int left = 0, top = 0, width = 0, height = 0;
  int alpha = 255;
  bool topmost = false;
  // Each increase brings the window in front of the others of its band,
  // without activating it.
  int raiseCount = 0;
  // The pointer over the window shows the move cross instead of the arrow.
  bool moveCursor = false;
  bool focused = false;
  // A window without frame or caption (the speech bubbles).
  bool borderless = false;
  // The window's outline as rectangles; empty = the whole rectangle.
  std::vector<ShapeRect> shape;
  // A text box of the form that should take the keyboard focus, with the
  // caret at the end; the renderer clears it once done.
  std::string focusWidget;

  void Show() { visible = true; }
  void Hide() { visible = false; }
  // Places the form's centre over another form's centre.
  void CentreOver(const Form& other);

 private:
  Widget& Refused(std::string_view name);

  std::string name_;
  WidgetMap widgets_;
  Widget refused_;
  int nextZ_ = 1;
};

}  // namespace vorlan
