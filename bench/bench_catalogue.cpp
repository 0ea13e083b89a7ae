// The catalogue's list answer of 1,000 systems read back, and the wheel
// search: the lines it reaches in 1 s and 10 s from its own start.
#include <benchmark/benchmark.h>

#include "catalogue/codec.h"
#include "stakes/system_build.h"

namespace {

std::string ListOf(int count) {
  std::vector<px::AnswerRow> rows;
  for (int i = 1; i <= count; ++i) {
    px::tSystemInfo info;
    info.id = i;
    info.numberCount = uint8_t(6 + i % 31);
    info.combinationCount = 10 + i;
    info.title = "Система номер " + std::to_string(i);
    info.description = std::string(200, 'd');
    info.author = "Автор";
    info.ownerMail = "a@x.ru";
    info.created = 1700000000 + i;
    rows.push_back(px::ListRow(info));
  }
  return px::AnswerText(rows);
}

void BM_ListAnswer1000(benchmark::State& state) {
  const std::string body = ListOf(1000);
  for (auto _ : state) benchmark::DoNotOptimize(px::ParseListAnswer(body));
}
BENCHMARK(BM_ListAnswer1000)->Unit(benchmark::kMillisecond);

// From a quick cover, not the shipped design. Args: k, t, m, seconds.
// Counters: the lines reached and the lower bound.
void BM_WheelSearch(benchmark::State& state) {
  const int k = int(state.range(0)), t = int(state.range(1)), m = int(state.range(2));
  px::WheelSearchOptions options;
  options.seconds = double(state.range(3));
  options.seed = 1;
  size_t lines = 0;
  for (auto _ : state) lines = px::SearchWheel(k, t, m, px::StartingCover(k, t, m, 1), options).size();
  state.counters["lines"] = double(lines);
  state.counters["bound"] = px::WheelLowerBound(k, t, m);
}
BENCHMARK(BM_WheelSearch)
    ->Args({11, 4, 4, 1})
    ->Args({11, 4, 4, 10})
    ->Args({15, 3, 3, 1})
    ->Args({15, 3, 3, 10})
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond);

}  // namespace
