#include "platform/picture/BitmapFile.h"

#include "platform/picture/BitmapDecoder.h"
#include "platform/picture/SystemText.h"
#include "platform/vcl/Exceptions.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace picture {
namespace {

// The largest file that can hold a bitmap within the limits, with room for
// the headers, a palette and a gap before the pixels.
constexpr std::uintmax_t kMaxBitmapFileBytes = kMaxBitmapPixels * 4 + std::uintmax_t{64} * 1024;

[[noreturn]] void CannotOpen(const std::filesystem::path &fileName, int error) {
  throw vcl::EFOpenError("Cannot open file \"" +
                         ShownFileName(std::filesystem::absolute(fileName).lexically_normal()) +
                         "\". " + ShownReason(error));
}

[[noreturn]] void Invalid() {
  throw vcl::EInvalidGraphic(kInvalidBitmapMessage);
}

// Throws unless the name leads to a regular file of a size a bitmap within
// the limits can have; a device, FIFO or socket is never opened, since
// reading one could block or never end.
std::uintmax_t CheckedSize(const std::filesystem::path &fileName) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(fileName, error);
  if (error)
    CannotOpen(fileName, error.value());
  if (std::filesystem::is_directory(status))
    CannotOpen(fileName, EISDIR);
  if (!std::filesystem::is_regular_file(status))
    Invalid();
  const std::uintmax_t size = std::filesystem::file_size(fileName, error);
  if (error)
    CannotOpen(fileName, error.value());
  if (size > kMaxBitmapFileBytes)
    Invalid();
  return size;
}

} // namespace

std::vector<unsigned char> ReadBitmapFile(const std::filesystem::path &fileName) {
  const std::uintmax_t size = CheckedSize(fileName);
  errno = 0;
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    CannotOpen(fileName, errno != 0 ? errno : EACCES);
  // As many bytes as the file held when it was checked, fewer if it shrank since.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  file.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (file.bad())
    CannotOpen(fileName, errno != 0 ? errno : EIO);
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

Picture LoadBitmapFile(const std::filesystem::path &fileName) {
  return DecodeBitmap(ReadBitmapFile(fileName));
}

} // namespace picture
