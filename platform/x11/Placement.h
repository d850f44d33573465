#pragma once

class QWidget;

namespace x11 {

// Keeps a borderless window where it was placed before it was first shown.
// Some window managers place a new window by the frame they would draw and
// then leave the frame out (i3 for a window that asks for no decorations),
// so the window lands off its place by the frame's width and title. Once
// the window is first on screen, its real place is read from the X server;
// if it is elsewhere, the window asks once for its place and takes what it
// gets. Does nothing off X11 or for a window with a frame.
void KeepPlaceWhenShown(QWidget *window);

} // namespace x11
