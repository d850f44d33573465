#include "platform/base/NotifyIconData.h"

#include <algorithm>

namespace tray {
namespace {

constexpr std::size_t kFieldCount = 6;

void PutLittleEndian(std::uint32_t value, std::uint8_t *out) {
  for (unsigned shift = 0; shift < 32; shift += 8)
    *out++ = static_cast<std::uint8_t>(value >> shift);
}

std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= std::uint32_t{bytes[offset + i]} << (8 * i);
  return value;
}

} // namespace

std::array<std::uint8_t, NotifyIconData::kSize> NotifyIconData::Bytes() const {
  std::array<std::uint8_t, kSize> bytes{};
  const std::uint32_t fields[kFieldCount] = {cbSize, hWnd, uID, uFlags, uCallbackMessage, hIcon};
  std::uint8_t *out = bytes.data();
  for (const std::uint32_t field : fields) {
    PutLittleEndian(field, out);
    out += sizeof field;
  }
  std::copy(szTip.begin(), szTip.end(), out);
  return bytes;
}

std::optional<NotifyIconData> NotifyIconData::FromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kSize || ReadLittleEndian(bytes, 0) != kSize)
    return std::nullopt;
  NotifyIconData record;
  record.cbSize = ReadLittleEndian(bytes, 0);
  record.hWnd = ReadLittleEndian(bytes, 4);
  record.uID = ReadLittleEndian(bytes, 8);
  record.uFlags = ReadLittleEndian(bytes, 12);
  record.uCallbackMessage = ReadLittleEndian(bytes, 16);
  record.hIcon = ReadLittleEndian(bytes, 20);
  const auto tip = bytes.subspan(kFieldCount * 4);
  std::copy(tip.begin(), tip.end(), record.szTip.begin());
  return record;
}

std::string NotifyIconData::Tip() const {
  const auto end = std::find(szTip.begin(), szTip.end(), std::uint8_t{0});
  return std::string(szTip.begin(), end);
}

} // namespace tray
