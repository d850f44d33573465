#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tray {

// The notification-icon record, as the program fills it and the
// notification area reads it. On Windows it is the first form of the
// system's NOTIFYICONDATAA, 88 bytes, which cbSize names.
struct NotifyIconData {
  static constexpr std::uint32_t kSize = 88;
  static constexpr std::size_t kTipSize = 64;

  std::uint32_t cbSize = 0;
  std::uint32_t hWnd = 0;             // the window told about mouse events (user::PostMessage)
  std::uint32_t uID = 0;              // tells apart the icons of one window
  std::uint32_t uFlags = 0;           // NIF_* bits
  std::uint32_t uCallbackMessage = 0; // the message posted to hWnd (NIF_MESSAGE)
  std::uint32_t hIcon = 0;            // a handle of user's icon store (NIF_ICON)
  // Code page 936 text up to its first zero (NIF_TIP).
  std::array<std::uint8_t, kTipSize> szTip{};

  // The tooltip's code page 936 bytes up to the first zero.
  std::string Tip() const;

  bool operator==(const NotifyIconData &) const = default;
};

} // namespace tray
