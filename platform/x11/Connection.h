#pragma once

#include <xcb/xcb.h>

namespace x11 {

// The toolkit's connection to the X server; null off X11 (the offscreen
// platform answers for X11 too, without a connection) or before the
// application object exists.
xcb_connection_t *Connection();

// The atom of a name, made if it does not exist yet; XCB_ATOM_NONE when the
// server does not answer.
xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name);

} // namespace x11
