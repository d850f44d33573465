#pragma once

class QWidget;

namespace x11 {

// A window hidden and shown again at once can lose its stay-on-top state:
// the window manager, still taking the withdrawal in, clears the state list
// the toolkit has just written for the new map. Once the window is next on
// screen, an always-on-top window asks the window manager again to keep it
// above. One request, nothing when it is not on top; does nothing off X11.
void KeepAboveWhenNextShown(QWidget *window);

} // namespace x11
