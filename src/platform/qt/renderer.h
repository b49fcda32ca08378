// Mirrors the widget model into real windows: one top-level QWidget per
// form, painted from the form's widgets; repainted only when the model
// changed since the last look.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/qt/caret_rest.h"
#include "platform/screen_model.h"

namespace vorlan::qt {

class FormView;

class Renderer {
 public:
  // Picture by number, for a screen of the given device pixel ratio.
  using PictureSource = std::function<QPixmap(int, qreal)>;
  Renderer(ScreenModel& screen, PictureSource pictures);
  ~Renderer();

  // Brings every window in line with its form, when the table did any work
  // since the last look (or `force`).
  void Sync(bool force = false);
  // The table window is being closed by the user or the window system.
  std::function<void()> onTableClosing;
  // The table window has been painted for the first time; called once, just
  // after that paint.
  std::function<void()> onTableShown;

  // Picture `number` for a screen of device pixel ratio `ratio`: from the
  // store, or one supplied at run time; null when there is none.
  QPixmap Picture(int number, qreal ratio);
  ScreenModel& screen() { return screen_; }
  QWidget* viewOf(const std::string& formName);
  // The window system shows the table window minimised.
  bool TableMinimised();
  // Every text box's caret rests after a while without typing.
  CaretRest& caretRest() { return caretRest_; }

 private:
  ScreenModel& screen_;
  PictureSource pictures_;
  std::map<int, QPixmap> supplied_;  // decoded once: a supplied number never changes
  std::map<std::string, std::unique_ptr<FormView>> views_;
  uint64_t seenActivity_ = ~0ULL;
  CaretRest caretRest_;
};


}  // namespace vorlan::qt
