#include "SearchAddress.h"
#include "SearchEngines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

using search::Address;
using search::ComposeSearchAddress;
using search::EmptyQuery;
using search::NoEngine;
using search::SearchEngines;
using search::SearchOutcome;

const std::string kBaidu = "\xB0\xD9\xB6\xC8";                       // 百度
const std::string kTianqi = "\xCC\xEC\xC6\xF8";                      // 天气
const std::string kYahooGlobal = "\xD1\xC5\xBB\xA2\xC8\xAB\xC7\xF2"; // 雅虎全球

std::string AddressFor(std::string_view displayName, const std::string &encodedQuery) {
  for (const auto &engine : SearchEngines)
    if (engine.displayName == displayName)
      return "http://" + std::string(engine.host) + std::string(engine.queryPrefix) + encodedQuery;
  ADD_FAILURE() << "no engine named " << displayName;
  return {};
}

struct Case {
  const char *what;
  std::string engine;
  std::string query;
  SearchOutcome expected;
};

TEST(ComposeSearchAddress, FollowsTheAddressRule) {
  const Case cases[] = {
      {"empty query", kBaidu, "", EmptyQuery{}},
      {"empty query beats an unknown engine", "nobody", "", EmptyQuery{}},
      {"engine compared with case", "Google", "x", NoEngine{}},
      {"engine compared without trimming", kBaidu + " ", "x", NoEngine{}},
      {"engine never matched partially", "goo", "x", NoEngine{}},
      {"the engine box's spelling of WiseNut", "WiseNut", "x", NoEngine{}},
      {"blank and ampersand", "google", "a b&c", Address{AddressFor("google", "a%20b%26c")}},
      {"blanks are a query", kBaidu, "   ", Address{AddressFor(kBaidu, "%20%20%20")}},
      {"Chinese as code page 936 bytes", kBaidu, kTianqi,
       Address{AddressFor(kBaidu, "%CC%EC%C6%F8")}},
      {"21CN keeps its fixed parameters", "21CN", "x", Address{AddressFor("21CN", "x")}},
      {"fragment, plus and query marks", kYahooGlobal, "c# C++ a?b=c",
       Address{AddressFor(kYahooGlobal, "c%23%20C%2B%2B%20a%3Fb%3Dc")}},
      {"percent sign itself", "alexa", "100%", Address{AddressFor("alexa", "100%25")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ComposeSearchAddress(c.engine, c.query), c.expected);
  }
}

TEST(ComposeSearchAddress, TableHoldsElevenEnginesWithTheirPrefixes) {
  ASSERT_EQ(SearchEngines.size(), 11U);
  EXPECT_EQ(SearchEngines[0].displayName, kBaidu);
  EXPECT_EQ(SearchEngines[2].displayName, "WiseUut");
  EXPECT_EQ(SearchEngines[10].queryPrefix, "/result.php?ct=0&tn=21cn&lm=0&sr=2&si=all&word=");
  for (const auto &engine : SearchEngines) {
    EXPECT_FALSE(engine.host.empty());
    EXPECT_EQ(engine.queryPrefix.back(), '=') << engine.queryPrefix;
    // Every engine is reachable through its own display name.
    EXPECT_TRUE(std::holds_alternative<Address>(ComposeSearchAddress(engine.displayName, "q")));
  }
}

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte)
    every += static_cast<char>(byte);
  const std::string encoded = search::PercentEncode(every);

  std::string expected;
  for (int byte = 0; byte < 256; ++byte) {
    const bool keep = std::isalnum(byte) != 0 && byte < 128;
    const bool mark = byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (keep || mark) {
      expected += static_cast<char>(byte);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      expected += hex;
    }
  }
  EXPECT_EQ(encoded, expected);
}

} // namespace
