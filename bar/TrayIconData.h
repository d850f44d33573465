#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bar {

// The notification-icon record in its 88-byte form: six 32-bit fields and a
// 64-byte tooltip of code page 936 bytes, zero-padded. Bytes() gives the
// record as it travels, every field little-endian whatever the host.
struct NotifyIconData {
  static constexpr std::size_t kSize = 88;
  static constexpr std::size_t kTipSize = 64;

  std::uint32_t cbSize = 0;
  std::uint32_t hWnd = 0; // the main window's X11 window id
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  std::uint32_t hIcon = 0; // a handle of the program's icon store
  std::array<std::uint8_t, kTipSize> szTip{};

  // Fills the record for the bar's icon: its window, icon, callback message
  // and the tooltip "岩舟搜索(柯原制作)".
  void FillForTray(std::uint32_t window, std::uint32_t icon);

  std::array<std::uint8_t, kSize> Bytes() const;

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

// The program's one tray record: zero until the bar first goes to the tray,
// then kept unchanged so the same record takes the icon out again.
extern NotifyIconData TrayIconData;

} // namespace bar
