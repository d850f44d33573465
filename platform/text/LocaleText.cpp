#include "platform/text/LocaleText.h"

#include <QByteArray>

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <string>

namespace text {

QString FromLocaleEncoding(std::string_view bytes) {
  const char *codeset = nl_langinfo(CODESET);
  const iconv_t cd = iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr)
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));

  std::string utf8;
  std::array<char, 256> buffer{};
  auto *in = const_cast<char *>(bytes.data()); // iconv's signature is not const-correct
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char *out = buffer.data();
    size_t outLeft = buffer.size();
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    utf8.append(buffer.data(), static_cast<size_t>(out - buffer.data()));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      utf8 += "\xEF\xBF\xBD"; // U+FFFD for the byte that does not convert
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return QString::fromStdString(utf8);
}

QString ErrorReason(int error) {
  return FromLocaleEncoding(std::strerror(error));
}

} // namespace text
