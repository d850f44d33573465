#include "bar/OnScreen.h"

#include <algorithm>

namespace bar {
namespace {

int Clamp(int value, int low, int high) {
  // An area smaller than the bar keeps the bar's top left corner in it.
  return std::max(low, std::min(value, high));
}

} // namespace

Point WholeInside(Rect bar, Rect area) {
  return {Clamp(bar.left, area.left, area.right() - bar.width + 1),
          Clamp(bar.top, area.top, area.bottom() - bar.height + 1)};
}

Point KeptInside(Rect bar, Rect area) {
  const Point inside = WholeInside(bar, area);
  const bool hiddenAtTheEdge = bar.top < area.top && bar.bottom() >= area.top;
  return {inside.x, hiddenAtTheEdge ? bar.top : inside.y};
}

} // namespace bar
