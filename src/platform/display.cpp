/*
 * Decides from environment variables alone whether a window can be opened, before Qt starts.
 */
#include "platform/display.h"

#include <cstdlib>
#include <string>

namespace vorlan {

bool DisplayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string chosen = platform ? platform : "";
  // rfind at 0 is a prefix test, so "xcb:..." or "wayland-egl" match too; an empty variable counts
  // as unset.
  if (chosen.rfind("xcb", 0) == 0) return set("DISPLAY");
  if (chosen.rfind("wayland", 0) == 0) return set("WAYLAND_DISPLAY");
  if (!chosen.empty()) return true;  // offscreen, vnc and the like need no display
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace vorlan
