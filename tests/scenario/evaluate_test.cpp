/*
 * Checks how scenario lines are evaluated and how stakes are matched to them. It covers the share
 * of random portfolios that a line's profit matches or beats, Holm's step-down correction, and the
 * tab-separated evaluation table with its total row and the rows its parser refuses. Tables are
 * compared as text built by Text, so a table that is printed, read back and printed again must
 * match character for character. Line builds evaluations whose money fields grow with the line
 * number, so each row can be told apart in the text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "scenario/evaluate.h"
#include "stakes/stake_store.h"

namespace px {
namespace {

// Joins the header from EvaluationTitles and the given rows into tab-separated lines, each ending
// in a newline; this is the form ParseEvaluationTable reads. Text({}) is therefore the header
// alone, and the first data row is always row 2 of the text.
std::string Text(const std::vector<std::vector<std::string>>& table) {
  std::string text;
  for (const auto& row : std::vector<std::vector<std::string>>{EvaluationTitles()}) {
    for (size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
    text += '\n';
  }
  for (const auto& row : table) {
    for (size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
    text += '\n';
  }
  return text;
}

LineEvaluation Line(int number, std::vector<Currency> portfolios, Currency profit) {
  LineEvaluation e;
  e.line = number;
  e.comment = "строка " + std::to_string(number);
  e.stakes = 10 * number;
  e.cost = 123456 * number;  // 12.3456: shown to the cent
  e.profit = profit;
  e.winnings = e.cost + profit;
  e.expected = -77777 * number;
  e.portfolios = std::move(portfolios);
  return e;
}

TEST(EvaluationFigures, PortfolioShareCountsTiesAndTheLineItself) {
  const std::vector<Currency> portfolios{-5, 0, 0, 3, 10};
  EXPECT_EQ(PortfolioShare(portfolios, 0, true), 5.0L / 6);  // 0, 0, 3, 10 and the line
  // With false, the 4/6 matches the portfolios at most 0 (-5, 0, 0) plus the line.
  EXPECT_EQ(PortfolioShare(portfolios, 0, false), 4.0L / 6);
  // No portfolio reaches 11, so only the line itself counts, giving 1/6; with no portfolios at
  // all, the line alone gives 1.
  EXPECT_EQ(PortfolioShare(portfolios, 11, true), 1.0L / 6);
  EXPECT_EQ(PortfolioShare({}, 11, true), 1.0L);

  // Profit 15000 against {-10000, 0, 10000, 20000}: only 20000 is at least as large, so p = (1 +
  // 1) / 5, and the mean is 20000 / 4 = 5000.
  const EvaluationRow row = RowOf(Line(1, {-10000, 0, 10000, 20000}, 15000));
  EXPECT_TRUE(row.baseline);
  EXPECT_EQ(row.mean, 5000);
  // Sample deviation: sqrt((225+25+25+225)e6 / 3).
  EXPECT_EQ(row.deviation, Currency(std::nearbyint(std::sqrt(500e6 / 3))));
  EXPECT_EQ(row.p, 2.0L / 5);
  EXPECT_FALSE(RowOf(Line(2, {}, 0)).baseline);
}

TEST(EvaluationFigures, HolmStepsDownAndNeverDecreases) {
  const auto c = HolmCorrected({0.01L, 0.04L, 0.03L, 0.005L});
  ASSERT_EQ(c.size(), 4u);
  EXPECT_NEAR(double(c[3]), 0.02, 1e-12);  // 4 x 0.005
  EXPECT_NEAR(double(c[0]), 0.03, 1e-12);  // 3 x 0.01
  EXPECT_NEAR(double(c[2]), 0.06, 1e-12);  // 2 x 0.03
  EXPECT_NEAR(double(c[1]), 0.06, 1e-12);  // 1 x 0.04, raised to the step before
  // Sorted, 0.8 x 2 = 1.6 is capped at 1, and 0.9 x 1 is then raised to that step, so both end at
  // 1.
  EXPECT_EQ(HolmCorrected({0.9L, 0.8L})[0], 1.0L);
  EXPECT_TRUE(HolmCorrected({}).empty());
}

// The table made from rows, read back and made again is the same text, and
// parts merged give what the whole gives: the total and the corrections are
// made from the figures as printed.
TEST(EvaluationTable, PartsReadBackAndMergedPrintWhatTheWholePrints) {
  std::vector<EvaluationRow> rows;
  rows.push_back(RowOf(Line(3, {1, 2, 3, 4, 5, 6, 7}, 4)));
  rows.push_back(RowOf(Line(1, {-100000, 250000, 31, 999999, 123457}, 1000000)));
  rows.push_back(RowOf(Line(7, {5, 5, 5}, -6)));
  rows.push_back(RowOf(Line(12, {0, 10, 20, 30, 40, 50}, 35)));
  const std::string whole = Text(EvaluationTable(rows));
  EXPECT_EQ(Text(EvaluationTable(ParseEvaluationTable(whole))), whole);

  const std::string first = Text(EvaluationTable({rows[0], rows[2]}));
  const std::string second = Text(EvaluationTable({rows[1], rows[3]}));
  // The second part is read first, so the merged rows are in neither line order nor input order,
  // and the table must sort them again.
  std::vector<EvaluationRow> merged = ParseEvaluationTable(second);
  for (EvaluationRow& r : ParseEvaluationTable(first)) merged.push_back(r);
  EXPECT_EQ(Text(EvaluationTable(merged)), whole);

  const auto table = EvaluationTable(rows);
  ASSERT_EQ(table.size(), 5u);
  // Line order, money to the cent, then the total.
  EXPECT_EQ(table[0][0], "1");
  EXPECT_EQ(table[0][3], "12.35");
  EXPECT_EQ(table[3][0], "12");
  const auto& total = table[4];
  EXPECT_EQ(total[0], "Итого");
  EXPECT_EQ(total[1], "строк: 4");
  // Stakes are 10 times the line number: 10 + 30 + 70 + 120 = 230.
  EXPECT_EQ(total[2], std::to_string(10 + 30 + 70 + 120));
  // 12.35 + 37.04 + 86.42 + 148.15 as shown.
  EXPECT_EQ(total[3], "283.96");
  EXPECT_EQ(total[9], "");
  // The smallest corrected p: line 1's 1/6 as printed, times four lines.
  EXPECT_EQ(table[0][9], "0.166667");
  // 0.166667 x 4 = 0.666668, not the 0.666667 that an exact 1/6 would give, which shows the
  // correction is taken from the printed p.
  EXPECT_EQ(total[10], "0.666668");

  // Without portfolios the baseline columns stay empty.
  std::vector<EvaluationRow> plain{RowOf(Line(2, {}, -5))};
  const auto bare = EvaluationTable(plain);
  EXPECT_EQ(bare[0][7], "");
  EXPECT_EQ(bare[1][10], "");
  EXPECT_EQ(Text(EvaluationTable(ParseEvaluationTable(Text(bare)))), Text(bare));
}

TEST(EvaluationTable, AnythingElseIsRefusedWithItsRow) {
  // The header alone; each case below appends one data row, which the error message calls row 2.
  const std::string head = Text({});
  auto refused = [](const std::string& text) {
    try {
      ParseEvaluationTable(text);
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  // Text without the expected header is refused, and so is empty text.
  EXPECT_NE(refused("Строка\tчто-то\n"), "accepted");
  EXPECT_NE(refused(""), "accepted");
  EXPECT_EQ(refused(head + "1\tc\t5\t1.00\t0.00\t-1.00\t-0.50\t\t\t\t\n"), "accepted");
  // Each row breaks one rule: a line that is no number, negative stakes, a money value with two
  // points, a p of 1.5, a negative value in the ninth column, a half-filled baseline, too few
  // columns, a p in exponent form, and stakes beyond the integer range.
  for (const std::string row : {"x\tc\t5\t1.00\t0.00\t-1.00\t-0.50\t\t\t\t",
                                "1\tc\t-5\t1.00\t0.00\t-1.00\t-0.50\t\t\t\t",
                                "1\tc\t5\t1.00.0\t0.00\t-1.00\t-0.50\t\t\t\t",
                                "1\tc\t5\t1.00\t0.00\t-1.00\t-0.50\t1.00\t2.00\t1.5\t0.1",
                                "1\tc\t5\t1.00\t0.00\t-1.00\t-0.50\t1.00\t-2.00\t0.5\t0.1",
                                "1\tc\t5\t1.00\t0.00\t-1.00\t-0.50\t\t2.00\t\t",
                                "1\tc\t5\t1.00\t0.00\t-1.00",
                                "1\tc\t5\t1.00\t0.00\t-1.00\t-0.50\t1.00\t2.00\t1e-3\t0.1",
                                "1\tc\t99999999999999999999\t1.00\t0.00\t-1.00\t-0.50\t\t\t\t"}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(refused(head + row + "\n"), "Некорректная строка 2 таблицы оценки!");
  }
  // A row of 5000 characters gets its own message about length rather than the general refusal.
  EXPECT_EQ(refused(head + std::string(5000, 'x') + "\n"), "Строка 2 таблицы оценки слишком длинная!");
}

TEST(EvaluationLines, AStakeBelongsToTheLineOfItsNumberAndComment) {
  const std::vector<std::string> lines = {"FULL:0#FIRST| | | | | | | |первая", "",
                                          "FULL:0#LAST| | | | | | | | третья "};
  auto stake = [](const std::string& comment, StakeKind kind = StakeKind::Scenario) {
    StakeRecord r;
    r.kind = uint8_t(kind);
    r.drawNumber = 5;
    r.comment = comment;
    return r;
  };
  // The leading number of the stake comment picks the line, and the text before " @ " must be that
  // line's comment.
  EXPECT_TRUE(IsStakeOfLines(stake("01.000: первая @ FULL#FIRST"), lines));
  EXPECT_TRUE(IsStakeOfLines(stake("01.007: первая @ FULL#FIRST + TSD#NUMS:10"), lines));  // any variant
  // The spaces around the third line's comment do not stop the match.
  EXPECT_TRUE(IsStakeOfLines(stake("03.000: третья @ FULL#LAST"), lines));
  EXPECT_FALSE(IsStakeOfLines(stake("01.000: другая @ FULL#FIRST"), lines));  // another line's comment
  EXPECT_FALSE(IsStakeOfLines(stake("03.000: первая @ FULL#LAST"), lines));
  EXPECT_FALSE(IsStakeOfLines(stake("02.000: @ FULL"), lines));                // a separator line
  EXPECT_FALSE(IsStakeOfLines(stake("04.000: @ FULL"), lines));                // past the end
  EXPECT_FALSE(IsStakeOfLines(stake("00.000: @ FULL"), lines));
  EXPECT_FALSE(IsStakeOfLines(stake("первая"), lines));
  // Only scenario stakes count: the same comment on a manual stake is refused.
  EXPECT_FALSE(IsStakeOfLines(stake("01.000: первая @ FULL#FIRST", StakeKind::Manual), lines));
}

TEST(EvaluationLines, RangesAndTheLinesTheyKeep) {
  EXPECT_EQ(ParseLineRange("2-5"), std::make_pair(2, 5));
  EXPECT_EQ(ParseLineRange("3"), std::make_pair(3, 3));
  // An open end is returned as 0.
  EXPECT_EQ(ParseLineRange("4-"), std::make_pair(4, 0));
  for (const char* bad : {"", "0-2", "5-3", "a-b", "-3", "1-2-3", "2-x"}) EXPECT_THROW(ParseLineRange(bad), Error) << bad;
  const std::vector<std::string> lines{"a", "b", "c", "d"};
  // Lines outside the range become empty strings rather than being dropped, so the kept lines stay
  // at their own numbers.
  EXPECT_EQ(LinesInRange(lines, 2, 3), (std::vector<std::string>{"", "b", "c", ""}));
  EXPECT_EQ(LinesInRange(lines, 3, 0), (std::vector<std::string>{"", "", "c", "d"}));
}

}  // namespace
}  // namespace px
