#include "Codepage936.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <system_error>

namespace text {
namespace {

class Converter {
public:
  Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr)
      throw std::system_error(errno, std::generic_category(),
                              std::string("iconv cannot convert ") + from + " to " + to);
  }
  Converter(const Converter &) = delete;
  Converter &operator=(const Converter &) = delete;
  ~Converter() { iconv_close(cd_); }

  // Converts as much of [in, in + inLeft) as possible into out, which grows as
  // needed. Returns 0 when all input was used, or the errno that stopped it.
  int Convert(const char *&in, size_t &inLeft, std::string &out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      const size_t used = out.size();
      out.resize(used + inLeft * 4 + 16);
      char *outPtr = out.data() + used;
      size_t outLeft = out.size() - used;
      auto *inPtr = const_cast<char *>(in); // iconv's signature is not const-correct
      const size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = rc == static_cast<size_t>(-1) ? errno : 0;
      in = inPtr;
      out.resize(static_cast<size_t>(outPtr - out.data()));
      if (error != 0 && error != E2BIG)
        return error;
    }
    return 0;
  }

private:
  iconv_t cd_;
};

constexpr size_t kUcs4Width = 4;

} // namespace

std::string ToCp936(QStringView unicode) {
  // toUcs4 turns a lone surrogate into U+FFFD, which GB18030 can hold.
  const QList<uint> codePoints = unicode.toUcs4();
  const auto *in = reinterpret_cast<const char *>(codePoints.constData());
  size_t inLeft = static_cast<size_t>(codePoints.size()) * kUcs4Width;

  Converter cp936("CP936", "UTF-32LE");
  Converter gb18030("GB18030", "UTF-32LE");
  std::string out;
  out.reserve(inLeft / 2);
  while (cp936.Convert(in, inLeft, out) == EILSEQ) {
    size_t one = kUcs4Width;
    const char *next = in;
    if (gb18030.Convert(next, one, out) != 0)
      throw std::runtime_error("GB18030 cannot encode a Unicode code point");
    in = next;
    inLeft -= kUcs4Width;
  }
  return out;
}

QString FromCp936(std::string_view bytes) {
  const char *in = bytes.data();
  size_t inLeft = bytes.size();

  Converter cp936("UTF-32LE", "CP936");
  Converter gb18030("UTF-32LE", "GB18030");
  std::string ucs4;
  ucs4.reserve(inLeft * kUcs4Width);
  while (cp936.Convert(in, inLeft, ucs4) != 0) {
    // Not code page 936 here: accept exactly one GB18030 character (two or
    // four bytes) or report the offset of the first byte that is neither.
    bool decoded = false;
    for (size_t width : {size_t{2}, size_t{4}}) {
      if (width > inLeft)
        break;
      const char *next = in;
      size_t left = width;
      std::string one;
      if (gb18030.Convert(next, left, one) == 0 && one.size() == kUcs4Width) {
        ucs4 += one;
        in = next;
        inLeft -= width;
        decoded = true;
        break;
      }
    }
    if (!decoded)
      throw DecodeError("invalid code page 936 byte sequence at offset " +
                        std::to_string(bytes.size() - inLeft));
  }
  std::u32string codePoints(ucs4.size() / kUcs4Width, U'\0');
  std::memcpy(codePoints.data(), ucs4.data(), codePoints.size() * kUcs4Width);
  return QString::fromUcs4(codePoints.data(), static_cast<qsizetype>(codePoints.size()));
}

} // namespace text
