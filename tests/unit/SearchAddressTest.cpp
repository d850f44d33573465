/*
 * Holds the address rule, the engine table and the percent encoding to fixed expectations. The
 * rule cases compare a whole outcome, either an address or one of two refusals, with an expected
 * one whose head is read from the table and whose encoded query is written out by hand. The table
 * itself is compared with literals row by row, so a changed host is reported there and not in the
 * rule cases. The encoding is checked over all 256 byte values against a second, simpler
 * implementation.
 */
#include "search/SearchAddress.h"
#include "search/SearchEngines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using search::Address;
using search::ComposeSearchAddress;
using search::EmptyQuery;
using search::NoEngine;
using search::SearchEngines;
using search::SearchOutcome;

// Escaped bytes keep these names in code page 936 whatever encoding the source file has.
const std::string kBaidu = "\xB0\xD9\xB6\xC8";                       // 百度
const std::string kTianqi = "\xCC\xEC\xC6\xF8";                      // 天气
const std::string kYahooGlobal = "\xD1\xC5\xBB\xA2\xC8\xAB\xC7\xF2"; // 雅虎全球

// Appends encodedQuery as it is, so the caller passes it already percent-encoded. The name must
// match a table row exactly.
std::string AddressFor(std::string_view displayName, const std::string &encodedQuery) {
  for (const auto &engine : SearchEngines)
    if (engine.displayName == displayName)
      return std::string(engine.scheme) + "://" + std::string(engine.host) +
             std::string(engine.queryPrefix) + encodedQuery;
  // FAIL() would not compile here, because it returns without a value; ADD_FAILURE() records the
  // failure and lets the function go on.
  ADD_FAILURE() << "no engine named " << displayName;
  return {};
}

// The expected outcome is a variant, so a case passes when both the alternative and, for an
// address, its text agree.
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

// The table as built by default, row by row: display name (code page 936
// bytes), scheme, host and path and query prefix.
TEST(SearchEngines, HoldsTheElevenEnginesInTheEngineBoxOrder) {
  const struct {
    std::string_view displayName, scheme, host, queryPrefix;
  } expected[] = {
      {"\xB0\xD9\xB6\xC8", "https", "www.baidu.com", "/baidu?word="},
      {"google", "https", "www.google.com", "/search?q="},
      {"WiseUut", "https", "www.wisenut.com", "/search/query.dll?q="},
      {"\xD0\xC2\xC0\xCB", "https", "search.sina.com.cn", "/cgi-bin/search/search.cgi?_searchkey="},
      {"\xCD\xF8\xD2\xD7", "https", "search.163.com", "/psearch.php?q="},
      {"\xCB\xD1\xBA\xFC", "https", "search.sohu.com", "/cgi-bin/pagesearch.cgi?word="},
      {"\xD6\xD0\xCE\xC4\xD1\xC5\xBB\xA2", "https", "cn.search.yahoo.com", "/search/web_cn?p="},
      {"\xD1\xC5\xBB\xA2\xC8\xAB\xC7\xF2", "https", "search.yahoo.com", "/search?p="},
      {"\xCC\xEC\xCD\xF8\xCB\xD1\xCB\xF7", "https", "e.pku.edu.cn", "/cgi-bin/allsearch?word="},
      {"alexa", "https", "www.alexa.com", "/search?q="},
      {"21CN", "https", "search.21cn.com", "/result.php?ct=0&tn=21cn&lm=0&sr=2&si=all&word="},
  };
  // An assertion that ends the test, because the loop indexes both tables with the same row
  // number.
  ASSERT_EQ(SearchEngines.size(), std::size(expected));
  for (std::size_t row = 0; row < std::size(expected); ++row) {
    // Rows are counted from 1 in a failure message.
    SCOPED_TRACE(row + 1);
    EXPECT_EQ(SearchEngines[row].displayName, expected[row].displayName);
    EXPECT_EQ(SearchEngines[row].scheme, expected[row].scheme);
    EXPECT_EQ(SearchEngines[row].host, expected[row].host);
    EXPECT_EQ(SearchEngines[row].queryPrefix, expected[row].queryPrefix);
  }
}

// Goes from each row's name back to its address. Were two rows to share a name, the lookup could
// give just one of them, and the host or prefix of the other would not match.
TEST(ComposeSearchAddress, EveryEngineIsReachedOverHttpsThroughItsOwnName) {
  for (const auto &engine : SearchEngines) {
    SCOPED_TRACE(engine.host);
    const auto outcome = ComposeSearchAddress(engine.displayName, "q");
    const auto *address = std::get_if<Address>(&outcome);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text,
              "https://" + std::string(engine.host) + std::string(engine.queryPrefix) + "q");
  }
}

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
  std::string every;
  // An int counter, since an 8-bit one would wrap to 0 before reaching 256. The zero byte is
  // included, which std::string can hold.
  for (int byte = 0; byte < 256; ++byte)
    every += static_cast<char>(byte);
  const std::string encoded = search::PercentEncode(every);

  std::string expected;
  for (int byte = 0; byte < 256; ++byte) {
    // The limit of 128 keeps out high bytes that a locale may class as letters.
    const bool keep = std::isalnum(byte) != 0 && byte < 128;
    const bool mark = byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (keep || mark) {
      expected += static_cast<char>(byte);
    } else {
      // Room for the percent sign, two digits and the closing NUL: a blank, 0x20, becomes "%20",
      // and a line feed, 0x0A, becomes "%0A".
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      expected += hex;
    }
  }
  EXPECT_EQ(encoded, expected);
}

} // namespace
