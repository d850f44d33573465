#include "platform/text/Codepage936.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <span>
#include <system_error>

namespace text {
namespace {

constexpr size_t kStepBytes = 256;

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

  // Converts as much of [in, in + inLeft) as possible, appending to out.
  // Returns 0 when all input was used, or the errno that stopped it.
  int Convert(const char *&in, size_t &inLeft, std::string &out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Input and output go in bounded steps: glibc converts all the input it is
    // given to an intermediate form before it can stop at a character it cannot
    // convert, which made a text with many such characters quadratic.
    std::array<char, kStepBytes> buffer{};
    while (inLeft > 0) {
      size_t stepLeft = std::min(inLeft, kStepBytes);
      const size_t afterStep = inLeft - stepLeft;
      char *outPtr = buffer.data();
      size_t outLeft = buffer.size();
      auto *inPtr = const_cast<char *>(in); // iconv's signature is not const-correct
      const size_t rc = iconv(cd_, &inPtr, &stepLeft, &outPtr, &outLeft);
      const int error = rc == static_cast<size_t>(-1) ? errno : 0;
      in = inPtr;
      inLeft = stepLeft + afterStep;
      out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
      const bool characterCutByStep = error == EINVAL && afterStep > 0;
      if (error != 0 && error != E2BIG && !characterCutByStep)
        return error;
    }
    return 0;
  }

private:
  iconv_t cd_;
};

// Opening a converter makes glibc load its conversion modules, which costs
// far more than converting a query, so each thread keeps its converters open.
// Every conversion resets a converter's state before it starts. The GB18030
// ones are opened only when a text first needs them.
Converter &Cp936Encoder() {
  thread_local Converter converter("CP936", "UTF-32LE");
  return converter;
}
Converter &Gb18030Encoder() {
  thread_local Converter converter("GB18030", "UTF-32LE");
  return converter;
}
Converter &Cp936Decoder() {
  thread_local Converter converter("UTF-32LE", "CP936");
  return converter;
}
Converter &Gb18030Decoder() {
  thread_local Converter converter("UTF-32LE", "GB18030");
  return converter;
}

constexpr size_t kUcs4Width = 4;

// Code page 936 gives 24 two-byte codes to private-use code points, and the
// characters later standardised for them take their GB18030 four-byte forms.
// glibc maps those two-byte codes to the standard characters instead and
// leaves the private-use code points and 18 of the four-byte forms with no
// mapping at all, so both halves of each pair are converted here.
struct PrivateUsePair {
  std::string_view cp936;   // the code page 936 code of privateUse
  std::string_view gb18030; // the GB18030 code of standard
  char32_t privateUse;
  char32_t standard;
};

constexpr PrivateUsePair kPrivateUsePairs[] = {
    {"\xA6\xD9", "\x84\x31\x82\x36", U'\uE78D', U'\uFE10'},
    {"\xA6\xDA", "\x84\x31\x82\x38", U'\uE78E', U'\uFE12'},
    {"\xA6\xDB", "\x84\x31\x82\x37", U'\uE78F', U'\uFE11'},
    {"\xA6\xDC", "\x84\x31\x82\x39", U'\uE790', U'\uFE13'},
    {"\xA6\xDD", "\x84\x31\x83\x30", U'\uE791', U'\uFE14'},
    {"\xA6\xDE", "\x84\x31\x83\x31", U'\uE792', U'\uFE15'},
    {"\xA6\xDF", "\x84\x31\x83\x32", U'\uE793', U'\uFE16'},
    {"\xA6\xEC", "\x84\x31\x83\x33", U'\uE794', U'\uFE17'},
    {"\xA6\xED", "\x84\x31\x83\x34", U'\uE795', U'\uFE18'},
    {"\xA6\xF3", "\x84\x31\x83\x35", U'\uE796', U'\uFE19'},
    {"\xFE\x51", "\x95\x32\x90\x31", U'\uE816', U'\U00020087'},
    {"\xFE\x52", "\x95\x32\x90\x33", U'\uE817', U'\U00020089'},
    {"\xFE\x53", "\x95\x32\x97\x30", U'\uE818', U'\U000200CC'},
    {"\xFE\x59", "\x82\x35\x90\x37", U'\uE81E', U'\u9FB4'},
    {"\xFE\x61", "\x82\x35\x90\x38", U'\uE826', U'\u9FB5'},
    {"\xFE\x66", "\x82\x35\x90\x39", U'\uE82B', U'\u9FB6'},
    {"\xFE\x67", "\x82\x35\x91\x30", U'\uE82C', U'\u9FB7'},
    {"\xFE\x6C", "\x95\x36\xB9\x37", U'\uE831', U'\U000215D7'},
    {"\xFE\x6D", "\x82\x35\x91\x31", U'\uE832', U'\u9FB8'},
    {"\xFE\x76", "\x96\x30\xBA\x35", U'\uE83B', U'\U0002298F'},
    {"\xFE\x7E", "\x82\x35\x91\x32", U'\uE843', U'\u9FB9'},
    {"\xFE\x90", "\x82\x35\x91\x33", U'\uE854', U'\u9FBA'},
    {"\xFE\x91", "\x96\x35\xB6\x30", U'\uE855', U'\U000241FE'},
    {"\xFE\xA0", "\x82\x35\x91\x34", U'\uE864', U'\u9FBB'},
};

// The bytes of a code point that glibc would convert wrongly, or "".
std::string_view PrivateUsePairBytes(char32_t codePoint) {
  for (const auto &pair : kPrivateUsePairs) {
    if (pair.privateUse == codePoint)
      return pair.cp936;
    if (pair.standard == codePoint)
      return pair.gb18030;
  }
  return {};
}

struct DecodedCharacter {
  char32_t codePoint;
  size_t width;
};

// Which bytes start one of the pairs' codes, to pass over most input quickly.
constexpr auto kPairLeadBytes = [] {
  std::array<bool, 256> leads{};
  for (const auto &pair : kPrivateUsePairs) {
    leads[static_cast<unsigned char>(pair.cp936.front())] = true;
    leads[static_cast<unsigned char>(pair.gb18030.front())] = true;
  }
  return leads;
}();

// The character of the pairs above that the input starts with, if any.
std::optional<DecodedCharacter> DecodePrivateUsePair(std::string_view bytes) {
  if (bytes.empty() || !kPairLeadBytes[static_cast<unsigned char>(bytes.front())])
    return std::nullopt;
  for (const auto &pair : kPrivateUsePairs) {
    if (bytes.starts_with(pair.cp936))
      return DecodedCharacter{pair.privateUse, pair.cp936.size()};
    if (bytes.starts_with(pair.gb18030))
      return DecodedCharacter{pair.standard, pair.gb18030.size()};
  }
  return std::nullopt;
}

// glibc's code page 936 converter skips Unicode tag characters without an
// error, so they must never reach it; GB18030 holds them.
constexpr bool IsTag(uint codePoint) {
  return codePoint >= 0xE0000 && codePoint <= 0xE007F;
}

void AppendOutsideCodePage(Converter &gb18030, uint codePoint, std::string &out) {
  if (const std::string_view bytes = PrivateUsePairBytes(codePoint); !bytes.empty()) {
    out += bytes;
    return;
  }
  const char *in = reinterpret_cast<const char *>(&codePoint);
  size_t inLeft = kUcs4Width;
  if (gb18030.Convert(in, inLeft, out) != 0)
    throw std::runtime_error("GB18030 cannot encode a Unicode code point");
}

void AppendCodePoints(Converter &cp936, Converter &gb18030, std::span<const uint> codePoints,
                      std::string &out) {
  const auto *in = reinterpret_cast<const char *>(codePoints.data());
  size_t inLeft = codePoints.size_bytes();
  while (cp936.Convert(in, inLeft, out) == EILSEQ) {
    uint codePoint = 0;
    std::memcpy(&codePoint, in, kUcs4Width);
    AppendOutsideCodePage(gb18030, codePoint, out);
    in += kUcs4Width;
    inLeft -= kUcs4Width;
  }
}

} // namespace

std::string ToCp936(QStringView unicode) {
  // toUcs4 turns a lone surrogate into U+FFFD, which GB18030 can hold.
  const QList<uint> codePoints = unicode.toUcs4();
  const std::span<const uint> all(codePoints.constData(), static_cast<size_t>(codePoints.size()));

  Converter &cp936 = Cp936Encoder();
  Converter &gb18030 = Gb18030Encoder();
  std::string out;
  out.reserve(all.size() * 2);
  auto run = all.begin();
  while (run != all.end()) {
    const auto tag = std::find_if(run, all.end(), IsTag);
    AppendCodePoints(cp936, gb18030, std::span(run, tag), out);
    if (tag == all.end())
      break;
    AppendOutsideCodePage(gb18030, *tag, out);
    run = tag + 1;
  }
  return out;
}

QString FromCp936(std::string_view bytes) {
  const char *in = bytes.data();
  size_t inLeft = bytes.size();

  Converter &cp936 = Cp936Decoder();
  std::string ucs4;
  ucs4.reserve(inLeft * kUcs4Width);
  while (cp936.Convert(in, inLeft, ucs4) != 0) {
    if (const auto paired = DecodePrivateUsePair(std::string_view(in, inLeft))) {
      ucs4.append(reinterpret_cast<const char *>(&paired->codePoint), kUcs4Width);
      in += paired->width;
      inLeft -= paired->width;
      continue;
    }
    // Not code page 936 here: accept exactly one GB18030 character (two or
    // four bytes) or report the offset of the first byte that is neither.
    bool decoded = false;
    for (size_t width : {size_t{2}, size_t{4}}) {
      if (width > inLeft)
        break;
      const char *next = in;
      size_t left = width;
      std::string one;
      if (Gb18030Decoder().Convert(next, left, one) == 0 && one.size() == kUcs4Width) {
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
  // Built character by character: QString::fromUcs4 would take a leading
  // U+FEFF for a byte order mark and drop it.
  QString text;
  text.reserve(static_cast<qsizetype>(ucs4.size() / kUcs4Width));
  for (size_t offset = 0; offset < ucs4.size(); offset += kUcs4Width) {
    char32_t codePoint = 0;
    std::memcpy(&codePoint, ucs4.data() + offset, kUcs4Width);
    text.append(QChar::fromUcs4(codePoint));
  }
  return text;
}

} // namespace text
