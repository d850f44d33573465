#pragma once

#include "platform/base/NotifyIconData.h"

#include <cstdint>

namespace bar {

using tray::NotifyIconData;

// Fills the record for the bar's icon: its window (the main window's X11
// window id), its icon (a handle of the program's icon store), the callback
// message and the tooltip "岩舟搜索(柯原制作)".
void FillForTray(NotifyIconData &record, std::uint32_t window, std::uint32_t icon);

// The program's one tray record: zero until the bar first goes to the tray,
// then kept unchanged so the same record takes the icon out again.
extern NotifyIconData TrayIconData;

} // namespace bar
