// A window of the widget model: its own properties and its widgets,
// addressed by name and index as the table's code names them
// (`Sysmsg`(0), `cardImage0`(4), `Operation`(2)).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/model/widget.h"

namespace vorlan {

inline constexpr int kTwipsPerPixel = 15;

// One rectangle of a window's outline, in the window's pixels.
struct ShapeRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const ShapeRect&) const = default;
};

class Form {
 public:
  explicit Form(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // The widget `name`(index), created on first use.
  Widget& w(const std::string& name, int index = 0);
  const Widget* find(const std::string& name, int index = 0) const;
  const std::map<std::pair<std::string, int>, Widget>& widgets() const { return widgets_; }

  // Brings a widget in front of every other widget of the form.
  void BringToFront(const std::string& name, int index = 0);

  // Window properties. Geometry in twips.
  std::string caption;
  bool visible = false;
  bool minimised = false;
  int left = 0, top = 0, width = 0, height = 0;
  int alpha = 255;
  bool topmost = false;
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
  std::string name_;
  std::map<std::pair<std::string, int>, Widget> widgets_;
  int nextZ_ = 1;
};

}  // namespace vorlan
