#include "platform/base/NotifyIconData.h"

#include <algorithm>

namespace tray {

std::string NotifyIconData::Tip() const {
  const auto end = std::find(szTip.begin(), szTip.end(), std::uint8_t{0});
  return std::string(szTip.begin(), end);
}

} // namespace tray
