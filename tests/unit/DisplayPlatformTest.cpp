#include "app/DisplayPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DisplayPlatform, WaylandSessionsRunThroughXWaylandUnlessTheUserChose) {
  struct Case {
    const char *qpa, *display, *wayland, *session;
    std::vector<std::string> arguments;
    bool problem;
    bool note = false;
  };
  const Case cases[] = {
      {nullptr, ":0", nullptr, "x11", {}, false},
      {nullptr, ":0", "wayland-0", "wayland", {"-platform", "xcb"}, false},
      {nullptr, ":0", nullptr, "wayland", {"-platform", "xcb"}, false},
      // Wayland only: the bar cannot place itself there, so X11 if there is a display.
      {"wayland", ":0", "wayland-0", "wayland", {"-platform", "xcb"}, false, true},
      {"wayland-egl", ":0", nullptr, nullptr, {"-platform", "xcb"}, false, true},
      {"wayland;offscreen", ":0", nullptr, nullptr, {"-platform", "xcb"}, false, true},
      {"wayland", nullptr, "wayland-0", "wayland", {}, true},
      {"minimal", ":0", nullptr, nullptr, {}, false},       // other choices stand
      {nullptr, nullptr, "wayland-0", "wayland", {}, true}, // no XWayland
      {nullptr, nullptr, nullptr, nullptr, {}, true},       // no desktop at all
      {nullptr, "", "", "", {}, true},
      {"offscreen", nullptr, nullptr, nullptr, {}, false},
      {"xcb", nullptr, nullptr, nullptr, {}, true}, // X11 asked for, none there
      {"xcb:nomitshm;xcb", "", "wayland-0", "wayland", {}, true},
      {"xcb", ":0", nullptr, nullptr, {}, false},
      {"xcb;wayland", nullptr, "wayland-0", "wayland", {}, false}, // Wayland is the fallback
  };
  for (const auto &c : cases) {
    const auto choice = app::ChooseDisplayPlatform(c.qpa, c.display, c.wayland, c.session);
    EXPECT_EQ(choice.extraArguments, c.arguments);
    EXPECT_EQ(choice.problem.has_value(), c.problem) << c.qpa;
    EXPECT_EQ(choice.note.has_value(), c.note) << c.qpa;
  }
}

} // namespace
