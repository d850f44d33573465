#include "platform/picture/SystemText.h"

#include <cstring>
#include <cuchar>
#include <langinfo.h>
#include <string_view>

namespace picture {
namespace {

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

} // namespace

// The name's bytes are in the locale's encoding, as the reason is.
std::string ShownFileName(const std::filesystem::path &fileName) {
  return FromLocaleEncoding(fileName.native());
}

std::string ShownReason(int error) {
  return FromLocaleEncoding(std::strerror(error));
}

} // namespace picture
