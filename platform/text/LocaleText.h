#pragma once

#include <QString>

#include <string_view>

namespace text {

// Text the C library gives in the encoding of the current locale (LC_CTYPE),
// such as strerror's reasons, as Unicode. Qt takes such text for UTF-8, which
// garbles it under a locale like zh_CN.GB18030. Bytes that are not valid in
// that encoding become U+FFFD.
QString FromLocaleEncoding(std::string_view bytes);

// The system's reason for an errno value (strerror's text), as Unicode.
QString ErrorReason(int error);

} // namespace text
