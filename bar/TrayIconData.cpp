#include "bar/TrayIconData.h"

#include "bar/TrayConstants.h"
#include "platform/text/Codepage936.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace bar {

NotifyIconData TrayIconData;

namespace {

constexpr char16_t kTrayTip[] = u"岩舟搜索(柯原制作)";

} // namespace

void FillForTray(NotifyIconData &record, std::uint32_t window, std::uint32_t icon) {
  record.cbSize = NotifyIconData::kSize;
  record.hWnd = window;
  record.uID = 0;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = WM_TRAYNOTIFY;
  record.hIcon = icon;

  const std::string tip = text::ToCp936(kTrayTip);
  if (tip.size() >= NotifyIconData::kTipSize) // the last byte stays zero, ending the text
    throw std::length_error("tray tooltip longer than its 63 bytes");
  record.szTip.fill(0);
  std::transform(tip.begin(), tip.end(), record.szTip.begin(),
                 [](char c) { return static_cast<std::uint8_t>(c); });
}

} // namespace bar
