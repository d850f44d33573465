#include "search/SearchAddress.h"

#include "search/SearchEngines.h"

#include <algorithm>

namespace search {
namespace {

constexpr bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

constexpr std::string_view kSchemeSeparator = "://";

} // namespace

std::string PercentEncode(std::string_view bytes) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4U];
      encoded += kHex[byte & 0x0FU];
    }
  }
  return encoded;
}

SearchOutcome ComposeSearchAddress(std::string_view engineText, std::string_view queryText) {
  if (queryText.empty())
    return EmptyQuery{};

  const auto engine = std::ranges::find(SearchEngines, engineText, &SearchEngine::displayName);
  if (engine == SearchEngines.end())
    return NoEngine{};

  std::string address;
  address.reserve(engine->scheme.size() + kSchemeSeparator.size() + engine->host.size() +
                  engine->queryPrefix.size() + queryText.size() * 3);
  address.append(engine->scheme)
      .append(kSchemeSeparator)
      .append(engine->host)
      .append(engine->queryPrefix);
  address += PercentEncode(queryText);
  return Address{std::move(address)};
}

} // namespace search
