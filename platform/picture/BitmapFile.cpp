#include "platform/picture/BitmapFile.h"

#include "platform/base/Exceptions.h"
#include "platform/picture/BitmapDecoder.h"
#include "platform/picture/SystemText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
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

struct CloseFile {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// C's stdio rather than a file stream: a stream sets up the C++ locale at
// its first use, 0.4 MiB of the C++ library's pages kept resident.
File OpenForReading(const std::filesystem::path &fileName) {
#ifdef _WIN32
  return File(_wfopen(fileName.c_str(), L"rb"));
#else
  return File(std::fopen(fileName.c_str(), "rb"));
#endif
}

} // namespace

std::vector<unsigned char> ReadBitmapFile(const std::filesystem::path &fileName) {
  const std::uintmax_t size = CheckedSize(fileName);
  errno = 0;
  const File file = OpenForReading(fileName);
  if (!file)
    CannotOpen(fileName, errno != 0 ? errno : EACCES);
  // As many bytes as the file held when it was checked, fewer if it shrank since.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (std::ferror(file.get()))
    CannotOpen(fileName, errno != 0 ? errno : EIO);
  return bytes;
}

Picture LoadBitmapFile(const std::filesystem::path &fileName) {
  return DecodeBitmap(ReadBitmapFile(fileName));
}

} // namespace picture
