/*
 * Opens addresses through the shell and passes tray records to it. The two report failure
 * differently: OpenAddress throws with a readable reason, while NotifyIcon returns false and
 * leaves the rest to its caller.
 */
#include "platform/win32/Shell.h"

#include "platform/base/Exceptions.h"

#include <shellapi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace win32 {
namespace {

// A longer address is shown up to here: the box is for the reason.
constexpr std::size_t kLongestAddressShown = 300;

// Takes results up to 32, the failures. A code without a text of its own, such as 11, is shown as
// its number.
std::string ShellExecuteReason(INT_PTR result) {
  switch (result) {
  case 0:
  case SE_ERR_OOM:
    return "内存不足。";
  case SE_ERR_FNF:
    return "找不到要打开的文件。";
  case SE_ERR_PNF:
    return "找不到路径。";
  case SE_ERR_ACCESSDENIED:
    return "拒绝访问。";
  case SE_ERR_SHARE:
    return "共享冲突。";
  case SE_ERR_ASSOCINCOMPLETE:
  case SE_ERR_NOASSOC:
    return "没有找到能打开它的程序。";
  case SE_ERR_DDETIMEOUT:
  case SE_ERR_DDEFAIL:
  case SE_ERR_DDEBUSY:
    return "打开它的程序没有回应。";
  case SE_ERR_DLLNOTFOUND:
    return "找不到所需的动态链接库。";
  default:
    return "ShellExecuteA 返回 " + std::to_string(result) + "。";
  }
}

} // namespace

void OpenAddress(HWND owner, const std::string &address) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(owner, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result > 32)
    return;
  // The limit counts bytes: 300 are shown as they are, 301 become the first 300 and an ellipsis.
  std::string shown = address.substr(0, kLongestAddressShown);
  if (shown.size() < address.size())
    shown += "…";
  throw vcl::Exception("无法打开网址：" + shown + "\n" + ShellExecuteReason(result));
}

NOTIFYICONDATAA NotifyIconRecord(const tray::NotifyIconData &record) {
  // Six 4-byte fields and the 64-byte tip make 88. Handles of 8 bytes would move the tip, so a
  // 64-bit build stops here.
  static_assert(NOTIFYICONDATAA_V1_SIZE == tray::NotifyIconData::kSize);
  static_assert(offsetof(NOTIFYICONDATAA, szTip) + tray::NotifyIconData::kTipSize ==
                tray::NotifyIconData::kSize);
  NOTIFYICONDATAA data{};
  data.cbSize = record.cbSize;
  data.hWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(record.hWnd));
  data.uID = record.uID;
  data.uFlags = record.uFlags;
  data.uCallbackMessage = record.uCallbackMessage;
  data.hIcon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(record.hIcon));
  std::memcpy(data.szTip, record.szTip.data(), record.szTip.size());
  return data;
}

bool NotifyIcon(std::uint32_t command, const tray::NotifyIconData &record) {
  NOTIFYICONDATAA data = NotifyIconRecord(record);
  return Shell_NotifyIconA(command, &data) != FALSE;
}

} // namespace win32
