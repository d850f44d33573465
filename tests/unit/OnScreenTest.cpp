/*
 * Tests two ways to bring the bar back into the usable screen area: WholeInside moves it in
 * completely, while KeptInside lets it stay partly above the top edge as long as some of it shows.
 */
#include "bar/OnScreen.h"

#include <gtest/gtest.h>

namespace {

using bar::Point;
using bar::Rect;

struct PlaceCase {
  const char *what;
  Rect bar;
  Point wholeInside;
  Point keptInside;
};

TEST(OnScreen, WhereTheBarGoes) {
  // 800 x 600 with a 32-pixel top bar, as GNOME Shell has it.
  const Rect area{0, 32, 800, 568};
  // The area ends at 800 and 600, so the largest corner is 800 - 350 = 450 and 600 - 50 = 550. At
  // y -14 the bar ends at 36, 4 pixels below the top bar, and KeptInside leaves it; at -46 it ends
  // at 4, hidden, and moves to 32.
  const PlaceCase cases[] = {
      {"inside stays", {208, 99, 350, 50}, {208, 99}, {208, 99}},
      {"left at 1000,600 by a larger screen", {1000, 600, 350, 50}, {450, 550}, {450, 550}},
      {"hidden at the edge", {208, -14, 350, 50}, {208, 32}, {208, -14}},
      {"hidden at the edge, off the right", {700, -14, 350, 50}, {450, 32}, {450, -14}},
      {"hidden at the screen's top, all under the top bar",
       {208, -46, 350, 50},
       {208, 32},
       {208, 32}},
      {"off the left and above", {-400, -300, 350, 50}, {0, 32}, {0, 32}},
      {"half below the bottom", {100, 580, 350, 50}, {100, 550}, {100, 550}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bar::WholeInside(c.bar, area), c.wholeInside);
    EXPECT_EQ(bar::KeptInside(c.bar, area), c.keptInside);
  }
}

TEST(OnScreen, AnAreaSmallerThanTheBarKeepsItsCorner) {
  // The bar is 50 pixels too wide, so both sides cannot fit and the area's top left corner wins
  // over a negative position.
  EXPECT_EQ(bar::WholeInside({500, 500, 350, 50}, {0, 0, 300, 40}), (Point{0, 0}));
}

} // namespace
