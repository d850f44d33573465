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

void PutLittleEndian(std::uint32_t value, std::uint8_t *out) {
  for (unsigned shift = 0; shift < 32; shift += 8)
    *out++ = static_cast<std::uint8_t>(value >> shift);
}

} // namespace

void NotifyIconData::FillForTray(std::uint32_t window, std::uint32_t icon) {
  cbSize = kSize;
  hWnd = window;
  uID = 0;
  uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  uCallbackMessage = WM_TRAYNOTIFY;
  hIcon = icon;

  const std::string tip = text::ToCp936(kTrayTip);
  if (tip.size() >= kTipSize) // the last byte stays zero, ending the text
    throw std::length_error("tray tooltip longer than its 63 bytes");
  szTip.fill(0);
  std::transform(tip.begin(), tip.end(), szTip.begin(),
                 [](char c) { return static_cast<std::uint8_t>(c); });
}

std::array<std::uint8_t, NotifyIconData::kSize> NotifyIconData::Bytes() const {
  std::array<std::uint8_t, kSize> bytes{};
  const std::uint32_t fields[] = {cbSize, hWnd, uID, uFlags, uCallbackMessage, hIcon};
  std::uint8_t *out = bytes.data();
  for (const std::uint32_t field : fields) {
    PutLittleEndian(field, out);
    out += sizeof field;
  }
  std::copy(szTip.begin(), szTip.end(), out);
  return bytes;
}

} // namespace bar
