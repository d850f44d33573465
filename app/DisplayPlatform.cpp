#include "app/DisplayPlatform.h"

#include <string_view>

namespace app {
namespace {

bool Set(const char *value) {
  return value != nullptr && *value != '\0';
}

// True when every platform the list names (e.g. "xcb", "xcb:option", or
// several joined by ';') is the X11 one.
bool OnlyX11(std::string_view platforms) {
  while (!platforms.empty()) {
    const auto end = platforms.find(';');
    const std::string_view entry = platforms.substr(0, end);
    if (entry.substr(0, entry.find(':')) != "xcb")
      return false;
    platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
  }
  return true;
}

} // namespace

DisplayChoice ChooseDisplayPlatform(const char *qpaPlatform, const char *display,
                                    const char *waylandDisplay, const char *sessionType) {
  if (Set(qpaPlatform)) {
    if (!Set(display) && OnlyX11(qpaPlatform))
      return {{}, "QT_QPA_PLATFORM asks for X11 (xcb) but no X display is set (DISPLAY is empty)"};
    return {};
  }
  const bool wayland =
      Set(waylandDisplay) || (Set(sessionType) && std::string_view(sessionType) == "wayland");
  if (Set(display))
    return {wayland ? std::vector<std::string>{"-platform", "xcb"} : std::vector<std::string>{},
            std::nullopt};
  if (wayland)
    return {{}, "this Wayland session offers no XWayland display (DISPLAY is not set)"};
  return {{}, "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)"};
}

} // namespace app
