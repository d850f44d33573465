#pragma once

#include <QPoint>
#include <QRect>

namespace bar {

// Where the bar goes to be all inside `area`, the work area below the edge
// it docks at, as near as it can to where it is.
QPoint WholeInside(QRect bar, QRect area);

// Where the bar goes after the screens changed, so that the user can still
// find it: inside `area`, or, if it hides above the area's top edge with a
// strip showing, still there with its strip over the area's columns.
QPoint KeptInside(QRect bar, QRect area);

} // namespace bar
