#pragma once

class QWidget;

namespace x11 {

// Keeps a window that is meant to be on screen from being taken for
// minimised by a window manager that starts while it runs. A window manager
// adopting a window reads the WM_STATE the last one left on it; one left
// "iconic" (the window was minimised or put away when the window manager
// died, and shown again meanwhile) makes the new one minimise it, and a
// compositing one (mutter) then draws nothing of it, though it is mapped.
// When a new window manager adopts such a window as minimised, and the
// program asked for no minimise since it came, the window asks to be shown
// again, which brings it back. Does nothing off X11.
void KeepShownAcrossWindowManagers(QWidget *window);
// The program itself minimises or puts the window away: that is not undone.
void NoteMinimiseAskedFor();

// To call after the window was shown normally. A window shown while it was
// still minimised carries _NET_WM_STATE_HIDDEN, which only a window
// manager takes off; with none running then (the last one died), a window
// manager that starts later reads it and minimises the window (mutter
// does). So while no window manager manages the window, it is taken off
// here. Does nothing off X11.
void DropStaleHiddenState(const QWidget &window);

// The window is mapped and viewable on the X server: a window manager did
// not iconify or withdraw it, whatever the toolkit believes of its state.
// Off X11, what the toolkit believes.
bool IsViewable(const QWidget &window);

} // namespace x11
