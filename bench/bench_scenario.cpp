// A scenario test of 100 draws over the demo archive: the run as the user
// starts it, with the stakes checked after all lines or after every line;
// and its evaluation, the same test on a scratch copy plus 1,000 random
// portfolios per line, to hold against it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "combs/combination_set.h"
#include "core/csv.h"
#include "core/env.h"
#include "core/host.h"
#include "scenario/evaluate.h"
#include "scenario/run.h"
#include "scenario/scenario_file.h"
#include "stakes/ratings.h"
#include "stakes/stake_store.h"
#include "stats/stat_list.h"
#include "support/paths.h"

namespace {

class QuietHost final : public px::Host {
 public:
  void SetStatusText(const std::string&) override {}
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void ShowInfo(const std::string&) override {}
  void ShowWarning(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return false; }
  std::vector<std::string> errors;
};

const std::vector<std::string> kScenario = {
    // Two filters, 3 windows x 3 values, single selection.
    "FULL:0#EXT|TSD1#NUMS:100-300;100#LNO:#ST:3|TSD1#SUMS:200#CMV:1-3;1#ST:2| | | | | |bench 1",
    // Multiple selection.
    "FULL:0#RAND|TMF1#EVEN:100#LNO:#ST:3| | | | | | |bench 2",
    // No filters.
    "EXCL:10#FIRST| | | | | | | |bench 3",
};

// Ten lines over 57 methods of every family, two removals each
// (bench/families_scenario.lsc, also for `pentalux test`).
std::vector<std::string> FamiliesScenario() {
  return px::ReadScenarioFile(px::Env::Real(), px::test::SourceDir() + "/bench/families_scenario.lsc");
}

void RunTest(benchmark::State& state, bool checkOnLine, const std::vector<std::string>& scenario = kScenario) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("pentalux_bench_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  px::Env& env = px::Env::Real();
  QuietHost host;
  px::DrawArchive archive;
  px::ImportDraws(env, archive, px::test::DemoDir() + "demo_draws_vantora5.csv");
  px::TStatList registry;
  registry.SetDraws(&archive);
  registry.Config().data.Cost = 10000;
  registry.Config().data.Profits = {{2, 10000}, {3, 250000}, {4, 5000000}, {5, 1000000000}};
  registry.Fill();
  px::CombinationSet combs(&host);
  combs.Init(px::kCapacity);
  px::GenerateSet(combs, env, false, 0, "").OrThrow();
  int offset = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(px::StakesPath(dir));
    std::filesystem::remove(px::RatingsPath(dir));
    px::StakeStore stakes(env, host, dir);
    stakes.Load().OrThrow();
    px::Ratings ratings(env, host, dir);
    state.ResumeTiming();
    px::RunContext ctx{env, host, dir, archive, registry, combs, stakes};
    ctx.ratings = &ratings;
    ctx.offset = [&] { return offset; };
    ctx.setOffset = [&](int o) { offset = o; };
    ctx.settings.stakesCheckOnLine = checkOnLine;
    px::ScenarioRunner runner(std::move(ctx));
    runner.Seed(7);
    const px::RunResult r = runner.Test(scenario, 100);
    if (r.failed) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.stakes);
    state.counters["steps"] = r.filterSteps;
    // CPU per step, the whole run's divided by its keep and remove steps.
    state.counters["per_step"] = benchmark::Counter(double(r.filterSteps), benchmark::Counter::kIsRate |
                                                                           benchmark::Counter::kInvert);
  }
  std::filesystem::remove_all(dir);
}

void BM_ScenarioTest100(benchmark::State& state) { RunTest(state, false); }
void BM_FamiliesTest100(benchmark::State& state) { RunTest(state, false, FamiliesScenario()); }

struct Demo {
  px::Env& env = px::Env::Real();
  QuietHost host;
  px::DrawArchive archive;
  px::TStatList registry;
  std::string dir;
  Demo() {
    dir = (std::filesystem::temp_directory_path() / ("pentalux_bench_eval_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    px::ImportDraws(env, archive, px::test::DemoDir() + "demo_draws_vantora5.csv");
    registry.SetDraws(&archive);
    registry.Config().data.Cost = 10000;
    registry.Config().data.Profits = {{2, 10000}, {3, 250000}, {4, 5000000}, {5, 1000000000}};
    registry.Fill();
  }
  ~Demo() { std::filesystem::remove_all(dir); }
  px::Evaluation Evaluate(int baseline) {
    std::filesystem::remove_all(dir + "/scratch");
    px::EvaluateSetup setup{env, host, dir, dir + "/scratch", archive, registry};
    setup.settings.stakesCheckOnLine = false;
    px::EvaluateOptions options;
    options.count = 100;
    options.baseline = baseline;
    options.seed = 7;
    return px::EvaluateScenario(setup, kScenario, options);
  }
};

// The whole evaluation: the test on a scratch copy, then the portfolios.
void BM_Evaluate100Baseline1000(benchmark::State& state) {
  Demo demo;
  for (auto _ : state) {
    const px::Evaluation e = demo.Evaluate(1000);
    if (e.run.failed) state.SkipWithError(e.run.error.c_str());
    benchmark::DoNotOptimize(e.lines.data());
  }
}

// The portfolios alone, for the lines of that test.
void BM_Baseline1000Over100(benchmark::State& state) {
  Demo demo;
  px::Evaluation e = demo.Evaluate(0);
  for (auto _ : state) {
    px::AddBaseline(e.lines, demo.registry.Config().data, 1000, 7);
    benchmark::DoNotOptimize(e.lines.data());
  }
}
void BM_ScenarioTest100CheckPerLine(benchmark::State& state) { RunTest(state, true); }

}  // namespace

// CPU of every thread: the filter passes run on two.
BENCHMARK(BM_FamiliesTest100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_ScenarioTest100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_ScenarioTest100CheckPerLine)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Evaluate100Baseline1000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Baseline1000Over100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
