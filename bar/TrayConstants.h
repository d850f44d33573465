#pragma once

#include "platform/base/Messages.h"

#include <cstdint>

namespace bar {

// The message the tray icon sends to the main window, with the mouse event
// over the icon as its lParam.
inline constexpr std::uint32_t WM_TRAYNOTIFY = user::WM_USER + 100; // 0x0464

} // namespace bar
