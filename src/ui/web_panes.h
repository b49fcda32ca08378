// The two web panes of the table window: the advertisement (pane 1, at the
// `Bird` picture) and the seat-change page (pane 2, under the shuffle
// picture). A pane shows a page only once it has loaded, and a pane whose
// page failed stays hidden for the rest of the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/table.h"

namespace vorlan {

inline constexpr int kAdPane = 1;
inline constexpr int kSeatPane = 2;

// True for an http or https address with a host: the only addresses a pane
// loads or the user's browser is asked to open.
bool IsWebAddress(std::string_view url);

// The game's information page on the operator's site. `site` is an http or
// https origin ("https://host" or "http://host:port", a final "/" allowed);
// anything else gives no address.
std::optional<std::string> InfoPageAddress(std::string_view site);

// Loads `url` into a pane; it shows once the page has loaded.
void OpenWebPane(Table& t, int pane, const std::string& url);
void HideWebPane(Table& t, int pane);

// The browser's reports about a pane's page.
void OnWebPageLoaded(Table& t, int pane);
void OnWebPageFailed(Table& t, int pane);

}  // namespace vorlan
