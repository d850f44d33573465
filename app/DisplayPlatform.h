#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// Picks the toolkit's display platform before the application starts.
struct DisplayChoice {
  std::vector<std::string> extraArguments; // e.g. {"-platform", "xcb"}
  std::optional<std::string> problem;      // why no desktop can be reached
  std::optional<std::string> note;         // a choice of the user's set aside, and why
};

// The bar must place itself and stay on top, which a Wayland client cannot
// do, so on a Wayland session it runs through XWayland unless the user chose
// a platform. A platform the user chose that is Wayland only is set aside
// for the X display when there is one. The choice goes on the command line of this process only, so
// programs the bar starts never inherit it.
DisplayChoice ChooseDisplayPlatform(const char *qpaPlatform, const char *display,
                                    const char *waylandDisplay, const char *sessionType);

} // namespace app
