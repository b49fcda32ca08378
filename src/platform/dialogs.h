// Modal message boxes and the few desktop services the table asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorlan {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal box with an OK button.
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
};

// The embedded web panes; only http and https addresses are ever opened.
class Browser {
 public:
  virtual ~Browser() = default;
  virtual void Navigate(int pane, const std::string& url) = 0;
  // A shown pane is in front of the table.
  virtual void SetVisible(int pane, bool visible) = 0;
  // Where the pane goes, in the pixels of the table picture.
  virtual void Place(int pane, double left, double top, double width, double height) = 0;
  // Opens an address in the user's own browser.
  virtual void OpenExternal(const std::string& url) = 0;
  // Pages are fetched through this SOCKS5 proxy from now on.
  virtual void SetProxy(const std::string& host, uint16_t port, const std::string& user,
                        const std::string& password) = 0;

  // A pane's page has loaded, or could not be loaded.
  std::function<void(int pane)> onPageLoaded;
  std::function<void(int pane)> onPageFailed;
};

}  // namespace vorlan
