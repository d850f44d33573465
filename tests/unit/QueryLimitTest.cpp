/*
 * Fills a query to the length limit with one kind of character at a time and checks that the
 * address made of it still fits in one program argument. The query is converted to code page 936
 * and percent-encoded, and its size is held against a bound per code unit. The same bytes are then
 * composed with each engine in the table.
 */
#include "platform/text/Codepage936.h"
#include "search/SearchAddress.h"
#include "search/SearchEngines.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <variant>

namespace {

using search::Address;
using search::ComposeSearchAddress;
using search::SearchEngines;

// The query box takes kMaxQueryLength code units. Whatever they are, the
// address made of them, with the longest host and prefix an engine may
// have, leaves the launcher its reserve within one program argument.
TEST(QueryLimit, AnyQueryAtTheLimitMakesAnAddressALauncherCanPassOn) {
  const struct {
    const char *what;
    QString unit;
  } cases[] = {
      {"unreserved letter", QStringLiteral("a")},
      {"reserved sign", QStringLiteral("&")},
      {"code page 936 character", QStringLiteral("天")},
      {"outside the code page, in the first plane", QString(QChar(0x00C0))},
      {"the first code point past ASCII", QString(QChar(0x0080))},
      {"lone surrogate", QString(QChar(0xD800))},
      {"emoji, a surrogate pair", QStringLiteral("\U0001F600")},
      {"tag character", QStringLiteral("\U000E0041")},
  };
  // The 3 is the length of "://".
  constexpr std::size_t kLongestHead =
      search::kMaxSchemeLength + 3 + search::kMaxHostLength + search::kMaxQueryPrefixLength;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A surrogate pair has size 2, so it is repeated half as often and the query stays within the
    // limit.
    const QString query = c.unit.repeated(search::kMaxQueryLength / c.unit.size());
    const std::string encoded = search::PercentEncode(text::ToCp936(query));
    EXPECT_LE(encoded.size(),
              static_cast<std::size_t>(query.size()) * search::kMaxAddressBytesPerQueryUnit);
    for (const auto &engine : SearchEngines) {
      const auto outcome = ComposeSearchAddress(engine.displayName, text::ToCp936(query));
      const auto *address = std::get_if<Address>(&outcome);
      ASSERT_NE(address, nullptr);
      const std::size_t head =
          engine.scheme.size() + 3 + engine.host.size() + engine.queryPrefix.size();
      // Taking off the engine's own head leaves the encoded query, which is then measured behind
      // the longest head.
      EXPECT_LE(address->text.size() - head + kLongestHead + search::kLauncherArgumentReserve,
                search::kMaxArgumentBytes);
    }
  }
}

} // namespace
