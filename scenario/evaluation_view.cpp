/*
 * Turns a scenario evaluation's per-line sums into what the evaluation window shows: one row per
 * line, a total row, a caution text and a row's histogram. MakeEvaluationView builds each row
 * through RowOf and gathers the upper and lower share of every line that has portfolios.
 * JudgeLines then Holm-corrects each tail over those lines, and the judgements are written back to
 * the rows by index. The total's portfolios are the lines' portfolios summed index by index, and
 * that total is judged once, without correction. Every p and verdict text is made here with a
 * decimal comma, so the window only lays the cells out.
 */
#include "scenario/evaluation_view.h"

#include <algorithm>
#include <cmath>

#include "core/arith.h"
#include "core/text.h"
#include "stakes/stake_store.h"

namespace px {

namespace {

// Every dot becomes a comma, so this is only given texts that hold one formatted number and its
// label.
std::string WithComma(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

Judgement Judged(long double better, long double worse) {
  Judgement j;
  j.better = better;
  j.worse = worse;
  // Every portfolio is at least or at most the profit, so the two shares
  // add up to more than one: both tails are never small at once.
  j.verdict = better < kVerdictLevel ? Verdict::Better : worse < kVerdictLevel ? Verdict::Worse : Verdict::Same;
  // The p shown belongs to the tail that decided: the lower one for Worse, the upper one
  // otherwise. VerdictText prints a p only for Better.
  j.text = VerdictText(j.verdict, j.verdict == Verdict::Worse ? worse : better);
  return j;
}

}  // namespace

// Worked cases: 0.004 gives "p < 0,01"; 0.123 rounds to 0.12 and gives "p = 0,12"; 0.0495 rounds
// to 0.05, which would read as not below the level, so it gives "p < 0,05".
std::string ShortPText(long double p) {
  // Below 0.005 the two-decimal form would read "0,00", which says nothing.
  if (p < 0.005L) return "p < 0,01";
  const long double shown = std::nearbyintl(p * 100) / 100;
  if (p < kVerdictLevel && shown >= kVerdictLevel) return "p < 0,05";
  return WithComma(Fmt("p = %.2Lf", shown));
}

std::string TablePText(long double p) { return WithComma(Fmt("%.3Lf", p)); }

std::string VerdictText(Verdict verdict, long double p) {
  switch (verdict) {
    case Verdict::Better:
      return "лучше случайных ставок (" + ShortPText(p) + ")";
    case Verdict::Worse:
      return "хуже случайных ставок";
    case Verdict::Same:
      return "не отличается от случайных ставок";
    case Verdict::None:
      break;
  }
  // Verdict::None, and any value outside the four cases, reads as "no comparison".
  return "нет сравнения";
}

// Each tail is corrected on its own over all compared lines, and the i-th upper and lower p form
// one judgement. Only as many pairs as the shorter vector holds are judged.
std::vector<Judgement> JudgeLines(const std::vector<long double>& upper, const std::vector<long double>& lower) {
  const std::vector<long double> better = HolmCorrected(upper), worse = HolmCorrected(lower);
  std::vector<Judgement> result;
  for (size_t i = 0; i < better.size() && i < worse.size(); ++i) result.push_back(Judged(better[i], worse[i]));
  return result;
}

Judgement JudgeOne(long double upper, long double lower) { return Judged(upper, lower); }

std::string CautionText(int compared, int draws, bool baseline) {
  const std::string covered = Fmt("Тест охватил тиражей: %d. ", draws);
  // Without portfolios the text gives only the draw count, and says nothing of correction or
  // multiplicity.
  if (!baseline) return covered + "Сравнения со случайными ставками нет: не было случайных портфелей.";
  return covered +
         Fmt("Сравнено строк: %d. Маленькое p на немногих тиражах ещё ничего не доказывает: когда сравнивают "
             "много строк, у какой-нибудь из них p окажется маленьким просто случайно. Поэтому выводы по "
             "строкам сделаны с поправкой Холма на число сравненных строк: «лучше» или «хуже» значит, что p с "
             "поправкой меньше 0,05. «Итого» — одно сравнение всего сценария, без поправки. Перебор многих "
             "сценариев на одних и тех же тиражах тоже рано или поздно находит «лучший» — случайно.",
             compared);
}

namespace {

// The figures a line's printed row and its row in the window share.
EvaluationViewRow ViewRowOf(const EvaluationRow& r) {
  EvaluationViewRow row;
  row.line = r.line;
  row.comment = r.comment;
  row.stakes = r.stakes;
  row.profit = r.profit;
  row.expected = r.expected;
  row.baseline = r.baseline;
  row.mean = r.mean;
  row.p = r.p;
  return row;
}

}  // namespace

// The shared portfolio count starts from the first line. Any line with a different count drops it
// to zero, so the total then sums no portfolios. For example, lines with 1000, 1000 and 0
// portfolios (the last had no baseline) give a total with none.
EvaluationView MakeEvaluationView(const std::vector<LineEvaluation>& lines, int draws) {
  EvaluationView view;
  view.draws = draws;
  std::vector<long double> upper, lower;
  // These are indices into view.rows, so each corrected judgement returns to the row it came from.
  std::vector<size_t> compared;
  LineEvaluation total;
  size_t portfolios = lines.empty() ? 0 : lines.front().portfolios.size();
  for (const LineEvaluation& e : lines) {
    const EvaluationRow r = RowOf(e);
    EvaluationViewRow row = ViewRowOf(r);
    row.portfolios = e.portfolios;
    if (row.baseline) {
      compared.push_back(view.rows.size());
      upper.push_back(r.p);
      // The lower tail, the share at most as good, decides Worse. The row's own p stays the
      // uncorrected upper one.
      lower.push_back(PortfolioShare(e.portfolios, e.profit, false));
    }
    if (e.portfolios.size() != portfolios) portfolios = 0;
    total.stakes += e.stakes;
    total.profit = SaturatingAdd(total.profit, e.profit);
    total.expected = SaturatingAdd(total.expected, e.expected);
    view.rows.push_back(std::move(row));
  }
  const std::vector<Judgement> judged = JudgeLines(upper, lower);
  // JudgeLines gets upper and lower of equal size, so judged has exactly one entry per compared
  // line.
  for (size_t k = 0; k < compared.size(); ++k) view.rows[compared[k]].judgement = judged[k];
  view.compared = int(compared.size());

  // The r-th portfolios of the lines are drawn apart: their sum is a random
  // portfolio of the whole scenario's cost.
  total.portfolios.assign(portfolios, 0);
  for (const LineEvaluation& e : lines)
    for (size_t i = 0; i < portfolios; ++i) total.portfolios[i] = SaturatingAdd(total.portfolios[i], e.portfolios[i]);
  // Only stakes, profit, expected and the portfolios are summed into `total`. Its cost and
  // winnings stay zero and are not shown.
  const EvaluationRow t = RowOf(total);
  EvaluationViewRow row = ViewRowOf(t);
  row.total = true;
  row.line = 0;
  // The comment counts every line, including those that had no portfolios.
  row.comment = Fmt("строк: %d", int(lines.size()));
  if (row.baseline) row.judgement = JudgeOne(t.p, PortfolioShare(total.portfolios, total.profit, false));
  row.portfolios = std::move(total.portfolios);
  view.rows.push_back(std::move(row));
  // When no line was compared, the total has no portfolios either: a line with none sets the
  // shared count to zero. So compared > 0 also stands for the total's baseline.
  view.caution = CautionText(view.compared, draws, view.compared > 0);
  return view;
}

std::vector<std::string> EvaluationViewTitles() {
  return {"Строка", "Комментарий", "Ставок", "Прибыль", "Ожидаемая прибыль", "Среднее случайных", "p", "Вывод"};
}

// The p column shows the row's uncorrected upper p, while a line's verdict text rests on the
// Holm-corrected p.
std::vector<std::string> EvaluationViewCells(const EvaluationViewRow& r) {
  std::vector<std::string> cells{r.total ? "Итого" : std::to_string(r.line), r.comment, std::to_string(r.stakes),
                                 MoneyText(r.profit), MoneyText(r.expected)};
  if (r.baseline) {
    cells.insert(cells.end(), {MoneyText(r.mean), TablePText(r.p), r.judgement.text});
  } else {
    cells.insert(cells.end(), {"", "", VerdictText(Verdict::None, 1)});
  }
  return cells;
}

Histogram HistogramOf(const std::vector<Currency>& values, Currency profit, int bins) {
  Histogram h;
  if (values.empty()) return h;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // The profit widens the range, so the marked bin always exists even when the profit lies beyond
  // every portfolio.
  const Currency low = std::min(*lo, profit), high = std::max(*hi, profit);
  bins = std::max(bins, 1);
  // Whole money units per bin, rounded up so that `bins` of them cover the range.
  const __int128 span = __int128(high) - low + 1;
  const __int128 width = (span + bins - 1) / bins;
  h.low = low;
  h.width = Currency(width);
  h.counts.assign(size_t((span + width - 1) / width), 0);
  // low is the minimum of all the values and the profit, so the offset is never negative. The
  // largest value falls in the last bin: 99 goes to (99 - 0) / 4 = 24.
  auto bin = [&](Currency v) { return size_t((__int128(v) - low) / width); };
  for (Currency v : values) ++h.counts[bin(v)];
  h.marked = int(bin(profit));
  return h;
}

std::string HistogramNote(const EvaluationViewRow& row) {
  std::string who = row.total ? std::string("Итого") : Fmt("Строка %d", row.line);
  if (!row.total && !row.comment.empty()) who += " (" + row.comment + ")";
  who += ": прибыль " + MoneyText(row.profit);
  if (!row.baseline) return who + "; случайных портфелей нет.";
  int64_t atLeast = 0;
  // Counts the portfolios with a profit at least the row's. This is the upper tail without the +1
  // that p adds.
  for (Currency x : row.portfolios) atLeast += x >= row.profit;
  return who + Fmt("; случайных портфелей: %lld, прибыль не меньше у %lld из них.",
                   static_cast<long long>(row.portfolios.size()), static_cast<long long>(atLeast));
}

}  // namespace px
