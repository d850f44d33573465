/*
 * Runs the search command against a fake bar that hands out fixed query and engine texts and
 * records messages and opened addresses. The tests follow the three ways a click can end: a
 * message for an empty query, silence for an unknown engine, and one opened address otherwise.
 */
#include "search/SearchCommand.h"
#include "search/SearchEngines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the command asked of the bar, in order.
class FakeBar : public search::SearchBar {
public:
  // Both texts are code page 936 bytes, as the bar hands them over.
  FakeBar(std::string query, std::string engine)
      : query_(std::move(query)), engine_(std::move(engine)) {}

  std::string QueryText() const override { return query_; }
  std::string EngineText() const override {
    // Counted in a const method, hence the mutable member; a count of 0 proves that the empty
    // query was settled before the engine was looked at.
    ++engineReads;
    return engine_;
  }
  void ShowMessage(const std::string &text) override { messages.push_back(text); }
  void OpenAddress(const std::string &address) override { opened.push_back(address); }

  mutable int engineReads = 0;
  std::vector<std::string> messages;
  std::vector<std::string> opened;

private:
  std::string query_;
  std::string engine_;
};

// An unknown name gives an empty host, so the expected address would then fail to compare.
std::string HostOf(std::string_view displayName) {
  for (const auto &engine : search::SearchEngines)
    if (engine.displayName == displayName)
      return std::string(engine.host);
  return {};
}

TEST(SearchCommand, EmptyQueryAsksForOneAndReadsNoEngine) {
  // A known and an unknown engine must give the same message.
  for (const char *engine : {"\xB0\xD9\xB6\xC8" /* 百度 */, "nothing"}) {
    FakeBar bar("", engine);
    search::RunSearchCommand(bar);
    ASSERT_EQ(bar.messages.size(), 1U);
    // 请输入你要查询的条件
    EXPECT_EQ(bar.messages[0], "\xC7\xEB\xCA\xE4\xC8\xEB\xC4\xE3\xD2\xAA\xB2\xE9\xD1\xAF"
                               "\xB5\xC4\xCC\xF5\xBC\xFE");
    EXPECT_TRUE(bar.opened.empty());
    EXPECT_EQ(bar.engineReads, 0);
  }
}

TEST(SearchCommand, UnknownEngineDoesNothing) {
  // The table has this engine under its Chinese name, so the Latin spelling matches no row.
  FakeBar bar("x", "Baidu");
  search::RunSearchCommand(bar);
  EXPECT_TRUE(bar.messages.empty());
  EXPECT_TRUE(bar.opened.empty());
}

TEST(SearchCommand, OpensOneAddressForAKnownEngine) {
  FakeBar bar("x", "\xD1\xC5\xBB\xA2\xC8\xAB\xC7\xF2" /* 雅虎全球 */);
  search::RunSearchCommand(bar);
  EXPECT_TRUE(bar.messages.empty());
  ASSERT_EQ(bar.opened.size(), 1U);
  EXPECT_EQ(bar.opened[0], "https://" + HostOf("\xD1\xC5\xBB\xA2\xC8\xAB\xC7\xF2") + "/search?p=x");
}

TEST(SearchCommand, ChineseQueryGoesOutAsEncodedCodePageBytes) {
  FakeBar bar("\xCC\xEC\xC6\xF8 C++" /* 天气 C++ */, "\xB0\xD9\xB6\xC8" /* 百度 */);
  search::RunSearchCommand(bar);
  ASSERT_EQ(bar.opened.size(), 1U);
  // Each Chinese character is two bytes and so two escapes; the blank becomes %20 and each plus
  // sign %2B.
  EXPECT_EQ(bar.opened[0],
            "https://" + HostOf("\xB0\xD9\xB6\xC8") + "/baidu?word=%CC%EC%C6%F8%20C%2B%2B");
}

} // namespace
