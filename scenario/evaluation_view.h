// What the evaluation window shows of a scenario held against chance: per
// line and in total the profit beside the random portfolios, a verdict in
// plain words, the caution that goes with it, and the histogram of a row's
// portfolios. The texts are made here, so the window only lays them out.
//
// The lines' verdicts are corrected for the number of lines compared
// (Holm), each tail apart: better when the corrected share of portfolios at
// least as good is below kVerdictLevel, worse when the corrected share at
// most as good is. The total is one comparison of the whole scenario (its
// portfolios are the sums of the lines' portfolios of the same number) and
// is not corrected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenario/evaluate.h"

namespace px {

constexpr long double kVerdictLevel = 0.05L;

enum class Verdict {
  None,  // no portfolios to compare with
  Same,
  Better,
  Worse,
};

struct Judgement {
  long double better = 1;  // the corrected upper p
  long double worse = 1;   // the corrected lower p
  Verdict verdict = Verdict::None;
  std::string text;
};

// Verdicts of lines whose upper and lower p are given, corrected over all
// of them; `upper` and `lower` are of one size.
std::vector<Judgement> JudgeLines(const std::vector<long double>& upper, const std::vector<long double>& lower);
// One comparison, not corrected.
Judgement JudgeOne(long double upper, long double lower);
// "лучше случайных ставок (p = 0,01)" and the other two.
std::string VerdictText(Verdict verdict, long double p);
// "p = 0,01": two decimals and a comma; "p < 0,01" below what that shows,
// and "p < 0,05" for a p under the level that would round up to it.
std::string ShortPText(long double p);
// A p as the table's column shows it: three decimals and a comma.
std::string TablePText(long double p);

struct EvaluationViewRow {
  bool total = false;
  int line = 0;  // 1-based; 0 for the total
  std::string comment;
  int64_t stakes = 0;
  Currency profit = 0, expected = 0;
  bool baseline = false;  // mean, p and the portfolios are known
  Currency mean = 0;
  long double p = 1;  // the uncorrected upper p, as the tool prints it
  Judgement judgement;
  std::vector<Currency> portfolios;
};

struct EvaluationView {
  std::vector<EvaluationViewRow> rows;  // the lines in line order, then the total
  int compared = 0;                     // lines with portfolios
  int draws = 0;
  std::string caution;
};

// `draws` is the number of draws the test covered.
EvaluationView MakeEvaluationView(const std::vector<LineEvaluation>& lines, int draws);
std::string CautionText(int compared, int draws, bool baseline);
// The table's cells of a row, in the order of EvaluationViewTitles().
std::vector<std::string> EvaluationViewTitles();
std::vector<std::string> EvaluationViewCells(const EvaluationViewRow& row);

// Equal bins over the smallest to the largest of the values and `profit`;
// every value falls in exactly one. Fewer bins than asked when the range is
// narrower than that many money units. Empty for no values.
struct Histogram {
  Currency low = 0;    // the first bin's lower edge
  Currency width = 1;  // every bin's width; bin i holds low + i·width .. low + (i+1)·width - 1
  std::vector<int64_t> counts;
  int marked = -1;  // the bin `profit` falls in
  Currency Low(int bin) const { return low + Currency(bin) * width; }
};
Histogram HistogramOf(const std::vector<Currency>& values, Currency profit, int bins = 30);
// What goes under a row's histogram: whose it is, its profit, and how many
// portfolios did at least as well.
std::string HistogramNote(const EvaluationViewRow& row);

}  // namespace px
