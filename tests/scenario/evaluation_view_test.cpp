#include "scenario/evaluation_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace px {
namespace {

constexpr Currency kUnit = 10000;  // one money unit as stored

// 999 portfolios whose profits are 1..999 units: a profit of 997 has three
// portfolios at least as good, p = 4 / 1000.
std::vector<Currency> Ladder() {
  std::vector<Currency> p(999);
  for (size_t i = 0; i < p.size(); ++i) p[i] = Currency(i + 1) * kUnit;
  return p;
}

LineEvaluation Line(int number, Currency profit, std::vector<Currency> portfolios, int64_t stakes = 10) {
  LineEvaluation e;
  e.line = number;
  e.comment = "строка " + std::to_string(number);
  e.stakes = stakes;
  e.profit = profit;
  e.portfolios = std::move(portfolios);
  return e;
}

// One line with p = 0.004 among `others` lines that do as well as chance.
std::vector<LineEvaluation> OneLuckyAmong(int others) {
  std::vector<LineEvaluation> lines{Line(1, 997 * kUnit, Ladder())};
  for (int i = 0; i < others; ++i) lines.push_back(Line(i + 2, 500 * kUnit, Ladder()));
  return lines;
}

TEST(EvaluationViewTest, HolmTakesTheLuckyLineBackAmongTwenty) {
  const EvaluationView alone = MakeEvaluationView(OneLuckyAmong(0), 7);
  ASSERT_EQ(alone.rows.size(), 2u);  // the line and the total
  EXPECT_NEAR(double(alone.rows[0].p), 0.004, 1e-12);
  EXPECT_EQ(alone.rows[0].judgement.verdict, Verdict::Better);
  EXPECT_EQ(alone.rows[0].judgement.text, "лучше случайных ставок (p < 0,01)");

  // Ten lines: 10 · 0.004 = 0.04 is still under the level.
  const EvaluationView ten = MakeEvaluationView(OneLuckyAmong(9), 7);
  EXPECT_EQ(ten.rows[0].judgement.verdict, Verdict::Better);
  EXPECT_EQ(ten.rows[0].judgement.text, "лучше случайных ставок (p = 0,04)");

  const EvaluationView twenty = MakeEvaluationView(OneLuckyAmong(19), 7);
  ASSERT_EQ(twenty.rows.size(), 21u);
  EXPECT_EQ(twenty.compared, 20);
  // The uncorrected p is what it was; only the verdict is corrected.
  EXPECT_NEAR(double(twenty.rows[0].p), 0.004, 1e-12);
  EXPECT_NEAR(double(twenty.rows[0].judgement.better), 0.08, 1e-12);
  EXPECT_EQ(twenty.rows[0].judgement.verdict, Verdict::Same);
  EXPECT_EQ(twenty.rows[0].judgement.text, "не отличается от случайных ставок");
  for (size_t i = 1; i < 20; ++i) EXPECT_EQ(twenty.rows[i].judgement.verdict, Verdict::Same) << i;
}

TEST(EvaluationViewTest, JudgeLinesCorrectsEachTailOverAllLines) {
  std::vector<long double> upper(20, 0.5L), lower(20, 0.5L);
  upper[3] = 0.004L;
  const std::vector<Judgement> twenty = JudgeLines(upper, lower);
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_EQ(twenty[3].verdict, Verdict::Same);
  const std::vector<Judgement> one = JudgeLines({0.004L}, {0.999L});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].verdict, Verdict::Better);
  // The lower tail on its own.
  lower[5] = 0.001L;
  const std::vector<Judgement> worse = JudgeLines(upper, lower);
  EXPECT_EQ(worse[5].verdict, Verdict::Worse);
  EXPECT_NEAR(double(worse[5].worse), 0.02, 1e-12);
  EXPECT_EQ(worse[5].text, "хуже случайных ставок");
  EXPECT_EQ(worse[3].verdict, Verdict::Same);
}

TEST(EvaluationViewTest, ALineBelowAlmostEveryPortfolioIsWorse) {
  // Two portfolios of 999 at most as good: lower p = 3 / 1000.
  const EvaluationView view = MakeEvaluationView({Line(1, 2 * kUnit, Ladder())}, 5);
  EXPECT_GT(view.rows[0].p, 0.99L);
  EXPECT_EQ(view.rows[0].judgement.verdict, Verdict::Worse);
  EXPECT_NEAR(double(view.rows[0].judgement.worse), 0.003, 1e-12);
  EXPECT_EQ(view.rows[0].judgement.text, "хуже случайных ставок");
  // Among thirty lines the same line is no longer told apart.
  std::vector<LineEvaluation> lines{Line(1, 2 * kUnit, Ladder())};
  for (int i = 0; i < 29; ++i) lines.push_back(Line(i + 2, 500 * kUnit, Ladder()));
  EXPECT_EQ(MakeEvaluationView(lines, 5).rows[0].judgement.verdict, Verdict::Same);
}

TEST(EvaluationViewTest, TotalAddsThePortfoliosOfTheSameNumber) {
  std::vector<LineEvaluation> lines{Line(2, 3, {1, 2, 3}, 4), Line(5, 30, {30, 10, 20}, 6)};
  lines[0].expected = -7;
  lines[1].expected = -11;
  const EvaluationView view = MakeEvaluationView(lines, 3);
  ASSERT_EQ(view.rows.size(), 3u);
  const EvaluationViewRow& total = view.rows.back();
  EXPECT_TRUE(total.total);
  EXPECT_EQ(total.stakes, 10);
  EXPECT_EQ(total.profit, 33);
  EXPECT_EQ(total.expected, -18);
  // Paired by number, not by order of size.
  EXPECT_EQ(total.portfolios, (std::vector<Currency>{31, 12, 23}));
  EXPECT_EQ(total.mean, 22);
  // 33 beats all three sums: (1 + 0) / 4.
  EXPECT_NEAR(double(total.p), 0.25, 1e-12);
  const std::vector<std::string> cells = EvaluationViewCells(total);
  EXPECT_EQ(cells[0], "Итого");
  EXPECT_EQ(cells[1], "строк: 2");
  EXPECT_EQ(cells[6], "0,250");
  EXPECT_EQ(EvaluationViewCells(view.rows[0])[0], "2");
  EXPECT_EQ(EvaluationViewCells(view.rows[1])[0], "5");
}

TEST(EvaluationViewTest, LinesWithoutPortfoliosAreNotCompared) {
  std::vector<LineEvaluation> lines{Line(1, 997 * kUnit, Ladder()), Line(2, 0, {}, 0)};
  const EvaluationView view = MakeEvaluationView(lines, 4);
  EXPECT_EQ(view.compared, 1);
  EXPECT_EQ(view.rows[0].judgement.verdict, Verdict::Better);
  EXPECT_EQ(view.rows[1].judgement.verdict, Verdict::None);
  EXPECT_FALSE(view.rows[1].baseline);
  EXPECT_EQ(EvaluationViewCells(view.rows[1])[7], "нет сравнения");
  // The total has no portfolios of the whole scenario to compare with.
  EXPECT_FALSE(view.rows.back().baseline);
}

TEST(EvaluationViewTest, CautionNamesTheLinesTheDrawsAndTheCorrection) {
  const EvaluationView view = MakeEvaluationView(OneLuckyAmong(11), 9);
  EXPECT_NE(view.caution.find("Сравнено строк: 12."), std::string::npos) << view.caution;
  EXPECT_NE(view.caution.find("Тест охватил тиражей: 9."), std::string::npos) << view.caution;
  EXPECT_NE(view.caution.find("поправкой Холма"), std::string::npos) << view.caution;
  EXPECT_NE(view.caution.find("случайно"), std::string::npos) << view.caution;
}

TEST(EvaluationViewTest, ShortPTextNeverShowsAPUnderTheLevelAsTheLevel) {
  EXPECT_EQ(ShortPText(0.004L), "p < 0,01");
  EXPECT_EQ(ShortPText(0.0051L), "p = 0,01");
  EXPECT_EQ(ShortPText(0.0449L), "p = 0,04");
  EXPECT_EQ(ShortPText(0.0496L), "p < 0,05");
  EXPECT_EQ(ShortPText(0.126L), "p = 0,13");
  EXPECT_EQ(ShortPText(1.0L), "p = 1,00");
  EXPECT_EQ(TablePText(0.004L), "0,004");
}

void ExpectHistogramHolds(const std::vector<Currency>& values, Currency profit, int bins) {
  const Histogram h = HistogramOf(values, profit, bins);
  ASSERT_FALSE(h.counts.empty());
  EXPECT_LE(int(h.counts.size()), bins);
  EXPECT_GT(h.width, 0);
  EXPECT_EQ(std::accumulate(h.counts.begin(), h.counts.end(), int64_t(0)), int64_t(values.size()));
  // Each value counted in the bin whose edges hold it.
  std::vector<int64_t> recount(h.counts.size());
  for (Currency v : values) {
    const int64_t i = (v - h.low) / h.width;
    ASSERT_GE(i, 0);
    ASSERT_LT(i, int64_t(h.counts.size()));
    ASSERT_GE(v, h.Low(int(i)));
    ASSERT_LT(v, h.Low(int(i) + 1));
    ++recount[size_t(i)];
  }
  EXPECT_EQ(recount, h.counts);
  ASSERT_GE(h.marked, 0);
  ASSERT_LT(h.marked, int(h.counts.size()));
  EXPECT_GE(profit, h.Low(h.marked));
  EXPECT_LT(profit, h.Low(h.marked + 1));
  // The bins reach from the smallest to the largest of them.
  EXPECT_EQ(h.low, std::min(*std::min_element(values.begin(), values.end()), profit));
  EXPECT_GE(h.Low(int(h.counts.size())), std::max(*std::max_element(values.begin(), values.end()), profit) + 1);
}

TEST(EvaluationViewTest, HistogramCountsEveryPortfolioOnceAndMarksTheProfit) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<Currency> money(-5000 * kUnit, 20000 * kUnit);
  std::vector<Currency> values(1000);
  for (Currency& v : values) v = money(random);
  ExpectHistogramHolds(values, values[17], 30);
  ExpectHistogramHolds(values, -1, 40);
  // A profit far beyond every portfolio widens the range to reach it.
  ExpectHistogramHolds(values, 100000 * kUnit, 20);
  EXPECT_EQ(HistogramOf(values, 100000 * kUnit, 20).marked, 19);
  ExpectHistogramHolds(values, -100000 * kUnit, 20);
  EXPECT_EQ(HistogramOf(values, -100000 * kUnit, 20).marked, 0);
  // Prize-like profits: few distinct values, many alike.
  std::vector<Currency> prizes(1000, -100 * kUnit);
  for (size_t i = 0; i < prizes.size(); i += 37) prizes[i] = 900 * kUnit;
  prizes[500] = 49900 * kUnit;
  ExpectHistogramHolds(prizes, -100 * kUnit, 30);
  // Everything alike: one bin of everything.
  const Histogram same = HistogramOf(std::vector<Currency>(50, -3 * kUnit), -3 * kUnit, 30);
  EXPECT_EQ(same.counts, std::vector<int64_t>{50});
  EXPECT_EQ(same.marked, 0);
  // A range narrower than the bins asked for: a unit per bin.
  ExpectHistogramHolds({0, 1, 2, 3}, 2, 30);
  EXPECT_EQ(HistogramOf({0, 1, 2, 3}, 2, 30).counts.size(), 4u);
  EXPECT_TRUE(HistogramOf({}, 5, 30).counts.empty());
}

TEST(EvaluationViewTest, HistogramNoteCountsThePortfoliosAtLeastAsGood) {
  const EvaluationView view = MakeEvaluationView({Line(3, 997 * kUnit, Ladder())}, 2);
  EXPECT_EQ(HistogramNote(view.rows[0]),
            "Строка 3 (строка 3): прибыль 997.00; случайных портфелей: 999, прибыль не меньше у 3 из них.");
}

}  // namespace
}  // namespace px
