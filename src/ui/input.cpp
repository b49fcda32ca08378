/*
 * Dispatches mouse, key and text events to the handlers registered for each form and widget. Each
 * delivered event bumps t.activity, and nothing is delivered once the table has ended.
 */
#include "ui/input.h"

#include "app/table.h"

namespace vorlan {

void InputRoutes::Mouse(Table& t, const std::string& form, const std::string& widget, int index,
                        const MouseEvent& e) const {
  auto it = mouse_.find({form, widget});
  if (it == mouse_.end() || t.ended) return;
  ++t.activity;
  it->second(t, index, e);
}

void InputRoutes::Key(Table& t, const std::string& form, const KeyEvent& e) const {
  auto it = keys_.find(form);
  if (it == keys_.end() || t.ended) return;
  ++t.activity;
  for (const KeyHandler& h : it->second) {
    // A key handler may end the table, so the rest of that form's handlers then skip this key.
    if (!t.ended) h(t, e);
  }
}

void InputRoutes::Text(Table& t, const std::string& form, const std::string& widget,
                       const std::string& text) const {
  auto it = text_.find({form, widget});
  if (it == text_.end() || t.ended) return;
  ++t.activity;
  it->second(t, text);
}

}  // namespace vorlan
