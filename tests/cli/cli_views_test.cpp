/*
 * Runs the command-line tool's repeats and sums views on archives saved into a temporary data
 * folder and checks the printed rows cell by cell. Each test builds a DrawArchive, writes it with
 * Save, then calls Run, which executes the tool in that folder and returns its exit code and
 * parsed rows. Expected cells come from hand-traced draws, from the same AnalyzeRepeats and
 * ComputeSums the views use, or, in the demo test, from counting every five-of-36 combination
 * independently.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "core/archive.h"
#include "core/env.h"
#include "core/text.h"
#include "support/cli_result.h"
#include "support/draws.h"
#include "support/temp_dir.h"
#include "views/repeats.h"
#include "views/sums.h"
#include "support/paths.h"

namespace px {
namespace {

using Result = test::CliResult;
using Cells = std::vector<std::string>;

// Each test gets its own empty data folder, so a test that needs draws must call Save before Run.
class CliViewsTest : public ::testing::Test {
 protected:
  void Save(const DrawArchive& a) { a.Save(Env::Real(), ArchivePath(dir.Path())); }
  Result Run(std::vector<std::string> args) { return test::RunCliIn(dir.Path(), std::move(args)); }
  test::TempDir dir;
};

TEST_F(CliViewsTest, RepeatsPrintsTheListsRowsInOrder) {
  DrawArchive a;
  a.Append(test::Draw(10, {1, 2, 3, 4, 5}));
  a.Append(test::Draw(11, {1, 2, 3, 4, 6}));
  a.Append(test::Draw(12, {1, 7, 8, 9, 10}));
  a.Append(test::Draw(13, {1, 2, 11, 12, 13}));
  Save(a);

  Result r = Run({"repeats"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Traced from the four draws: 13 shares only 1 with 12 but shares 1 and 2 with 11 and 10, so it
  // has a one-match row and a two-match row, and 11 shares 1, 2, 3 and 4 with 10. Rows go from the
  // newest draw down, and the draws in a row are listed newest first.
  EXPECT_EQ(r.Rows(), (std::vector<Cells>{{"Тираж", "Совпадений", "Кол-во повторов", "Список тиражей"},
                                         {"13", "1", "1", "12"},
                                         {"13", "2", "2", "11 10"},
                                         {"12", "1", "2", "11 10"},
                                         {"11", "4", "1", "10"}}));
  // The same rows as the analysis gives, for a window and depth of one's own.
  r = Run({"repeats", "--len", "2", "--depth", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  // AnalyzeRepeats with the same window and depth is the reference: its row count plus the header
  // must equal the printed rows, and each row must match field by field.
  const RepeatsTable t = AnalyzeRepeats(a, 2, 1);
  auto rows = r.Rows();
  ASSERT_EQ(rows.size(), t.Size() + 1);
  for (size_t i = 0; i < t.Size(); ++i) {
    const RepeatRow& row = t.Rows()[i];
    EXPECT_EQ(rows[i + 1], (Cells{std::to_string(row.draw), std::to_string(row.matches), std::to_string(row.count),
                                  t.DrawsText(row)}));
  }

  // A zero window and a non-numeric depth are argument errors with exit code 2, unlike the code 1
  // of a damaged archive.
  EXPECT_EQ(Run({"repeats", "--len", "0"}).code, 2);
  EXPECT_EQ(Run({"repeats", "--depth", "x"}).code, 2);
  // The largest int for both options still runs, and over these four draws prints the header and
  // four rows.
  EXPECT_EQ(Run({"repeats", "--len", "2147483647", "--depth", "2147483647"}).Rows().size(), 5u);
}

TEST_F(CliViewsTest, RepeatsOfAnEmptyArchiveIsTheHeaderAlone) {
  Result r = Run({"repeats"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Rows().size(), 1u);
  // A damaged archive is refused.
  test::WriteBytes(ArchivePath(dir.Path()), std::string(30, 'x'));
  // Thirty bytes of 'x' in place of the archive make the view fail with exit code 1.
  EXPECT_EQ(Run({"repeats"}).code, 1);
}

TEST_F(CliViewsTest, SumsShowsTheConstantsAndTheScaledLines) {
  DrawArchive a;
  a.Append(test::Draw(1, {30, 10, 20, 25, 15}));  // 100
  a.Append(test::Draw(2, {1, 2, 3, 4, 5}));       // 15
  a.Append(test::Draw(3, {5, 25, 15, 30, 20}));  // 95
  a.Append(test::Draw(4, {11, 29, 20, 25, 15}));  // 100
  Save(a);
  Result r = Run({"sums"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto rows = r.Rows();
  // The header plus 156 sums: five distinct numbers from 1 to 36 add up to between 1+2+3+4+5 = 15
  // and 32+33+34+35+36 = 170, so row i holds the sum 14 + i.
  ASSERT_EQ(rows.size(), 157u);
  EXPECT_EQ(rows[0], (Cells{"Сумма", "Фактическое распределение сумм (по тиражам)",
                            "Теоретическое распределение сумм (по комбинациям)",
                            "Диапазон 1 (от 1/3 и выше по оси Y) - суммы 59-126",
                            "Диапазон 2 (от 1/2 и выше по оси Y) - суммы 66-119",
                            "Диапазон 3 (от 2/3 и выше по оси Y) - суммы 72-113", "Наибольшее число комбинаций",
                            "Наименьшее число комбинаций", "Наибольшее число тиражей", "Уровень 1", "Уровень 2",
                            "Уровень 3"}));
  const SumsTables t = ComputeSums(a);
  ASSERT_EQ(t.maxA, 2);
  for (size_t i = 1; i < rows.size(); ++i) {
    const int sum = 14 + int(i);
    ASSERT_EQ(rows[i].size(), 12u);
    EXPECT_EQ(rows[i][0], std::to_string(sum));
    EXPECT_EQ(rows[i][1], sum == 100 ? "2" : sum == 15 || sum == 95 ? "1" : "0") << sum;
    // The theory column scales each sum's combination count by the archive's tallest count over
    // 6660; the levels give 2221/6660*2 = 0.667, 3331/6660*2 = 1.0003 and 4441/6660*2 = 1.334,
    // printed as 0.67, 1.00 and 1.33.
    EXPECT_EQ(rows[i][2], Fmt("%.2f", t.Scaled(t.theory[i - 1].count)));
    // The levels are flat lines at 2221, 3331 and 4441 of 6660, at the height 2.
    EXPECT_EQ(rows[i][3], "0.67");
    EXPECT_EQ(rows[i][4], "1.00");
    EXPECT_EQ(rows[i][5], "1.33");
    EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 6, rows[i].end()),
              (Cells{"6660", "1", "2", "2221", "3331", "4441"}));
  }
  // Sums 92 and 93 both have the most combinations, 6660, so their scaled height equals maxA
  // exactly.
  EXPECT_EQ(rows[92 - 14][2], "2.00");
  EXPECT_EQ(rows[93 - 14][2], "2.00");
  EXPECT_EQ(rows[1][2], "0.00");

  // Without draws every height is 0 and the level titles keep their ranges.
  DrawArchive none;
  Save(none);
  const auto empty = Run({"sums"}).Rows();
  ASSERT_EQ(empty.size(), 157u);
  EXPECT_EQ(empty[0][5], "Диапазон 3 (от 2/3 и выше по оси Y) - суммы 72-113");
  // Row 79 is sum 93: with maxA 0 every height is 0.00, while the combination constants and levels
  // stay.
  EXPECT_EQ(empty[79], (Cells{"93", "0", "0.00", "0.00", "0.00", "0.00", "6660", "1", "0", "2221", "3331", "4441"}));
}

TEST_F(CliViewsTest, SumsOfTheDemoArchiveCarryTheChartsConstants) {
  const std::string csv = px::test::DemoDir() + "demo_draws_vantora5.csv";
  ASSERT_EQ(Run({"draws", "import", csv}).code, 0);
  Result r = Run({"sums"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto rows = r.Rows();
  ASSERT_EQ(rows.size(), 157u);
  EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 6, rows[0].end()),
            (Cells{"Наибольшее число комбинаций", "Наименьшее число комбинаций", "Наибольшее число тиражей",
                   "Уровень 1", "Уровень 2", "Уровень 3"}));

  // The theory by enumeration, the archive's sums straight from the file.
  std::map<int, int32_t> theory;
  // Strictly increasing a to e visits each of the 376992 five-number combinations once.
  for (int a = 1; a <= 36; ++a)
    for (int b = a + 1; b <= 36; ++b)
      for (int c = b + 1; c <= 36; ++c)
        for (int d = c + 1; d <= 36; ++d)
          for (int e = d + 1; e <= 36; ++e) ++theory[a + b + c + d + e];
  std::map<int, int32_t> actual;
  for (const std::string& line : SplitAny(test::ReadBytes(csv), "\r\n", true)) {
    const auto fields = SplitAny(line, ";", false);
    ASSERT_EQ(fields.size(), 7u) << line;
    int sum = 0;
    for (size_t i = 2; i < 7; ++i) sum += std::stoi(fields[i]);
    ++actual[sum];
  }
  int32_t maxT = 0, minT = INT32_MAX, maxA = 0;
  for (const auto& [sum, n] : theory) maxT = std::max(maxT, n), minT = std::min(minT, n);
  for (const auto& [sum, n] : actual) maxA = std::max(maxA, n);
  ASSERT_EQ(maxT, 6660);
  ASSERT_EQ(minT, 1);
  ASSERT_GT(maxA, 1);
  // Levels at a third, a half and two thirds of minT..maxT, cut to whole counts.
  const double w = maxT - minT + 1;
  // With minT 1 and maxT 6660 the width w is 6660, so the levels are 1+2220 = 2221, 1+3330 = 3331
  // and 1+4440 = 4441.
  const int32_t levels[3] = {int32_t(std::trunc(minT + w / 3)), int32_t(std::trunc(minT + w / 2)),
                             int32_t(std::trunc(minT + 2 * w / 3))};
  EXPECT_EQ((std::vector<int32_t>(levels, levels + 3)), (std::vector<int32_t>{2221, 3331, 4441}));

  const Cells constants{"6660", "1", std::to_string(maxA), "2221", "3331", "4441"};
  for (size_t i = 1; i < rows.size(); ++i) {
    const int sum = 14 + int(i);
    ASSERT_EQ(rows[i].size(), 12u) << sum;
    EXPECT_EQ(rows[i][0], std::to_string(sum));
    EXPECT_EQ(rows[i][1], std::to_string(actual[sum])) << sum;
    // The curve and the level lines share the factor maxA / maxT, so a count of 6660 reaches the
    // archive's tallest bar.
    EXPECT_EQ(rows[i][2], Fmt("%.2f", double(theory[sum]) / maxT * maxA)) << sum;
    for (size_t j = 0; j < 3; ++j) EXPECT_EQ(rows[i][3 + j], Fmt("%.2f", double(levels[j]) / maxT * maxA));
    EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 6, rows[i].end()), constants) << sum;
  }
  // The curve's top is the archive's tallest sum.
  EXPECT_EQ(rows[92 - 14][2], Fmt("%.2f", double(maxA)));
}

}  // namespace
}  // namespace px
