#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace x11 {

// The toolkit's connection to the X server; null off X11 (the offscreen
// platform answers for X11 too, without a connection) or before the
// application object exists.
xcb_connection_t *Connection();

// The atom of a name, made if it does not exist yet; XCB_ATOM_NONE when the
// server does not answer.
xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name);

// The same, asked of the server once per name and connection and then
// remembered: the one table of atoms of the X11 layer.
xcb_atom_t Atom(xcb_connection_t *connection, const char *name);

// A window's property of 32-bit values, at most `longest` of them; none
// when the window does not have it in that type, or the server does not
// answer.
std::vector<std::uint32_t> PropertyValues(xcb_connection_t *connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type,
                                          std::uint32_t longest);

// Asks the window manager, as the application, to add or remove one or two
// _NET_WM_STATE atoms of a window (XCB_ATOM_NONE for no second one).
enum class WmStateAction : std::uint32_t { Remove = 0, Add = 1 };
void RequestWmState(xcb_connection_t *connection, xcb_window_t window, WmStateAction action,
                    xcb_atom_t first, xcb_atom_t second = XCB_ATOM_NONE);

} // namespace x11
