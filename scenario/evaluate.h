// A scenario held against chance. Its test is replayed on a scratch copy
// (the user's stakes, ratings, logs and combination list are never
// touched), the stakes each line made are summed, and each line is compared
// with random portfolios of equal cost (stakes/baseline.h).
//
// The printed table is a pure function of its line rows: the total row and
// the corrected p are made from the rows as printed, so several runs over
// parts of a scenario, merged, print exactly what one run prints.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "scenario/run.h"

namespace px {

class StakeStore;

// One scenario line's stakes over the run.
struct LineEvaluation {
  int line = 0;  // 1-based, as in the stake comments
  std::string comment;
  int64_t stakes = 0;  // simple lines: an extended stake of k numbers is C(k,5)
  Currency cost = 0;
  Currency winnings = 0;
  Currency profit = 0;
  Currency expected = 0;         // the exact expectation of that many simple stakes
  std::vector<int64_t> perDraw;  // simple lines at each draw, oldest first
  // The profit of each random portfolio, in portfolio order; empty without
  // a baseline.
  std::vector<Currency> portfolios;
};

// A line's figures as printed.
struct EvaluationRow {
  int line = 0;
  std::string comment;
  int64_t stakes = 0;
  Currency cost = 0, winnings = 0, profit = 0, expected = 0;
  bool baseline = false;  // the next three are known
  Currency mean = 0;      // of the portfolios' profits
  Currency deviation = 0;  // their standard deviation
  long double p = 1;      // (1 + portfolios at least as good) / (portfolios + 1)
};

struct EvaluationTotal {
  int lines = 0;  // lines compared
  int64_t stakes = 0;
  Currency cost = 0, winnings = 0, profit = 0, expected = 0;
  bool baseline = false;
  Currency mean = 0, deviation = 0;  // of the sum of independent portfolios
  long double bestCorrected = 1;     // the smallest corrected p
};

// (1 + k) / (R + 1) for the k of `portfolios` whose profit is at least
// (atLeast) or at most (!atLeast) `profit`.
long double PortfolioShare(const std::vector<Currency>& portfolios, Currency profit, bool atLeast);
EvaluationRow RowOf(const LineEvaluation& line);
// Holm's step-down correction of the rows' p, in row order.
std::vector<long double> HolmCorrected(const std::vector<long double>& p);
EvaluationTotal TotalOf(const std::vector<EvaluationRow>& rows);

// The tool's TSV: the title row, one row per line in line order, the total.
std::vector<std::string> EvaluationTitles();
std::vector<std::vector<std::string>> EvaluationTable(std::vector<EvaluationRow> rows);
// Reads the line rows back from that TSV (title and total rows are
// skipped). Throws Error naming the row that is not one.
std::vector<EvaluationRow> ParseEvaluationTable(std::string_view text);
// "p" as printed: six decimals.
std::string PText(long double p);

// Sums, line by line, the stakes of `store` from record `from` on. Every
// non-empty line of `lines` in first..last (1-based) gets a row, also one
// that made no stake. An unchecked stake counts its cost and wins nothing.
// Whether a run of `lines` made r: a scenario stake whose comment names one
// of the lines by its number and its comment. A second test over the same
// draws would make its stakes again.
bool IsStakeOfLines(const StakeRecord& r, const std::vector<std::string>& lines);

std::vector<LineEvaluation> CollectLines(StakeStore& store, int64_t from, const std::vector<std::string>& lines,
                                         int first, int last, const TConfigData& config);
// Adds the expectation and, for count > 0, `count` random portfolios to each line.
void AddBaseline(std::vector<LineEvaluation>& lines, const TConfigData& config, int count, uint64_t seed,
                 int threads = 0);

struct EvaluateOptions {
  int count = 0;      // test passes: offsets count..1
  int first = 1;      // the lines run, 1-based, inclusive
  int last = 0;       // 0: to the end
  int baseline = 1000;
  uint64_t seed = 0;  // the run's choices and the portfolios
  int threads = 0;    // 0: every core
};

struct Evaluation {
  RunResult run;
  std::vector<LineEvaluation> lines;
};

// What the run reads. It writes only in `scratchDir`: a stakes store of its
// own, which starts from the user's stakes (`existing`, when given) only
// when a line stakes new combinations only; with the full-set comparison on,
// copies of the full-set files and of the window state that records them
// (`fullSetRecord`). It has a combination set of its own too.
struct EvaluateSetup {
  Env& env;
  Host& host;
  std::string dataDir;
  std::string scratchDir;
  const DrawArchive& archive;
  const TStatList& registry;
  SystemSource* systems = nullptr;
  RunObserver* observer = nullptr;
  FormSettings* fullSetRecord = nullptr;
  RunSettings settings{};
  StakeStore* existing = nullptr;
  // Told the run's state when the run begins and null when it has ended, so
  // that a frame can answer whether a run is going on.
  std::function<void(const RunControl*)> running{};
};

// Lines outside first..last are run as blank lines, so the comments keep
// their numbers. Throws Error when the scratch folder cannot be used.
Evaluation EvaluateScenario(EvaluateSetup& setup, const std::vector<std::string>& lines,
                            const EvaluateOptions& options);

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes. Throws Error when none can be made.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// "A-B", "A-" or "A" into a 1-based inclusive range (last 0: to the end).
// Throws Error("Некорректный диапазон строк: %s!").
std::pair<int, int> ParseLineRange(const std::string& text);
// The lines with those outside first..last blanked.
std::vector<std::string> LinesInRange(const std::vector<std::string>& lines, int first, int last);

}  // namespace px
