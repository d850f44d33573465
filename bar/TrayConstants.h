#pragma once

#include "platform/base/Messages.h"
#include "platform/base/NotifyIconCommands.h"

#include <cstdint>

// The numbers of the notification-area protocol this program speaks: the
// commands of the tray icon service, the record's flags, the callback message
// and the mouse events it carries, and the show commands of the taskbar
// entry. They are the platform layer's own.
namespace bar {

using tray::NIF_ICON;
using tray::NIF_MESSAGE;
using tray::NIF_TIP;
using tray::NIM_ADD;
using tray::NIM_DELETE;
using tray::NIN_AREAGONE;
using user::SW_HIDE;
using user::SW_SHOW;
using user::WM_LBUTTONDBLCLK;
using user::WM_LBUTTONDOWN;
using user::WM_LBUTTONUP;
using user::WM_MBUTTONDOWN;
using user::WM_MOUSEMOVE;
using user::WM_RBUTTONDBLCLK;
using user::WM_RBUTTONDOWN;
using user::WM_RBUTTONUP;
using user::WM_USER;

// The message the tray icon sends to the main window, with the mouse event
// over the icon as its lParam.
inline constexpr std::uint32_t WM_TRAYNOTIFY = WM_USER + 100; // 0x0464

} // namespace bar
