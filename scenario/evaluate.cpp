/*
 * Evaluates a scenario by running its lines into a scratch stakes store and totalling what each
 * line staked, won and lost. EvaluateScenario prepares the store and the full-set copies, runs
 * ScenarioRunner over the chosen lines, and then CollectLines reads back only the records the run
 * wrote, grouping them by the line number in each stake's comment. AddBaseline then adds the
 * expected profit and the profits of random portfolios. RowOf and TotalOf turn these into rows,
 * mean, deviation and p, and EvaluationTable prints them with Holm-corrected p.
 * ParseEvaluationTable reads that printed text back, and EvaluationTable prints the rows it
 * returns byte for byte the same.
 */
#include "scenario/evaluate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "combs/combination_set.h"
#include "core/arith.h"
#include "core/env.h"
#include "core/host.h"
#include "core/errors.h"
#include "core/form_settings.h"
#include "core/text.h"
#include "scenario/scenario_line.h"
#include "scenario/variants.h"
#include "stakes/baseline.h"
#include "stakes/odds.h"
#include "stakes/stake_store.h"
#include "stats/stat_list.h"

namespace px {

namespace {

// The first cell of the total row; ParseEvaluationTable skips any row that starts with it, because
// totals are always recomputed.
constexpr const char* kTotal = "Итого";
// Lines longer than this in a table to merge are not ours.
constexpr size_t kMaxRowBytes = 4096;

// As MoneyText shows it: to the cent, halves away from zero.
Currency Cents(Currency v) { return ClampedCurrency(RoundedQuotient(v, 100) * 100); }

// "-12.34" (at most four decimals) to money units.
std::optional<Currency> ParseMoney(std::string_view text) {
  // Money units are ten-thousandths: "-12.34" gives whole "12" and fraction "34" padded to "3400",
  // so 123400, then -123400. Fourteen whole digits plus four decimals stay within int64. "12.",
  // ".5", "-" and "+1" are all rejected.
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (whole.empty() || whole.size() > 14 || fraction.size() > 4) return std::nullopt;
  if (dot != std::string_view::npos && fraction.empty()) return std::nullopt;
  int64_t units = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    units = units * 10 + (c - '0');
  }
  for (size_t i = 0; i < 4; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    units = units * 10 + (c - '0');
  }
  return negative ? -units : units;
}

// Only plain decimals in [0, 1] are accepted; exponent forms and commas are refused, so a p reads
// back only in the form PText writes.
std::optional<long double> ParseP(std::string_view text) {
  const auto p = ParseDecimal(text);
  if (!p || *p < 0 || *p > 1 || text.find_first_of("eE,") != std::string_view::npos) return std::nullopt;
  return p;
}

// The line number of a scenario stake's comment "%.2d.%.3d: ...".
int LineOfComment(const std::string& comment) {
  // "03.012: text" gives 3. A missing dot, a leading dot, more than six characters before it or an
  // unreadable number gives 0, which matches no line because lines start at 1.
  const size_t dot = comment.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 6) return 0;
  return ParseInt32(std::string_view(comment).substr(0, dot)).value_or(0);
}

}  // namespace

// Six fixed decimals; EvaluationTable rounds every p through this text so that printed and re-read
// figures agree.
std::string PText(long double p) { return Fmt("%.6Lf", p); }

// The +1 on both sides counts the actual result as one of the portfolios, so the share is never 0.
// For example, 4 of 99 portfolios at least as good gives 5/100 = 0.05. An empty list gives 1.
long double PortfolioShare(const std::vector<Currency>& portfolios, Currency profit, bool atLeast) {
  int64_t k = 0;
  for (Currency x : portfolios) k += atLeast ? x >= profit : x <= profit;
  return static_cast<long double>(1 + k) / static_cast<long double>(portfolios.size() + 1);
}

EvaluationRow RowOf(const LineEvaluation& line) {
  EvaluationRow row;
  row.line = line.line;
  row.comment = line.comment;
  row.stakes = line.stakes;
  row.cost = line.cost;
  row.winnings = line.winnings;
  row.profit = line.profit;
  row.expected = line.expected;
  // Without random portfolios the row has no baseline, and mean, deviation and p keep the row's
  // defaults.
  if (!line.portfolios.empty()) {
    row.baseline = true;
    // The sum is built in __int128 so that many large profits cannot overflow before
    // RoundedQuotient rounds the mean.
    const auto r = static_cast<__int128>(line.portfolios.size());
    __int128 sum = 0;
    for (Currency x : line.portfolios) sum += x;
    row.mean = ClampedCurrency(RoundedQuotient(sum, r));
    long double squares = 0;
    const long double mean = static_cast<long double>(sum) / static_cast<long double>(r);
    for (Currency x : line.portfolios) squares += (static_cast<long double>(x) - mean) * (static_cast<long double>(x) - mean);
    // This is the sample deviation, dividing by r - 1; a single portfolio has no spread, so it
    // gives 0.
    row.deviation =
        r > 1 ? ClampedCurrency(static_cast<__int128>(std::nearbyintl(std::sqrt(squares / static_cast<long double>(r - 1))))) : 0;
    // A one-sided p: the share of random portfolios whose profit is at least the line's own
    // profit.
    row.p = PortfolioShare(line.portfolios, line.profit, true);
  }
  return row;
}

// Holm step-down. The p values are sorted ascending, the k-th (from 0) is multiplied by m - k and
// capped at 1, and a running maximum keeps the results monotone. For {0.04, 0.01, 0.03}: 3·0.01 =
// 0.03, then 2·0.03 = 0.06, then 0.04 is raised to 0.06, giving {0.06, 0.03, 0.06}. The stable
// sort keeps ties in input order.
std::vector<long double> HolmCorrected(const std::vector<long double>& p) {
  const size_t m = p.size();
  std::vector<size_t> order(m);
  for (size_t i = 0; i < m; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return p[a] < p[b]; });
  std::vector<long double> corrected(m);
  long double running = 0;
  for (size_t k = 0; k < m; ++k) {
    running = std::max(running, std::min<long double>(1, static_cast<long double>(m - k) * p[order[k]]));
    corrected[order[k]] = running;
  }
  return corrected;
}

EvaluationTotal TotalOf(const std::vector<EvaluationRow>& rows) {
  EvaluationTotal t;
  t.lines = int(rows.size());
  __int128 stakes = 0, cost = 0, winnings = 0, profit = 0, expected = 0, mean = 0;
  long double variance = 0;
  std::vector<long double> p;
  // The total has a baseline only when there is at least one row and every row has one.
  t.baseline = !rows.empty();
  for (const EvaluationRow& r : rows) {
    stakes += r.stakes;
    cost += r.cost;
    winnings += r.winnings;
    profit += r.profit;
    expected += r.expected;
    t.baseline = t.baseline && r.baseline;
    mean += r.mean;
    variance += static_cast<long double>(r.deviation) * static_cast<long double>(r.deviation);
    p.push_back(r.p);
  }
  // Sums are kept in __int128 and clamped only at the end; the stake count is capped at INT64_MAX.
  t.stakes = int64_t(std::min<__int128>(stakes, INT64_MAX));
  t.cost = ClampedCurrency(cost);
  t.winnings = ClampedCurrency(winnings);
  t.profit = ClampedCurrency(profit);
  t.expected = ClampedCurrency(expected);
  if (t.baseline) {
    // Each line's portfolios are drawn apart from the others': their
    // variances add.
    t.mean = ClampedCurrency(mean);
    // The total deviation is the square root of the summed per-line variances.
    t.deviation = ClampedCurrency(static_cast<__int128>(std::nearbyintl(std::sqrt(variance))));
    // bestCorrected starts from the total's default and ends up as the smallest Holm-corrected p
    // across all lines.
    for (long double c : HolmCorrected(p)) t.bestCorrected = std::min(t.bestCorrected, c);
  }
  return t;
}

std::vector<std::string> EvaluationTitles() {
  return {"Строка",  "Комментарий", "Ставок",           "Стоимость",       "Выигрыш", "Прибыль",
          "Ожидаемая прибыль", "Среднее случайных", "Откл. случайных", "p",       "p с поправкой Холма"};
}

std::vector<std::vector<std::string>> EvaluationTable(std::vector<EvaluationRow> rows) {
  // Rows are ordered by line number; the stable sort keeps rows with the same line in their given
  // order.
  std::stable_sort(rows.begin(), rows.end(), [](const EvaluationRow& a, const EvaluationRow& b) { return a.line < b.line; });
  // Everything below works on the figures as printed, so a table read back
  // and printed again is the same, byte for byte.
  for (EvaluationRow& r : rows) {
    // Figures are rounded to cents and p to its six printed decimals before Holm and the totals
    // are computed. A p whose printed form does not read back is counted as 1.
    for (Currency* v : {&r.cost, &r.winnings, &r.profit, &r.expected, &r.mean, &r.deviation}) *v = Cents(*v);
    r.p = ParseP(PText(r.p)).value_or(1);
  }
  std::vector<long double> p;
  for (const EvaluationRow& r : rows) p.push_back(r.p);
  const std::vector<long double> corrected = HolmCorrected(p);
  const EvaluationTotal t = TotalOf(rows);
  std::vector<std::vector<std::string>> table;
  for (size_t i = 0; i < rows.size(); ++i) {
    const EvaluationRow& r = rows[i];
    std::vector<std::string> row{std::to_string(r.line),  r.comment,           std::to_string(r.stakes),
                                 MoneyText(r.cost),       MoneyText(r.winnings), MoneyText(r.profit),
                                 MoneyText(r.expected)};
    // Baseline columns are filled only when every row has a baseline; otherwise all four are blank
    // in every row, which ParseEvaluationTable requires.
    if (r.baseline && t.baseline) {
      row.insert(row.end(), {MoneyText(r.mean), MoneyText(r.deviation), PText(r.p), PText(corrected[i])});
    } else {
      row.insert(row.end(), {"", "", "", ""});
    }
    table.push_back(std::move(row));
  }
  std::vector<std::string> total{kTotal,
                                 Fmt("строк: %d", t.lines),
                                 std::to_string(t.stakes),
                                 MoneyText(t.cost),
                                 MoneyText(t.winnings),
                                 MoneyText(t.profit),
                                 MoneyText(t.expected)};
  // The total row leaves its raw p cell empty and shows the smallest corrected p in the last
  // column.
  if (t.baseline)
    total.insert(total.end(), {MoneyText(t.mean), MoneyText(t.deviation), "", PText(t.bestCorrected)});
  else
    total.insert(total.end(), {"", "", "", ""});
  table.push_back(std::move(total));
  return table;
}

// Blank lines and a trailing '\r' are skipped. The first remaining line must equal the titles
// exactly, and the total row is ignored. The counter includes blank lines, so error messages name
// the physical line.
std::vector<EvaluationRow> ParseEvaluationTable(std::string_view text) {
  std::vector<EvaluationRow> rows;
  const std::vector<std::string> titles = EvaluationTitles();
  size_t number = 0;
  bool titled = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // Over-long lines are refused before they are split.
    if (line.size() > kMaxRowBytes) throw Error(Fmt("Строка %d таблицы оценки слишком длинная!", int(number)));
    std::vector<std::string> f = SplitAny(line, "\t", false);
    if (!titled) {
      if (f != titles) throw Error("Это не таблица оценки сценария: заголовок не совпадает!");
      titled = true;
      continue;
    }
    auto bad = [&] { return Error(Fmt("Некорректная строка %d таблицы оценки!", int(number))); };
    if (f.size() != titles.size()) throw bad();
    if (f[0] == kTotal) continue;
    EvaluationRow r;
    const auto lineNo = ParseInt32(f[0]);
    const auto stakes = ParseInt64(f[2]);
    // Line numbers start at 1 and stake counts cannot be negative.
    if (!lineNo || *lineNo < 1 || !stakes || *stakes < 0) throw bad();
    r.line = *lineNo;
    r.comment = f[1];
    r.stakes = *stakes;
    Currency* money[] = {&r.cost, &r.winnings, &r.profit, &r.expected};
    for (size_t i = 0; i < 4; ++i) {
      const auto v = ParseMoney(f[3 + i]);
      if (!v) throw bad();
      *money[i] = *v;
    }
    // A non-empty mean cell marks a baseline row. Without one, the deviation and both p cells must
    // also be empty.
    r.baseline = !f[7].empty();
    if (r.baseline) {
      const auto mean = ParseMoney(f[7]), deviation = ParseMoney(f[8]);
      const auto p = ParseP(f[9]);
      // The Holm cell is checked but not kept, because EvaluationTable recomputes it from the p
      // values.
      if (!mean || !deviation || *deviation < 0 || !p || !ParseP(f[10])) throw bad();
      r.mean = *mean;
      r.deviation = *deviation;
      r.p = *p;
    } else if (!f[8].empty() || !f[9].empty() || !f[10].empty()) {
      throw bad();
    }
    rows.push_back(std::move(r));
  }
  // Text that is empty or only blank lines fails with the same header error.
  if (!titled) throw Error("Это не таблица оценки сценария: заголовок не совпадает!");
  return rows;
}

// A stake belongs to the lines only when it is a scenario stake, its comment parses, its line is
// within 1..size and is not a separator, and the trimmed comment of that line equals the stake's
// comment part.
bool IsStakeOfLines(const StakeRecord& r, const std::vector<std::string>& lines) {
  if (r.kind != uint8_t(StakeKind::Scenario)) return false;
  const std::optional<StakeCommentParts> c = ParseStakeComment(r.comment);
  if (!c || c->line < 1 || size_t(c->line) > lines.size()) return false;
  const std::string& line = lines[size_t(c->line - 1)];
  return !IsSeparatorLine(line) && Trim(ParseLineText(line).comment) == c->comment;
}

std::vector<LineEvaluation> CollectLines(StakeStore& store, int64_t from, const std::vector<std::string>& lines,
                                         int first, int last, const TConfigData& config) {
  std::vector<LineEvaluation> result;
  std::map<int, size_t> index;
  // A last of 0 or less means up to the last line. Separators get no slot, and index maps each
  // line number to its slot.
  const int end = last > 0 ? std::min<int>(last, int(lines.size())) : int(lines.size());
  for (int n = std::max(first, 1); n <= end; ++n) {
    const std::string& text = lines[size_t(n - 1)];
    if (IsSeparatorLine(text)) continue;
    LineEvaluation e;
    e.line = n;
    e.comment = ParseLineText(text).comment;
    index[n] = result.size();
    result.push_back(std::move(e));
  }
  std::vector<std::map<int32_t, int64_t>> perDraw(result.size());
  std::vector<__int128> cost(result.size()), won(result.size());
  // Only records from `from` on are read, which are the ones the run wrote. Blank rows and records
  // with fewer than kDrawSize numbers are skipped.
  for (int64_t i = std::max<int64_t>(from, 0); i < store.RecordCount(); ++i) {
    const StakeRecord r = store.ReadRecord(i);
    if (r.IsBlankRow() || r.numbers.count < kDrawSize) continue;
    const auto at = index.find(LineOfComment(r.comment));
    if (at == index.end()) continue;
    const size_t k = at->second;
    // A record of n numbers counts as Binomial(n, kDrawSize) simple stakes, and its price
    // saturates instead of overflowing.
    const int64_t simple = Binomial(r.numbers.count, kDrawSize);
    const Currency price = SaturatingMul(simple, config.Cost);
    result[k].stakes += simple;
    perDraw[k][r.drawNumber] += simple;
    cost[k] += price;
    // The profit the check wrote is the winnings less the cost.
    if (r.checked != 0) won[k] += __int128(r.profit) + price;
  }
  for (size_t k = 0; k < result.size(); ++k) {
    result[k].cost = ClampedCurrency(cost[k]);
    result[k].winnings = ClampedCurrency(won[k]);
    result[k].profit = ClampedCurrency(won[k] - cost[k]);
    // The std::map keeps draw numbers ascending, so perDraw lists stakes per draw in draw order.
    for (const auto& [draw, n] : perDraw[k]) result[k].perDraw.push_back(n);
  }
  return result;
}

void AddBaseline(std::vector<LineEvaluation>& lines, const TConfigData& config, int count, uint64_t seed,
                 int threads) {
  for (LineEvaluation& e : lines) {
    e.expected = ExpectedProfitOf(config, e.stakes);
    // A count of 0 leaves portfolios empty, so RowOf gives the line no baseline.
    e.portfolios = count > 0 ? RandomPortfolioProfits(config, e.perDraw, count, seed, e.line, threads)
                             : std::vector<Currency>{};
  }
}

ScratchFolder::ScratchFolder() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "pentalux-evaluate-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the folder it created.
  if (ec || !mkdtemp(pattern.data())) throw Error("Не удалось создать временную папку для оценки сценария!");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The whole folder tree is removed, and any error is ignored through ec.
  std::filesystem::remove_all(path_, ec);
}

// "5" gives {5, 5}, "5-" gives {5, 0} (to the end) and "5-9" gives {5, 9}; "9-5" and "0" throw.
std::pair<int, int> ParseLineRange(const std::string& text) {
  const size_t dash = text.find('-');
  const auto first = ParseInt32(text.substr(0, dash));
  std::optional<int32_t> last = 0;
  if (dash == std::string::npos)
    last = first;
  else if (dash + 1 < text.size())
    last = ParseInt32(text.substr(dash + 1));
  if (!first || *first < 1 || !last || (*last != 0 && *last < *first))
    throw Error(Fmt("Некорректный диапазон строк: %s!", text.c_str()));
  return {*first, *last};
}

std::vector<std::string> LinesInRange(const std::vector<std::string>& lines, int first, int last) {
  std::vector<std::string> result = lines;
  for (size_t i = 0; i < result.size(); ++i) {
    const int n = int(i) + 1;
    // Lines outside the range are emptied, not erased, so positions still match line numbers.
    if (n < first || (last > 0 && n > last)) result[i].clear();
  }
  return result;
}

Evaluation EvaluateScenario(EvaluateSetup& setup, const std::vector<std::string>& lines,
                            const EvaluateOptions& options) {
  const std::vector<std::string> run = LinesInRange(lines, options.first, options.last);
  bool newOnly = false;
  // Any line asking for new stakes only turns on copying of existing stakes. A line that fails to
  // parse here is left for the run to report.
  for (const std::string& text : run) {
    if (IsSeparatorLine(text)) continue;
    try {
      newOnly = newOnly || ParseLine(text, setup.registry).options.newOnly;
    } catch (const std::exception&) {
      // The run reports the line; it stakes nothing.
    }
  }
  setup.env.MakeDirs(setup.scratchDir);
  StakeStore scratch(setup.env, setup.host, setup.scratchDir);
  scratch.Open();
  // Only "new stakes only" looks at what was staked before.
  if (newOnly && setup.existing && setup.existing->IsOpen()) {
    for (int64_t i = 0; i < setup.existing->RecordCount(); ++i)
      if (!Report(setup.host, scratch.WriteRecord(setup.existing->ReadRecord(i), 0, true)))
        throw Error("Не удалось скопировать ставки для оценки сценария!");
  }
  // Records present before the run are excluded from the evaluation through this start index.
  const int64_t from = scratch.RecordCount();

  // The full-set files are rebuilt where they are stale, and the window
  // state records what for: the run reads copies of both.
  std::string runDir = setup.dataDir;
  std::optional<FormSettings> record;
  // With full sets enabled, the run works in the scratch folder on copies of the regular files in
  // Prefetchs and of the window-state file.
  if (setup.settings.prefetchsEnabled) {
    runDir = setup.scratchDir;
    const std::string source = JoinPath(setup.dataDir, "Prefetchs"), copy = JoinPath(runDir, "Prefetchs");
    setup.env.MakeDirs(copy);
    for (const std::string& name : setup.env.ListDir(source)) {
      const std::string path = JoinPath(source, name);
      if (setup.env.ResolveWrite(path).kind == PathKind::Regular)
        setup.env.WriteFile(JoinPath(copy, name), setup.env.ReadFile(path));
    }
    if (setup.fullSetRecord) {
      record.emplace(setup.env, JoinPath(runDir, "evaluate.frm"));
      if (setup.env.Exists(setup.fullSetRecord->Path()))
        setup.env.WriteFile(record->Path(), setup.env.ReadFile(setup.fullSetRecord->Path()));
    }
  }

  CombinationSet combs(&setup.host);
  combs.Init(kCapacity);
  const GameConfig& config = setup.registry.Config();
  Report(setup.host, GenerateSet(combs, setup.env, true, config.CombsGenerateMode, config.CombsGenerateParameters));
  int offset = 0;
  // The run sets filter weights on its registry's configuration: a copy of
  // its own keeps the caller's untouched.
  TStatList registry = setup.registry;
  RunContext ctx{setup.env, setup.host, runDir, setup.archive, registry, combs, scratch};
  ctx.systems = setup.systems;
  ctx.observer = setup.observer;
  ctx.fullSetRecord = record ? &*record : nullptr;
  // The runner reads and sets offset through these lambdas, and it is destroyed at the end of the
  // block below, before offset goes out of scope.
  ctx.offset = [&offset] { return offset; };
  ctx.setOffset = [&offset](int o) { offset = o; };
  ctx.settings = setup.settings;
  ctx.settings.scriptLogEnabled = false;

  Evaluation result;
  {
    ScenarioRunner runner(std::move(ctx));
    runner.Seed(options.seed);
    // The caller gets the run's control while it runs and nullptr afterwards, even when the test
    // throws.
    if (setup.running) setup.running(&runner.Control());
    try {
      result.run = runner.Test(run, options.count);
    } catch (...) {
      if (setup.running) setup.running(nullptr);
      throw;
    }
    if (setup.running) setup.running(nullptr);
  }
  // The full lines with the same first and last are used, so the range matches the run's emptied
  // copy.
  result.lines = CollectLines(scratch, from, lines, options.first, options.last, config.data);
  scratch.Close();
  AddBaseline(result.lines, config.data, options.baseline, options.seed, options.threads);
  return result;
}

}  // namespace px
