// The tray record as the Windows shell gets it: the first form of
// NOTIFYICONDATAA, 88 bytes, little-endian.
#include "bar/TrayIconData.h"
#include "platform/win32/Shell.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> BytesOf(const NOTIFYICONDATAA &data) {
  std::vector<std::uint8_t> bytes(sizeof data);
  std::memcpy(bytes.data(), &data, sizeof data);
  return bytes;
}

std::string Hex(const std::vector<std::uint8_t> &bytes, std::size_t count) {
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    hex += two;
  }
  return hex;
}

bool ZeroFrom(const std::vector<std::uint8_t> &bytes, std::size_t offset) {
  for (std::size_t i = offset; i < bytes.size(); ++i)
    if (bytes[i] != 0)
      return false;
  return true;
}

TEST(NotifyIconRecord, AnEmptyRecordIsEightyEightZeroBytes) {
  const auto bytes = BytesOf(win32::NotifyIconRecord(tray::NotifyIconData{}));
  EXPECT_EQ(Hex(bytes, 88), std::string(176, '0'));
  EXPECT_TRUE(ZeroFrom(bytes, 88));
}

TEST(NotifyIconRecord, FilledRecordBytesAreLittleEndianWithTheTooltip) {
  tray::NotifyIconData record;
  bar::FillForTray(record, 0x04A00007, 0x00010003);
  const std::string expected = "58000000"                             // cbSize 88
                               "0700A004"                             // hWnd
                               "00000000"                             // uID
                               "07000000"                             // uFlags: message, icon, tip
                               "64040000"                             // uCallbackMessage 0x0464
                               "03000100"                             // hIcon
                               "D1D2D6DBCBD1CBF728BFC2D4ADD6C6D7F729" // 岩舟搜索(柯原制作)
                               + std::string(std::size_t{2} * (64 - 18), '0');
  const auto bytes = BytesOf(win32::NotifyIconRecord(record));
  EXPECT_EQ(Hex(bytes, 88), expected);
  // The later forms' fields are not given: zero.
  EXPECT_TRUE(ZeroFrom(bytes, 88));
}

// A tooltip with no zero in its 64 bytes is copied whole; the system's
// longer tooltip field ends it with the zeros after them.
TEST(NotifyIconRecord, AFullTooltipIsCopiedToItsLastByte) {
  tray::NotifyIconData record;
  record.szTip.fill('a');
  const auto bytes = BytesOf(win32::NotifyIconRecord(record));
  std::string expected;
  for (std::size_t i = 0; i < tray::NotifyIconData::kTipSize; ++i)
    expected += "61";
  EXPECT_EQ(Hex(bytes, 88).substr(48), expected);
  EXPECT_TRUE(ZeroFrom(bytes, 88));
}

} // namespace
