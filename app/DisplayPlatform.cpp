/*
 * Decides from its arguments alone whether the toolkit gets "-platform xcb", and reports why when
 * no X display can be used. A platform list the user set is judged first; only without one do the
 * display variables and session type count. A wholly empty result leaves the choice to the
 * toolkit. Null and empty strings both count as unset.
 */
#include "app/DisplayPlatform.h"

#include <string_view>
#include <utility>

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
    // Drops the entry just judged; when no ';' is left the rest becomes empty, which ends the
    // loop.
    platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
  }
  return true;
}

// True when the list names Wayland and never X11: the toolkit would run
// the bar as a Wayland client, which cannot place itself.
bool OnlyWayland(std::string_view platforms) {
  bool wayland = false;
  while (!platforms.empty()) {
    const auto end = platforms.find(';');
    const std::string_view entry = platforms.substr(0, end);
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name == "xcb")
      return false;
    // Comparing seven characters also takes in variants such as "wayland-egl". The search goes on
    // after a match, because a later entry may still be X11: "wayland;xcb" gives false,
    // "wayland;offscreen" true.
    wayland = wayland || name.substr(0, 7) == "wayland";
    platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
  }
  return wayland;
}

DisplayChoice Problem(std::string why) {
  return {{}, std::move(why), std::nullopt};
}

} // namespace

DisplayChoice ChooseDisplayPlatform(const char *qpaPlatform, const char *display,
                                    const char *waylandDisplay, const char *sessionType) {
  if (Set(qpaPlatform)) {
    // Only a list of nothing but xcb is refused here. "xcb;offscreen" without a display passes
    // both checks and is left to the toolkit, which can try the next entry.
    if (!Set(display) && OnlyX11(qpaPlatform))
      return Problem(
          "QT_QPA_PLATFORM asks for X11 (xcb) but no X display is set (DISPLAY is empty)");
    if (OnlyWayland(qpaPlatform)) {
      const std::string asked = std::string("QT_QPA_PLATFORM=") + qpaPlatform;
      if (!Set(display))
        return Problem(asked + " asks for Wayland, but the bar is an X11 program and no X display "
                               "is set (DISPLAY is empty)");
      // The toolkit lets -platform on the command line override QT_QPA_PLATFORM, so the variable
      // itself can stay as the user set it.
      return {{"-platform", "xcb"},
              std::nullopt,
              asked + " is not used: the bar is an X11 program and runs on the X display " +
                  display};
    }
    return {};
  }
  const bool wayland =
      Set(waylandDisplay) || (Set(sessionType) && std::string_view(sessionType) == "wayland");
  if (Set(display))
    return {wayland ? std::vector<std::string>{"-platform", "xcb"} : std::vector<std::string>{},
            std::nullopt, std::nullopt};
  if (wayland)
    return Problem("this Wayland session offers no XWayland display (DISPLAY is not set)");
  return Problem("no display is set (DISPLAY and WAYLAND_DISPLAY are empty)");
}

} // namespace app
