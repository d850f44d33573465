#pragma once

#include "platform/base/NotifyIconData.h"

#include <windows.h>

#include <cstdint>
#include <string>

// The shell calls, as the system has them: an address opened with
// ShellExecuteA, the notification-area icon with Shell_NotifyIconA.
namespace win32 {

// Opens the address (ASCII) with its scheme's handler, the owner window as
// the shell's parent. A failure (a result of 32 or less) throws
// vcl::Exception, so the handler's report shows the address and the reason.
void OpenAddress(HWND owner, const std::string &address);

// NIM_ADD or NIM_DELETE with the 88-byte record as the bar filled it.
bool NotifyIcon(std::uint32_t command, const tray::NotifyIconData &record);

} // namespace win32
