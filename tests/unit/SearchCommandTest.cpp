#include "search/SearchCommand.h"
#include "search/SearchEngines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the command asked of the bar, in order.
class FakeBar : public search::SearchBar {
public:
  FakeBar(QString query, QString engine) : query_(std::move(query)), engine_(std::move(engine)) {}

  QString QueryText() const override { return query_; }
  QString EngineText() const override {
    ++engineReads;
    return engine_;
  }
  void ShowMessage(const QString &text) override { messages.push_back(text); }
  void OpenAddress(const std::string &address) override { opened.push_back(address); }

  mutable int engineReads = 0;
  std::vector<QString> messages;
  std::vector<std::string> opened;

private:
  QString query_;
  QString engine_;
};

std::string HostOf(std::string_view displayName) {
  for (const auto &engine : search::SearchEngines)
    if (engine.displayName == displayName)
      return std::string(engine.host);
  return {};
}

TEST(SearchCommand, EmptyQueryAsksForOneAndReadsNoEngine) {
  for (const QString &engine : {QStringLiteral("百度"), QStringLiteral("nothing")}) {
    FakeBar bar(QString(), engine);
    search::RunSearchCommand(bar);
    ASSERT_EQ(bar.messages.size(), 1U);
    EXPECT_EQ(bar.messages[0], QStringLiteral("请输入你要查询的条件"));
    EXPECT_TRUE(bar.opened.empty());
    EXPECT_EQ(bar.engineReads, 0);
  }
}

TEST(SearchCommand, UnknownEngineDoesNothing) {
  FakeBar bar(QStringLiteral("x"), QStringLiteral("Baidu"));
  search::RunSearchCommand(bar);
  EXPECT_TRUE(bar.messages.empty());
  EXPECT_TRUE(bar.opened.empty());
}

TEST(SearchCommand, OpensOneAddressForAKnownEngine) {
  FakeBar bar(QStringLiteral("x"), QStringLiteral("雅虎全球"));
  search::RunSearchCommand(bar);
  EXPECT_TRUE(bar.messages.empty());
  ASSERT_EQ(bar.opened.size(), 1U);
  EXPECT_EQ(bar.opened[0], "https://" + HostOf("\xD1\xC5\xBB\xA2\xC8\xAB\xC7\xF2") + "/search?p=x");
}

TEST(SearchCommand, ChineseQueryGoesOutAsEncodedCodePageBytes) {
  FakeBar bar(QStringLiteral("天气 C++"), QStringLiteral("百度"));
  search::RunSearchCommand(bar);
  ASSERT_EQ(bar.opened.size(), 1U);
  EXPECT_EQ(bar.opened[0],
            "https://" + HostOf("\xB0\xD9\xB6\xC8") + "/baidu?word=%CC%EC%C6%F8%20C%2B%2B");
}

} // namespace
