#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/arith.h"
#include "core/config.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/text.h"
#include "stakes/odds.h"
#include "support/cli_result.h"
#include "support/temp_dir.h"
#include "support/paths.h"

namespace px {
namespace {

using Row = std::vector<std::string>;
using test::CliResult;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().string()] = Slurp(e.path().string());
  return files;
}

// Money text to units.
long long Units(const std::string& text) { return std::llround(std::stold(text) * 10000); }

int LineOf(const std::string& comment) { return std::stoi(comment.substr(0, comment.find('.'))); }

class CliEvaluateTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string scenario;

  void SetUp() override {
    const std::string demo = px::test::DemoDir() + "";
    std::filesystem::copy_file(demo + "demo_config.ini", dir.File("Pentalux5_5v36.ini"));
    scenario = dir.File("s.lsc");
    std::filesystem::copy_file(demo + "demo_scenario.lsc", scenario);
    const CliResult r = Run({"draws", "import", demo + "demo_draws_vantora5.csv"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  CliResult Run(std::vector<std::string> args) { return test::RunCliIn(dir.Path(), std::move(args)); }
  TConfigData Demo() const {
    TConfigData c;
    c.Cost = 500000;
    c.Profits = {{0, 0}, {1, 0}, {2, 500000}, {3, 5000000}, {4, 100000000}, {5, 10000000000}};
    return c;
  }
};

// The evaluation replays the test with the same seed: the same stakes line
// by line, the same winnings as the stakes file and the rating show after
// a real test; and it leaves the data folder as it found it. Its random
// portfolios centre on the exact expectation.
TEST_F(CliEvaluateTest, ReproducesTheTestWritesNothingAndCentresOnTheExpectation) {
  const auto before = Snapshot(dir.Path());
  constexpr int kCount = 12, kPortfolios = 2000;
  const CliResult e = Run({"evaluate", scenario, "--count", std::to_string(kCount), "--seed", "7", "--baseline",
                           std::to_string(kPortfolios), "--threads", "2"});
  ASSERT_EQ(e.code, 0) << e.err;
  EXPECT_EQ(Snapshot(dir.Path()), before);
  const auto rows = e.Rows();
  // Titles, lines 1, 2 and 4 (3 is blank), the total.
  ASSERT_EQ(rows.size(), 5u) << e.out;
  EXPECT_EQ(rows[0][9], "p");
  EXPECT_EQ(rows[1][0], "1");
  EXPECT_EQ(rows[1][1], "Редкие числа и частые суммы");
  EXPECT_EQ(rows[3][0], "4");
  EXPECT_EQ(rows[4][0], "Итого");

  const CliResult t = Run({"test", scenario, "--count", std::to_string(kCount), "--seed", "7"});
  ASSERT_EQ(t.code, 0) << t.err;
  const CliResult listed = Run({"stakes", "list"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  const TConfigData config = Demo();
  struct Sums {
    long long stakes = 0, cost = 0, profit = 0;
    std::map<int, long long> perDraw;
  };
  std::map<int, Sums> byLine;
  for (const Row& r : listed.Rows()) {
    if (r.size() < 9 || r[0].empty() || r[0] == "№ тиража") continue;
    Sums& s = byLine[LineOf(r[8])];
    const long long lines = Binomial(int(SplitAny(r[2], ";", false).size()), 5);
    s.stakes += lines;
    s.cost += lines * config.Cost;
    s.profit += Units(r[7]);
    s.perDraw[std::stoi(r[0])] += lines;
  }
  std::map<int, long long> ratedProfit;
  const CliResult rated = Run({"ratings"});
  for (const Row& r : rated.Rows())
    if (r.size() > 4 && r[0] != "Комментарий") ratedProfit[LineOf(r[0])] += Units(r[4]);

  for (size_t i = 1; i + 1 < rows.size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r[0]);
    const Sums& s = byLine[std::stoi(r[0])];
    ASSERT_GT(s.stakes, 0);
    EXPECT_EQ(std::stoll(r[2]), s.stakes);
    EXPECT_EQ(Units(r[3]), s.cost);
    EXPECT_EQ(Units(r[5]), s.profit);
    EXPECT_EQ(Units(r[4]), s.profit + s.cost);
    EXPECT_EQ(Units(r[5]), ratedProfit[std::stoi(r[0])]);
    // The law of one random stake's prize, counted from the classes of
    // combinations by their matches.
    long double mean = 0, square = 0;
    for (int j = 0; j <= 5; ++j) {
      const long double share = (long double)(Binomial(5, j) * Binomial(31, 5 - j)) / kCapacity;
      const long double prize = (long double)LinePrize(config, j);
      mean += share * prize;
      square += share * prize * prize;
    }
    EXPECT_NEAR((double)Units(r[6]), (double)(s.stakes * (mean - config.Cost)), 50.5);
    // Four standard errors of the exact law of a portfolio's profit.
    long double variance = 0;
    for (const auto& [draw, n] : s.perDraw) variance += n * (square - mean * mean) * (kCapacity - n) / (kCapacity - 1);
    const long double se = std::sqrt(variance / kPortfolios);
    EXPECT_LE(std::fabs((long double)Units(r[7]) - (long double)ExpectedProfitOf(config, s.stakes)), 4 * se + 100)
        << r[7] << " vs " << r[6];
  }
}

// A line that stakes every combination at every draw is its own baseline.
TEST_F(CliEvaluateTest, StakingEveryCombinationIsExactlyTheBaseline) {
  const std::string all = dir.File("all.lsc");
  test::WriteBytes(all, Utf8ToCp1251("FULL:0#ALL| | | | | | | |все\r\n"));
  const CliResult e = Run({"evaluate", all, "--count", "1", "--seed", "3", "--baseline", "40"});
  ASSERT_EQ(e.code, 0) << e.err;
  const auto rows = e.Rows();
  ASSERT_EQ(rows.size(), 3u) << e.out;
  EXPECT_EQ(rows[1][2], std::to_string(kCapacity));
  EXPECT_EQ(rows[1][7], rows[1][5]);  // mean = profit
  EXPECT_EQ(rows[1][6], rows[1][5]);  // and the expectation
  EXPECT_EQ(rows[1][8], "0.00");
  EXPECT_EQ(rows[1][9], "1.000000");
}

// Parts of the scenario run apart and merged print what one run prints, also
// run as two jobs of GNU parallel.
TEST_F(CliEvaluateTest, PartsMergedUnderParallelPrintWhatOneRunPrints) {
  const std::vector<std::string> common{"--count", "4", "--seed", "11", "--baseline", "300"};
  auto evaluate = [&](std::vector<std::string> extra) {
    std::vector<std::string> args{"evaluate", scenario};
    args.insert(args.end(), common.begin(), common.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  };
  const CliResult whole = evaluate({});
  ASSERT_EQ(whole.code, 0) << whole.err;
  // Byte for byte at any thread count.
  EXPECT_EQ(evaluate({"--threads", "1"}).out, whole.out);
  EXPECT_EQ(evaluate({"--threads", "3"}).out, whole.out);

  const std::string jobs = dir.File("jobs");
  std::filesystem::create_directory(jobs);
  std::string command = "cd '" + jobs + "' && parallel --will-cite --halt now,fail=1 -j2 '" + px::test::ToolPath() +
                        " --data-dir " + dir.Path() + " evaluate " + scenario;
  for (const std::string& a : common) command += " " + a;
  command += " --lines {} > part-{#}.tsv 2>/dev/null' ::: 1-2 3-";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const CliResult merged = Run({"evaluate-merge", jobs + "/part-2.tsv", jobs + "/part-1.tsv"});
  ASSERT_EQ(merged.code, 0) << merged.err;
  EXPECT_EQ(merged.out, whole.out);

  // A line in two parts, or something that is no table, is refused.
  const CliResult twice = Run({"evaluate-merge", jobs + "/part-1.tsv", jobs + "/part-1.tsv"});
  EXPECT_EQ(twice.code, 1);
  EXPECT_NE(twice.err.find("Строка 1 сценария есть в нескольких таблицах оценки!"), std::string::npos) << twice.err;
  const CliResult notTable = Run({"evaluate-merge", scenario});
  EXPECT_EQ(notTable.code, 1);
  EXPECT_NE(notTable.err.find("Это не таблица оценки сценария"), std::string::npos) << notTable.err;

  // test --lines runs only those lines, with their own numbers.
  const CliResult t = Run({"test", scenario, "--count", "2", "--seed", "5", "--lines", "4"});
  ASSERT_EQ(t.code, 0) << t.err;
  const auto rows = t.Rows();
  ASSERT_GE(rows.size(), 2u);
  for (size_t i = 1; i < rows.size() && rows[i].size() == 3 && rows[i][0] != "Комментарий"; ++i)
    EXPECT_EQ(rows[i][2].rfind("04.000:", 0), 0u) << rows[i][2];
}

// With the full-set comparison on and no full-set files yet, the run builds
// them for itself, not in the data folder.
TEST_F(CliEvaluateTest, FullSetFilesAreBuiltOnTheScratchCopyOnly) {
  test::WriteBytes(dir.File("Pentalux5_5v36.frm"), "[TFormMain]\r\nPrefetchsEnabled=1\r\n");
  const std::string one = dir.File("one.lsc");
  test::WriteBytes(one, Utf8ToCp1251("FULL:0#FIRST|TSD1#NUMS:50#LNO:#ST:3| | | | | | |одна\r\n"));
  const auto before = Snapshot(dir.Path());
  const CliResult e = Run({"evaluate", one, "--count", "2", "--seed", "1", "--baseline", "10"});
  ASSERT_EQ(e.code, 0) << e.err;
  EXPECT_EQ(Snapshot(dir.Path()), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("Prefetchs")));
  ASSERT_EQ(e.Rows().size(), 3u) << e.out;
  EXPECT_EQ(e.Rows()[1][2], "2");
}

TEST_F(CliEvaluateTest, BadUsageIsRefusedBeforeAnyWork) {
  EXPECT_EQ(Run({"evaluate", scenario, "--count", "0"}).code, 2);
  EXPECT_EQ(Run({"evaluate", scenario, "--count", "5000"}).code, 2);
  EXPECT_EQ(Run({"evaluate", scenario, "--count", "2", "--baseline", "-1"}).code, 2);
  const CliResult range = Run({"evaluate", scenario, "--count", "2", "--lines", "3-1"});
  EXPECT_EQ(range.code, 1);
  EXPECT_NE(range.err.find("Некорректный диапазон строк: 3-1!"), std::string::npos) << range.err;
  EXPECT_EQ(Run({"test", scenario, "--count", "2", "--lines", "x"}).code, 1);
}

}  // namespace
}  // namespace px
