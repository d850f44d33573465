#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tray {

// The notification-icon record in its 88-byte form, as it travels, every
// field little-endian whatever the host:
//   offset  0  cbSize            88
//           4  hWnd              the window told about mouse events (user::PostMessage)
//           8  uID               tells apart the icons of one window
//          12  uFlags            NIF_* bits
//          16  uCallbackMessage  the message posted to hWnd (NIF_MESSAGE)
//          20  hIcon             a handle of user's icon store (NIF_ICON)
//          24  szTip             64 bytes: code page 936 text up to its first zero (NIF_TIP)
struct NotifyIconData {
  static constexpr std::size_t kSize = 88;
  static constexpr std::size_t kTipSize = 64;

  std::uint32_t cbSize = 0;
  std::uint32_t hWnd = 0;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  std::uint32_t hIcon = 0;
  std::array<std::uint8_t, kTipSize> szTip{};

  std::array<std::uint8_t, kSize> Bytes() const;

  // The record in bytes, or nothing unless they are 88 with cbSize 88.
  static std::optional<NotifyIconData> FromBytes(std::span<const std::uint8_t> bytes);

  // The tooltip's code page 936 bytes up to the first zero.
  std::string Tip() const;

  bool operator==(const NotifyIconData &) const = default;
};

static_assert(sizeof(NotifyIconData) == NotifyIconData::kSize);
static_assert(offsetof(NotifyIconData, cbSize) == 0);
static_assert(offsetof(NotifyIconData, hWnd) == 4);
static_assert(offsetof(NotifyIconData, uID) == 8);
static_assert(offsetof(NotifyIconData, uFlags) == 12);
static_assert(offsetof(NotifyIconData, uCallbackMessage) == 16);
static_assert(offsetof(NotifyIconData, hIcon) == 20);
static_assert(offsetof(NotifyIconData, szTip) == 24);

} // namespace tray
