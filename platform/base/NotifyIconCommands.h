#pragma once

#include <cstdint>

// Commands and record flags of the notification-area service.
namespace tray {

// Commands.
inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_DELETE = 2;

// Which fields of the record are valid.
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

// Sent as the callback message's lParam, in place of a mouse event, when the
// notification area that holds the icon goes away (its process ended). The
// icon stays registered until NIM_DELETE, but nobody can see it.
inline constexpr std::uint32_t NIN_AREAGONE = 0x0480;

} // namespace tray
