#include "platform/win32/Shell.h"

#include "platform/base/Exceptions.h"

#include <shellapi.h>

#include <cstring>

namespace win32 {
namespace {

// A longer address is shown up to here: the box is for the reason.
constexpr std::size_t kLongestAddressShown = 300;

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
  std::string shown = address.substr(0, kLongestAddressShown);
  if (shown.size() < address.size())
    shown += "…";
  throw vcl::Exception("无法打开网址：" + shown + "\n" + ShellExecuteReason(result));
}

bool NotifyIcon(std::uint32_t command, const tray::NotifyIconData &record) {
  // The 88-byte record is the first 88 bytes of the system's larger one,
  // whose cbSize tells the shell which form it gets.
  NOTIFYICONDATAA data{};
  static_assert(sizeof data >= tray::NotifyIconData::kSize);
  const auto bytes = record.Bytes();
  std::memcpy(&data, bytes.data(), bytes.size());
  return Shell_NotifyIconA(command, &data) != FALSE;
}

} // namespace win32
