// What a renderer shows and where the window system's events go: the
// windows of the widget model, which one is the table, the pictures handed
// over at run time, and the table's answers to the mouse, keys and typing.
// app/ implements it over the table; the renderer sees nothing else of it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/model/forms.h"
#include "ui/model/input_events.h"
#include "ui/model/supplied_pictures.h"

namespace vorlan {

class ScreenModel {
 public:
  virtual ~ScreenModel() = default;

  virtual const Forms& forms() const = 0;
  virtual const Form& tableWindow() const = 0;
  // Changes whenever an event did work that may change the screen.
  virtual uint64_t activity() const = 0;
  // Where the table picture starts inside the table window, in pixels.
  virtual int tableOffsetX() const = 0;
  virtual int tableOffsetY() const = 0;
  virtual const SuppliedPictures& suppliedPictures() const = 0;

  // True when the widget `widget` of `form` reacts to the mouse.
  virtual bool HandlesMouse(const std::string& form, const std::string& widget) const = 0;
  virtual void Mouse(const std::string& form, const std::string& widget, int index,
                     const MouseEvent& e) = 0;
  virtual void Key(const std::string& form, const KeyEvent& e) = 0;
  // Text typed into the text box `widget`.
  virtual void Text(const std::string& form, const std::string& widget,
                    const std::string& text) = 0;
  // The window system minimised or restored the table window.
  virtual void TableWindowState(bool minimised) = 0;
  // One line of the table's state, for the end-to-end tests' control socket.
  virtual std::string DescribeState() const = 0;
};

}  // namespace vorlan
