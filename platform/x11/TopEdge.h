#pragma once

class QWidget;

namespace x11 {

// Lets a top-level window rest partly above the top edge of the screen, as a
// panel that hides there does. While the window's top is at or above the
// screen's top edge (top <= 0) it reserves a strip `strip` pixels high along
// that edge, over its own width (the _NET_WM_STRUT and _NET_WM_STRUT_PARTIAL
// properties); elsewhere it reserves nothing. Window managers keep an
// ordinary window mostly on screen (openbox at least 90 %, so a 50-pixel
// window stops at top -45) but let one that reserves the edge pass it.
// Follows the window's moves from then on; does nothing off X11.
void ReserveTopEdgeStrip(QWidget *window, int strip);

} // namespace x11
