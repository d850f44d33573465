// The address rule and the code page 936 conversion the search button runs,
// for a short query, a 1,000-character Chinese query and a 100,000-character
// mixed query.
#include "platform/text/Codepage936.h"
#include "search/SearchAddress.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kBaidu = "\xB0\xD9\xB6\xC8"; // the default engine, 百度

QString Repeat(const QString &pattern, qsizetype characters) {
  QString text;
  text.reserve(characters);
  while (text.size() < characters)
    text += pattern;
  text.truncate(characters);
  return text;
}

QString Query(std::int64_t kind) {
  switch (kind) {
  case 0:
    return QStringLiteral("天气");
  case 1:
    return Repeat(QStringLiteral("岩舟搜索引擎今天北京天气晴朗适合出行中文输入法测试"), 1000);
  default:
    return Repeat(QStringLiteral("天气 weather C++ & AT&T #1 "), 100000);
  }
}

const char *Label(std::int64_t kind) {
  switch (kind) {
  case 0:
    return "short";
  case 1:
    return "chinese_1000";
  default:
    return "mixed_100000";
  }
}

void ComposeAddress(benchmark::State &state) {
  const std::string query = text::ToCp936(Query(state.range(0)));
  for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
    auto outcome = search::ComposeSearchAddress(kBaidu, query);
    benchmark::DoNotOptimize(outcome);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(query.size()));
  state.counters["query_bytes"] = static_cast<double>(query.size());
  state.SetLabel(Label(state.range(0)));
}

void ConvertToCp936(benchmark::State &state) {
  const QString query = Query(state.range(0));
  const std::string bytes = text::ToCp936(query);
  for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
    auto converted = text::ToCp936(query);
    benchmark::DoNotOptimize(converted);
  }
  // Per byte of the code page 936 result, so both rows read alike.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.counters["query_bytes"] = static_cast<double>(bytes.size());
  state.SetLabel(Label(state.range(0)));
}

} // namespace

BENCHMARK(ComposeAddress)->DenseRange(0, 2);
BENCHMARK(ConvertToCp936)->DenseRange(0, 2);

BENCHMARK_MAIN();
