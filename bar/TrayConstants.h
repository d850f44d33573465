#pragma once

#include <cstdint>

// The numbers of the notification-area protocol this program speaks: the
// commands of the tray icon service, the record's flags, the callback message
// and the mouse events it carries, and the show commands of the taskbar
// entry. The platform layer's stand-ins understand exactly these.
namespace bar {

// Commands of the tray icon service.
inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_DELETE = 2;

// Which fields of the tray record are valid.
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

// The message the tray icon sends to the main window, with the mouse event
// over the icon as its lParam.
inline constexpr std::uint32_t WM_USER = 0x0400;
inline constexpr std::uint32_t WM_TRAYNOTIFY = WM_USER + 100; // 0x0464

// Mouse events over the icon.
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;

// Show commands for the application's taskbar entry.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

} // namespace bar
