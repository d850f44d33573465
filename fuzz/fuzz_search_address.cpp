// Fuzzes the search address rule and the code page 936 codec.
//
// Input: one selector byte, then the rest. A selector below 0x80 picks the
// engine table row (selector % 11) and the rest is the query. A selector of
// 0x80 or above takes the next (selector - 0x80) bytes of the rest as the raw
// engine text and what follows as the query. The query bytes are also fed to
// the codec, both as code page 936 bytes and as UTF-16 code units.
#include "platform/text/Codepage936.h"
#include "search/SearchAddress.h"
#include "search/SearchEngines.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace {

void Require(bool condition, const char *what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int UpperHexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Strict percent-decoding: unreserved characters stand for themselves, every
// other byte must be "%" and two upper-case hex digits.
std::optional<std::string> PercentDecode(std::string_view encoded) {
  std::string bytes;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (IsUnreserved(c)) {
      bytes += c;
      continue;
    }
    if (c != '%' || i + 2 >= encoded.size())
      return std::nullopt;
    const int high = UpperHexValue(encoded[i + 1]);
    const int low = UpperHexValue(encoded[i + 2]);
    if (high < 0 || low < 0)
      return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

const search::SearchEngine *FindEngine(std::string_view displayName) {
  const auto row =
      std::ranges::find(search::SearchEngines, displayName, &search::SearchEngine::displayName);
  return row == search::SearchEngines.end() ? nullptr : &*row;
}

void CheckAddressRule(std::string_view engineText, std::string_view query) {
  const search::SearchOutcome outcome = search::ComposeSearchAddress(engineText, query);
  const search::SearchEngine *engine = FindEngine(engineText);

  if (query.empty()) {
    Require(std::holds_alternative<search::EmptyQuery>(outcome), "empty query gives EmptyQuery");
    return;
  }
  if (engine == nullptr) {
    Require(std::holds_alternative<search::NoEngine>(outcome), "unknown engine gives NoEngine");
    return;
  }
  const auto *address = std::get_if<search::Address>(&outcome);
  Require(address != nullptr, "known engine and a query give an Address");

  const std::string start = std::string(engine->scheme) + "://" + std::string(engine->host) +
                            std::string(engine->queryPrefix);
  const std::string_view text = address->text;
  Require(text.starts_with(start), "address starts with the scheme, the host and the prefix");
  Require(std::ranges::all_of(text, [](char c) { return c > ' ' && c < 0x7F; }),
          "address holds only printable ASCII without blanks");
  const std::optional<std::string> decoded = PercentDecode(text.substr(start.size()));
  Require(decoded.has_value(), "the query part is well-formed percent-encoding");
  Require(*decoded == query, "percent-decoding gives back the query bytes");
}

void CheckCodec(std::string_view bytes) {
  // Arbitrary bytes decode or raise DecodeError; what decodes survives a round trip.
  try {
    const QString decoded = text::FromCp936(bytes);
    Require(text::FromCp936(text::ToCp936(decoded)) == decoded,
            "decoded text survives a round trip");
  } catch (const text::DecodeError &) {
  }

  // The same bytes as UTF-16 code units. Valid text comes back unchanged; a
  // lone surrogate comes back as U+FFFD.
  QString unicode(static_cast<qsizetype>(bytes.size() / 2), Qt::Uninitialized);
  for (qsizetype i = 0; i < unicode.size(); ++i) {
    const auto low = static_cast<unsigned char>(bytes[static_cast<std::size_t>(2 * i)]);
    const auto high = static_cast<unsigned char>(bytes[static_cast<std::size_t>(2 * i + 1)]);
    unicode[i] = QChar(static_cast<char16_t>(low | (high << 8)));
  }
  const QString back = text::FromCp936(text::ToCp936(unicode));
  if (QStringView(unicode).isValidUtf16())
    Require(back == unicode, "valid UTF-16 survives a round trip");
  else
    Require(back.toUcs4() == unicode.toUcs4(), "a lone surrogate comes back as U+FFFD");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  const auto selector = static_cast<unsigned char>(input.front());
  std::string_view rest = input.substr(1);

  std::string_view engineText;
  if (selector < 0x80) {
    engineText = search::SearchEngines[selector % search::SearchEngines.size()].displayName;
  } else {
    const std::size_t length = std::min<std::size_t>(selector - 0x80U, rest.size());
    engineText = rest.substr(0, length);
    rest.remove_prefix(length);
  }

  CheckAddressRule(engineText, rest);
  CheckCodec(rest);
  return 0;
}
