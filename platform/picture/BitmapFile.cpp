#include "platform/picture/BitmapFile.h"

#include "platform/picture/BitmapDecoder.h"
#include "platform/vcl/Exceptions.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <cuchar>
#include <fstream>
#include <langinfo.h>
#include <string>
#include <string_view>
#include <system_error>

namespace picture {
namespace {

// The largest file that can hold a bitmap within the limits, with room for
// the headers, a palette and a gap before the pixels.
constexpr std::uintmax_t kMaxBitmapFileBytes = kMaxBitmapPixels * 4 + std::uintmax_t{64} * 1024;

void AppendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Text in the encoding of the current locale (strerror's, and a file
// name's) as UTF-8; a byte that does not convert becomes U+FFFD. The C
// locale's ASCII is the exception: what lies beyond it is taken as UTF-8,
// as the toolkit takes file names.
std::string FromLocaleEncoding(std::string_view text) {
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0)
    return std::string(text);
  std::string utf8;
  std::mbstate_t state{};
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t used = std::mbrtoc32(&c, text.data(), text.size(), &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      AppendUtf8(utf8, U'\uFFFD');
      state = {};
      text.remove_prefix(1);
      continue;
    }
    if (used != static_cast<std::size_t>(-3)) // -3: a further character of the same input
      text.remove_prefix(used == 0 ? 1 : used);
    AppendUtf8(utf8, c);
  }
  return utf8;
}

[[noreturn]] void CannotOpen(const std::filesystem::path &fileName, int error) {
  // The name's bytes are in the locale's encoding, as the reason is.
  const std::string absolute = std::filesystem::absolute(fileName).lexically_normal().native();
  throw vcl::EFOpenError("Cannot open file \"" + FromLocaleEncoding(absolute) + "\". " +
                         FromLocaleEncoding(std::strerror(error)));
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
