// The table as the renderer sees it: its windows and its input routes.
#pragma once

#include "app/table.h"
#include "platform/screen_model.h"

namespace vorlan {

// Adapts the table to the renderer's ScreenModel interface. Reads go straight to the table's
// members, and each input event goes to the table's input routes with the table passed along, so a
// handler can change any subsystem. It keeps a reference, so the table must outlive it.
class TableScreen : public ScreenModel {
 public:
  explicit TableScreen(Table& t) : t_(t) {}

  const Forms& forms() const override { return t_.forms; }
  const Form& tableWindow() const override { return t_.window; }
  uint64_t activity() const override { return t_.activity; }
  int tableOffsetX() const override;
  int tableOffsetY() const override;
  const SuppliedPictures& suppliedPictures() const override { return t_.ui.supplied; }

  // InputRoutes decides by form and widget name whether a widget reacts, so the renderer can skip
  // widgets that nothing handles.
  bool HandlesMouse(const std::string& form, const std::string& widget) const override {
    return t_.input.HandlesMouse(form, widget);
  }
  void Mouse(const std::string& form, const std::string& widget, int index,
             const MouseEvent& e) override {
    t_.input.Mouse(t_, form, widget, index, e);
  }
  void Key(const std::string& form, const KeyEvent& e) override { t_.input.Key(t_, form, e); }
  void Text(const std::string& form, const std::string& widget, const std::string& text) override {
    t_.input.Text(t_, form, widget, text);
  }
  void TableWindowState(bool minimised) override;
  std::string DescribeState() const override;

 private:
  Table& t_;
};

}  // namespace vorlan
