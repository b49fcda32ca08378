// Mouse and keyboard events from the screen, addressed to model widgets.
// Subsystems register a handler per widget name; the platform's renderer
// finds the topmost visible widget under the pointer that has one.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/model/input_events.h"

namespace vorlan {

struct Table;

using MouseHandler = std::function<void(Table&, int index, const MouseEvent&)>;
using KeyHandler = std::function<void(Table&, const KeyEvent&)>;

class InputRoutes {
 public:
  void OnMouse(const std::string& form, const std::string& widget, MouseHandler h) {
    mouse_[{form, widget}] = std::move(h);
  }
  // Key handlers add up: every handler of the form sees every key.
  void OnKey(const std::string& form, KeyHandler h) { keys_[form].push_back(std::move(h)); }
  // Text typed into a text box (the chat box).
  void OnText(const std::string& form, const std::string& widget,
              std::function<void(Table&, const std::string&)> h) {
    text_[{form, widget}] = std::move(h);
  }

  // Adds a handler after any the widget already has; both see every event.
  void AlsoOnMouse(const std::string& form, const std::string& widget, MouseHandler h) {
    MouseHandler& slot = mouse_[{form, widget}];
    if (!slot) {
      slot = std::move(h);
      return;
    }
    slot = [first = std::move(slot), then = std::move(h)](Table& t, int i, const MouseEvent& e) {
      first(t, i, e);
      then(t, i, e);
    };
  }

  bool HandlesMouse(const std::string& form, const std::string& widget) const {
    return mouse_.count({form, widget}) > 0;
  }
  void Mouse(Table& t, const std::string& form, const std::string& widget, int index,
             const MouseEvent& e) const;
  void Key(Table& t, const std::string& form, const KeyEvent& e) const;
  void Text(Table& t, const std::string& form, const std::string& widget,
            const std::string& text) const;

 private:
  std::map<std::pair<std::string, std::string>, MouseHandler> mouse_;
  std::map<std::string, std::vector<KeyHandler>> keys_;
  std::map<std::pair<std::string, std::string>, std::function<void(Table&, const std::string&)>>
      text_;
};

}  // namespace vorlan
