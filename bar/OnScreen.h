#pragma once

#include "platform/base/Geometry.h"

namespace bar {

using geometry::Point;
using geometry::Rect;

// Where the bar goes to be all inside `area`, the work area below the edge
// it docks at, as near as it can to where it is.
Point WholeInside(Rect bar, Rect area);

// Where the bar goes after the screens changed, so that the user can still
// find it: inside `area`, or, if it hides above the area's top edge with a
// strip showing, still there with its strip over the area's columns.
Point KeptInside(Rect bar, Rect area);

} // namespace bar
