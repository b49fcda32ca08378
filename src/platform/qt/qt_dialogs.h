// Message boxes and the web panes on Qt.
#pragma once

#include <map>
#include <string>

#include "platform/dialogs.h"

namespace vorlan::qt {

class QtDialogs : public Dialogs {
 public:
  void MessageBox(const std::string& text, const std::string& caption) override;
};

// The web panes stay hidden for now; they keep what they were asked to show,
// and only ever take http and https addresses.
class QtBrowser : public Browser {
 public:
  void Navigate(int pane, const std::string& url) override;
  void SetVisible(int pane, bool visible) override { visible_[pane] = visible; }
  void OpenExternal(const std::string& url) override;

 private:
  std::map<int, std::string> urls_;
  std::map<int, bool> visible_;
};

}  // namespace vorlan::qt
