#pragma once

#include "platform/base/NotifyIconData.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <string>

// The shell calls, as the system has them: an address opened with
// ShellExecuteA, the notification-area icon with Shell_NotifyIconA.
namespace win32 {

// Opens the address (ASCII) with its scheme's handler, the owner window as
// the shell's parent. A failure (a result of 32 or less) throws
// vcl::Exception, so the handler's report shows the address and the reason.
void OpenAddress(HWND owner, const std::string &address);

// The record in the system's struct: its first 88 bytes are the record's
// fields in order, little-endian, the tooltip's 64 bytes last; what follows
// is zero. The record's cbSize (88) tells the shell it has that first form.
NOTIFYICONDATAA NotifyIconRecord(const tray::NotifyIconData &record);

// NIM_ADD or NIM_DELETE with the record as the bar filled it.
bool NotifyIcon(std::uint32_t command, const tray::NotifyIconData &record);

} // namespace win32
