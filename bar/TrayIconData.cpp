/*
 * Fills the one record that both adds the tray icon and later takes it out.
 */
#include "bar/TrayIconData.h"

#include "bar/TrayConstants.h"
#include "platform/base/NotifyIconCommands.h"

#include <algorithm>
#include <string_view>

namespace bar {

NotifyIconData TrayIconData;

namespace {

// 岩舟搜索(柯原制作), code page 936.
constexpr std::string_view kTrayTip =
    "\xD1\xD2\xD6\xDB\xCB\xD1\xCB\xF7(\xBF\xC2\xD4\xAD\xD6\xC6\xD7\xF7)";
// The last byte stays zero, ending the text.
static_assert(kTrayTip.size() < NotifyIconData::kTipSize);

} // namespace

void FillForTray(NotifyIconData &record, std::uint32_t window, std::uint32_t icon) {
  record.cbSize = NotifyIconData::kSize;
  record.hWnd = window;
  record.uID = 0;
  record.uFlags = tray::NIF_MESSAGE | tray::NIF_ICON | tray::NIF_TIP;
  record.uCallbackMessage = WM_TRAYNOTIFY;
  record.hIcon = icon;

  // Cleared in full first: the copy below writes only the 18 bytes of the text and no terminator,
  // so these zeros end it, also when the record is refilled.
  record.szTip.fill(0);
  std::transform(kTrayTip.begin(), kTrayTip.end(), record.szTip.begin(),
                 [](char c) { return static_cast<std::uint8_t>(c); });
}

} // namespace bar
