#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace x11 {

// Where the X server has a top-level window's client area (inside any frame
// the window manager draws), in the toolkit's pixels: the
// toolkit learns of a window manager's placement only from its notices, and
// a window manager that keeps a window where it is may send none. Empty off
// X11 or for a window not yet created.
std::optional<QPoint> PlaceOnScreen(const QWidget &window);

// The width of the X border the window manager gave a top-level window
// (dwm gives every client one of a pixel): it lies around the client area
// like a frame. 0 off X11.
int BorderWidth(const QWidget &window);

// Keeps a borderless window where it was placed before it was first shown.
// Some window managers place a new window by the frame they would draw and
// then leave the frame out (i3 for a window that asks for no decorations),
// so the window lands off its place by the frame's width and title. Once
// the window is first on screen, its real place is read from the X server;
// if it is elsewhere, the window asks once for its place and takes what it
// gets. Does nothing off X11 or for a window with a frame.
void KeepPlaceWhenShown(QWidget *window);

} // namespace x11
