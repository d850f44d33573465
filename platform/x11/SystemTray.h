#pragma once

namespace x11 {

// Whether a notification area speaking the X11 system tray embedding
// protocol runs on the display: it owns the _NET_SYSTEM_TRAY_S<screen>
// selection. False when the program is not on X11.
bool SystemTraySelectionOwned();

} // namespace x11
