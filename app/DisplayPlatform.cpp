#include "DisplayPlatform.h"

#include <string_view>

namespace app {
namespace {

bool Set(const char *value) { return value != nullptr && *value != '\0'; }

} // namespace

DisplayChoice ChooseDisplayPlatform(const char *qpaPlatform, const char *display,
                                    const char *waylandDisplay, const char *sessionType) {
  if (Set(qpaPlatform))
    return {};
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
