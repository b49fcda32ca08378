/*
 * Loads pages into the two panes only after address checks, and drives their visibility from the
 * browser's reports: opening just navigates, a load report sizes and shows the pane, and a failure
 * report marks the pane failed and hides it, so later opens are refused and a late load report
 * hides it again.
 */
#include "ui/web_panes.h"

#include <cctype>

#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// The part after "http://" or "https://"; nullopt for any other scheme.
std::optional<std::string_view> AfterScheme(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (StartsWithNoCase(url, scheme)) return url.substr(scheme.size());
  }
  return std::nullopt;
}

// Any pane other than the advertisement pane maps to the seat browser, so callers check IsPane
// first.
const char* PaneName(int pane) { return pane == kAdPane ? kAdBrowser : kSeatBrowser; }

bool IsPane(int pane) { return pane == kAdPane || pane == kSeatPane; }

void ShowPane(Table& t, int pane) {
  Widget& w = t.window.w(PaneName(pane));
  t.platform.browser.Place(pane, w.left, w.top, w.width, w.height);
  w.visible = true;
  t.window.BringToFront(PaneName(pane));
  t.platform.browser.SetVisible(pane, true);
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  auto rest = AfterScheme(url);
  if (!rest || rest->empty() || rest->front() == '/') return false;
  for (unsigned char c : url) {
    if (c <= ' ' || c == 0x7f) return false;  // no spaces or control characters
  }
  return true;
}

std::optional<std::string> InfoPageAddress(std::string_view site) {
  auto host = AfterScheme(site);
  if (!host) return std::nullopt;
  std::string_view h = *host;
  if (!h.empty() && h.back() == '/') h.remove_suffix(1);
  if (h.empty()) return std::nullopt;
  // A host name or address and an optional port: nothing that could carry a
  // path, a query or credentials into the address.
  for (unsigned char c : h) {
    if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return std::nullopt;
  }
  return std::string(site.substr(0, site.size() - host->size())) + std::string(h) +
         "/gameinfo/vrl/index.php";
}

void OpenWebPane(Table& t, int pane, const std::string& url) {
  if (!IsPane(pane) || t.ui.webPaneFailed[pane] || !IsWebAddress(url)) return;
  t.platform.browser.Navigate(pane, url);
}

void HideWebPane(Table& t, int pane) {
  if (!IsPane(pane)) return;
  t.window.w(PaneName(pane)).visible = false;
  t.platform.browser.SetVisible(pane, false);
}

void OnWebPageLoaded(Table& t, int pane) {
  if (!IsPane(pane)) return;
  ++t.activity;
  if (t.ui.webPaneFailed[pane]) {
    HideWebPane(t, pane);
    return;
  }
  if (pane == kAdPane) {
    // The advertisement sits inside the `Bird` picture's frame.
    const Widget& bird = t.window.w(kAdFrame);
    Widget& w = t.window.w(PaneName(pane));
    // The pane is inset by 2 on each side: a frame at left 10 and 100 wide gives left 12 and width
    // 96.
    w.left = bird.left + 2;
    w.top = bird.top + 2;
    w.width = bird.width - 4;
    w.height = bird.height - 4;
  }
  ShowPane(t, pane);
}

void OnWebPageFailed(Table& t, int pane) {
  if (!IsPane(pane)) return;
  ++t.activity;
  t.ui.webPaneFailed[pane] = true;
  HideWebPane(t, pane);
}

}  // namespace vorlan
