/*
 * Runs a scenario's lines against the draw archive and stakes what the filters leave. A forecast
 * makes one pass at the current offset; a test makes passes at offsets count..1. In each pass
 * every non-separator line is parsed and its filter variants generated. Each variant builds a
 * start list of combinations, applies its filter parts one table row at a time, and turns what
 * remains into stakes. A run-wide stop flag is polled by every loop through CheckStop; that call
 * also pumps host events and turns a host stop request into the flag. Run brings back the offset
 * after a completed test. RunAllLines saves and restores the config's weight coefficients, which
 * each filter may override.
 */
#include "scenario/run.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <new>
#include <optional>
#include <unordered_set>

#include "combs/combination_set.h"
#include "core/archive.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/text.h"
#include "stakes/ratings.h"
#include "stakes/stake_store.h"
#include "stakes/systems.h"
#include "stats/custom_stat.h"
#include "stats/filter.h"
#include "stats/prefetch.h"
#include "stats/stat_list.h"
#include "stats/stat_table.h"

namespace px {

namespace {

const char* const kEqualsLine =
    "==============================================================================================";
const char* const kDashLine =
    "----------------------------------------------------------------------------------------------";
const char* const kStartLine =
    "### ЗАПУСК СЦЕНАРИЯ ##########################################################################";
const char* const kEndLine =
    "### ЗАВЕРШЕНИЕ СЦЕНАРИЯ ######################################################################";
const char* const kInterruptedLine =
    "### ВЫПОЛНЕНИЕ СЦЕНАРИЯ ПРЕРВАНО #############################################################";
const char* const kRunning = "Выполнение сценария...";
const char* const kGenerating = "Создание всех вариантов фильтров...";

// A steady clock, so changing the wall clock does not skew the pump interval.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How often a poll for the stop lets the window run its events: often enough
// for a click to feel immediate, rarely enough to cost nothing.
constexpr int64_t kPumpMs = 20;

// A row for the run log, the only place a run shows its cells.
std::string RowText(const StatRow& r) {
  auto cell = [&](int column) { return CellText(r, column); };
  return Fmt("< [%s] кол-во: %s (%s %%), отклонение: %s (%s %%), глубина: %s (%s %%), вес: %s >", r.caption.c_str(),
             cell(kColCount).c_str(), cell(kColCountPct).c_str(), cell(kColDeviation).c_str(),
             cell(kColDeviationPct).c_str(), cell(kColDepth).c_str(), cell(kColDepthPct).c_str(),
             cell(kColWeight).c_str());
}

}  // namespace

// Until Seed is called, the generator starts from random_device, so unseeded runs choose
// differently each time.
ScenarioRunner::ScenarioRunner(RunContext context)
    : ctx_(std::move(context)), log_(ctx_.env, ctx_.host, ctx_.dataDir), rng_(std::random_device{}()) {}

ScenarioRunner::~ScenarioRunner() = default;

// Once seeded, every line reseeds from LineSeed, and MakeStakes no longer draws fresh entropy.
void ScenarioRunner::Seed(uint64_t seed) {
  seed_ = seed;
  rng_.seed(seed);
  seeded_ = true;
}

// Offset and line are cut to 32 bits and then widened, so a negative offset is not sign-extended.
// The same seed, offset and line always give the same stream, whichever lines ran before.
uint64_t LineSeed(uint64_t seed, int offset, int line) {
  // splitmix64 over the three, so neighbouring lines and offsets get
  // unrelated streams.
  uint64_t z = seed;
  for (uint64_t part : {uint64_t(uint32_t(offset)), uint64_t(uint32_t(line))}) {
    z += 0x9E3779B97F4A7C15ULL + part;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
  }
  return z;
}

void ScenarioRunner::RequestStop() {
  // Acts only during a run and only once, so the interrupted line is written a single time.
  if (!control_.running_ || control_.stopping_) return;
  Write(kInterruptedLine);
  control_.stopping_ = true;
}

// Events are pumped at most every kPumpMs. The flag returned can also have been set by Fail, by
// the Stop stake mode or by a failed append, not only by the host.
bool ScenarioRunner::CheckStop() {
  const int64_t now = NowMs();
  if (now - lastPumpMs_ >= kPumpMs) {
    lastPumpMs_ = now;
    ctx_.host.ProcessEvents();
  }
  if (!control_.stopping_ && ctx_.host.StopRequested()) RequestStop();
  return control_.stopping_;
}

void ScenarioRunner::ShowStatus() {
  if (ctx_.observer) ctx_.observer->Status(status_);
  // ShowStatus pumps events itself, so it restarts the interval that CheckStop measures.
  lastPumpMs_ = NowMs();
  ctx_.host.ProcessEvents();
}

void ScenarioRunner::SetStatus(int line, const std::string& text) {
  status_.line = line;
  status_.text = text;
  ShowStatus();
}

void ScenarioRunner::Fail(const std::string& text) {
  control_.stopping_ = true;
  // Only the first error is kept in the result. Later ones are still shown to the person.
  if (!result_.failed) {
    result_.failed = true;
    result_.error = text;
  }
  ctx_.host.ShowError(text);
}

RunResult ScenarioRunner::Forecast(const std::vector<std::string>& lines) { return Run(lines, 0); }

// A test always makes at least one pass. Forecast's 0 is what selects the single pass at the
// current offset.
RunResult ScenarioRunner::Test(const std::vector<std::string>& lines, int n) { return Run(lines, std::max(n, 1)); }

RunResult ScenarioRunner::Run(const std::vector<std::string>& lines, int testCount) {
  // Pumped events can call Run again during a run; such a call returns an empty result and changes
  // nothing.
  if (control_.running_) return {};
  result_ = RunResult{};
  // Running before the first status text: that already lets a "Стоп" in.
  control_.running_ = true;
  control_.stopping_ = false;
  StatusScope busyText(ctx_.host, kRunning);
  log_.enabled = ctx_.settings.scriptLogEnabled;
  if (log_.enabled) {
    log_.Start();
    Write(kStartLine);
  }
  status_ = RunStatus{testCount > 0 ? 0 : 1, 0, 0, kRunning, std::max(testCount, 0)};
  // Each method index maps to its list text. Methods that MethodList leaves out stay empty, and
  // ApplyPart refuses them.
  selector_.assign(size_t(ctx_.registry.Count()), std::string());
  for (const MethodListItem& item : MethodList(ctx_.registry, false)) selector_[size_t(item.method)] = item.text;
  if (ctx_.observer) ctx_.observer->RunningChanged(true);
  ShowStatus();

  const int savedOffset = ctx_.offset();
  // The rating is saved at every check but waits for the disk once per pass.
  if (ctx_.ratings) ctx_.ratings->BeginRun();
  // In a test each pass checks for a stop before running its lines; a forecast runs its lines
  // unconditionally. The ratings are synced to disk once per pass.
  auto pass = [&](int offset) {
    Write(kEqualsLine);
    Write(Fmt("=== Выполнение сценария для смещения %.6d ==================================================", offset));
    Write(kEqualsLine);
    ++result_.cycles;
    if (testCount > 0 && CheckStop()) return;
    RunAllLines(lines);
    if (ctx_.ratings) Report(ctx_.host, ctx_.ratings->SyncRun());
  };
  try {
    if (testCount == 0) {
      pass(savedOffset);
    } else {
      for (int i = 0; i < testCount; ++i) {
        status_.cycle = i + 1;
        SetStatus(status_.line, kRunning);
        if (CheckStop()) break;
        // Passes go from the oldest offset down: a test of 3 runs offsets 3, 2 and 1.
        ctx_.setOffset(testCount - i);
        if (CheckStop()) break;
        pass(testCount - i);
      }
      // A stopped test keeps the offset it reached; only a test that finished every pass returns
      // to the saved offset.
      if (!control_.stopping_) ctx_.setOffset(savedOffset);
    }
  } catch (const std::exception& e) {
    // An exception ends the passes but not the bookkeeping below, so the status, the flags and the
    // log are still closed.
    Fail(e.what());
  }
  if (ctx_.ratings) Report(ctx_.host, ctx_.ratings->EndRun());
  // A stopped test leaves the offset where it stopped: the text says so.
  if (!control_.stopping_)
    status_.text = "Сценарий завершен!";
  else if (testCount > 0)
    status_.text = Fmt("Тест остановлен на цикле %d из %d, смещение осталось %d", status_.cycle, testCount,
                       ctx_.offset());
  else
    status_.text = "Сценарий остановлен!";
  result_.stopped = control_.stopping_;
  result_.stakes = status_.stakes;
  status_.cycle = 0;
  // Both flags are cleared before the observer hears the run has ended, so a new Run can start
  // from that callback.
  control_.running_ = false;
  control_.stopping_ = false;
  ShowStatus();
  if (ctx_.observer) ctx_.observer->RunningChanged(false);
  Write(kEndLine);
  const std::string path = log_.Finish();
  if (!path.empty() && ctx_.observer) ctx_.observer->OpenLog(path);
  return result_;
}

void ScenarioRunner::RunAllLines(const std::vector<std::string>& lines) {
  StakeStore& stakes = ctx_.stakes;
  // A separator record goes in only when the store has records and its last one has a positive
  // draw number. This sets each pass's stakes apart from what came before.
  if (stakes.HasRecords() && stakes.ReadRecord(-1, true).drawNumber > 0)
    Report(ctx_.host, stakes.Append(SeparatorRecord(), 1));
  // The offset may have changed since the last pass, so the cached list, the memo and the tables
  // from that pass are dropped.
  ctx_.combs.InvalidateCache();
  memo_.Reset();
  tables_.clear();
  TConfigData& config = ctx_.registry.Config().data;
  // ApplyPart overwrites these config fields per filter. The saved values are what it falls back
  // to, and they are restored on both exits below.
  savedCount_ = config.Count;
  savedDeviation_ = config.Deviation;
  savedLevel_ = config.Level;
  savedPercents_ = config.UsePercents;
  savedAbs_ = config.UseAbsValues;
  auto restore = [&] {
    config.Count = savedCount_;
    config.Deviation = savedDeviation_;
    config.Level = savedLevel_;
    config.UsePercents = savedPercents_;
    config.UseAbsValues = savedAbs_;
    ctx_.combs.InvalidateCache();
  };
  try {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (CheckStop()) break;
      const std::string& text = lines[i];
      // Separators are skipped, but the loop index still counts them, so line numbers match the
      // scenario's text.
      if (IsSeparatorLine(text)) continue;
      if (ctx_.observer) ctx_.observer->SelectLine(int(i));
      Write(kDashLine);
      Write(Fmt("Выполнение строки %.3d: \"%s\"", int(i) + 1, text.c_str()));
      Write(kDashLine);
      // A seeded line draws from its own stream: its choices do not depend
      // on the lines run before it, so a part of a scenario run alone
      // chooses as the whole does.
      if (seeded_) rng_.seed(LineSeed(seed_, ctx_.offset(), int(i) + 1));
      RunLine(int(i) + 1, text);
      if (ctx_.observer) ctx_.observer->SelectLine(-1);
      if (control_.stopping_) break;
    }
    // When stakes are not checked per line, the whole pass is checked once here, after every line
    // has staked.
    if (!ctx_.settings.stakesCheckOnLine) CheckStakes();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void ScenarioRunner::CheckStakes() {
  const TConfigData& config = ctx_.registry.Config().data;
  // With ratings, the check goes through the ratings, which take in the stakes; otherwise the
  // store checks and refreshes itself.
  if (ctx_.ratings)
    Report(ctx_.host, ctx_.ratings->CheckStakes(ctx_.stakes, ctx_.archive, config));
  else
    Report(ctx_.host, ctx_.stakes.CheckAndRefresh(ctx_.archive, config, nullptr));
  if (ctx_.observer) ctx_.observer->RefreshStakes(true, false);
}

void ScenarioRunner::RunLine(int number, const std::string& text) {
  CombinationSet& combs = ctx_.combs;
  const bool checkOnLine = ctx_.settings.stakesCheckOnLine;
  LineVariants lv;
  bool variantOpen = false;  // a variant began and was not checked yet
  try {
    // The snapshot is dropped at the start and at the end, so undo never reaches into another
    // line.
    combs.DropSnapshot();
    const ScenarioLine line = ParseLine(text, ctx_.registry);
    const ScenarioOptions& o = line.options;
    // A stop already requested leaves no variants, and the variant loop below does not run.
    if (!CheckStop()) {
      lv.filters = PrepareFilters(line);
      Write(kGenerating);
      SetStatus(number, kGenerating);
      try {
        // The callback returns false to cut generation short once a stop is requested.
        GenerateVariants(lv, [&](size_t n) {
          SetStatus(number, Fmt("Создание всех вариантов фильтров ( %d )...", int(n)));
          return !CheckStop();
        });
      } catch (const std::bad_alloc& e) {
        lv.variants.clear();
        lv.variants.shrink_to_fit();
        Fail(std::string("Вы задали слишком много вариантов фильтров - программа не сможет обработать их все!\r"
                         "Пожалуйста, уменьшите в каждом из фильтров количество вариантов длины выборки и "
                         "глубины, а затем повторите попытку.") +
             "\r\r" + e.what());
      }
      Write(Fmt("Создано %d вариантов фильтров.", int(lv.variants.size())));
    }
    const int total = int(lv.variants.size());
    for (int v = 1; v <= total && !CheckStop(); ++v) {
      const TFilterVar& var = lv.variants[size_t(v - 1)];
      const std::string filters = VariantText(lv, var);
      variantOpen = true;
      Write("");
      Write(kDashLine);
      Write(Fmt("Применение набора фильтров %.3d: \"%s\"", v, filters.c_str()));
      Write(kDashLine);
      SetStatus(number, Fmt("Фильтр %d из %d: %s", v, total, filters.c_str()));
      Write("Создание начального списка комбинаций...");
      BuildStartList(o);
      Write(Fmt("Количество комбинаций в списке: %d", combs.Count()));
      if (!CheckStop()) {
        // Parts are applied in order while more than one combination remains. A list down to one
        // combination takes no further parts.
        for (uint8_t i = 0; i < var.count && combs.Count() > 1; ++i) {
          ApplyPart(lv.filters[var.parts[i].filter], var.parts[i]);
          if (CheckStop()) break;
        }
      }
      if (!control_.stopping_) {
        MakeStakes(o, number, v, line.comment, OptionsDescription(o) + " + " + filters);
        if (!CheckStop()) Write(kDashLine);
      }
      // With per-line checking, each variant's stakes are checked right after the variant, even if
      // it stopped partway.
      if (checkOnLine) CheckStakes();
      variantOpen = false;
    }
    // A line with no filters stakes its start list once, as variant 0.
    if (lv.filters.empty() && !control_.stopping_) {
      Write("{ERROR} Фильтры не применялись!");
      Write("");
      SetStatus(number, OptionsDescription(o));
      Write("Создание начального списка комбинаций...");
      variantOpen = true;
      BuildStartList(o);
      Write(Fmt("Количество комбинаций в списке: %d", combs.Count()));
      if (!CheckStop()) MakeStakes(o, number, 0, line.comment, OptionsDescription(o));
      if (checkOnLine) CheckStakes();
      variantOpen = false;
    }
  } catch (const std::exception& e) {
    Fail(e.what());
    // A variant that threw midway may already have staked, so its stakes are still checked.
    if (checkOnLine && variantOpen) CheckStakes();
  }
  combs.DropSnapshot();
}

void ScenarioRunner::BuildStartList(const ScenarioOptions& o) {
  CombinationSet& combs = ctx_.combs;
  const auto source = static_cast<ListSource>(o.listSource);
  // Only the Full and Exclude sources regenerate the list. Any other source keeps the working list
  // as it is.
  if (source == ListSource::Full || source == ListSource::Exclude) {
    // Generation as the command does it, except that the scenario's cache
    // survives: emptying it would recompute the exclusion for every variant.
    StatusScope status(ctx_.host, "Генерация возможных комбинаций...");
    const GameConfig& config = ctx_.registry.Config();
    Report(ctx_.host, GenerateSet(combs, ctx_.env, false, config.CombsGenerateMode, config.CombsGenerateParameters));
    combs.ClearLog();
    combs.DropSnapshot();
  }
  if (source == ListSource::Exclude && o.excludeDraws > 0) {
    const int offset = ctx_.offset();
    bool cached = false;
    // Exclusion results are cached per offset and number of excluded draws. A cache miss computes
    // the exclusion and saves it for later variants.
    Report(ctx_.host, combs.LoadCache(offset, o.excludeDraws, &cached));
    if (!cached) {
      combs.ExcludeLastDraws(ctx_.archive, offset, o.excludeDraws);
      Report(ctx_.host, combs.SaveCache(offset, o.excludeDraws));
    }
  }
  if (source == ListSource::Full || source == ListSource::Exclude) {
    // Generated lists are the same for every variant of the pass, except one
    // read from a file, which may change meanwhile.
    const GameConfig& config = ctx_.registry.Config();
    if (config.CombsGenerateMode == 4)
      memo_.StartFrom("");
    else
      memo_.StartFrom(Fmt("%d|%d|%d|", int(source), source == ListSource::Exclude ? o.excludeDraws : 0,
                          config.CombsGenerateMode) +
                      config.CombsGenerateParameters);
  }
  // Clearing happens after the start list is built. The store is reopened so that later appends
  // have a file.
  if (o.clearStakes) {
    ctx_.stakes.Clear();
    Report(ctx_.host, ctx_.stakes.Reopen());
    if (ctx_.observer) ctx_.observer->RefreshStakes(true, false);
  }
}

void ScenarioRunner::ApplyPart(const FilterSpec& f, const TFilterPart& p) {
  CombinationSet& combs = ctx_.combs;
  TStatList& registry = ctx_.registry;
  const TFilterItem& item = f.item;
  const int method = StatMethodOf(item, registry);
  // A method unknown to the registry, or missing from the run's list, stops the line with an
  // error, not silently skipping the filter.
  if (method < 0 || size_t(method) >= selector_.size() || selector_[size_t(method)].empty()) {
    const std::string code = FilterStatCode(item);
    // A code that matched nothing when the line was read has no title to show.
    const std::string title = method >= 0 ? registry.MethodTitle(registry.Method(method)) + "\r" : std::string();
    throw Error(Fmt("Метод расчета статистики \"%s\" на найден!\r%s\rВозможно, Вы отключили данных метод "
                    "расчета либо использовали сценарий от другой модификации программы.",
                    code.c_str(), title.c_str()));
  }
  const std::string& caption = selector_[size_t(method)];
  Write(Fmt("Анализ тиражей и расчет статистики \"%s\" для выборки в %d тиражей...", caption.c_str(), p.drawCount));

  TConfigData& config = registry.Config().data;
  // The filter's own coefficients apply when it overrides the weight; otherwise the values saved
  // at the start of the pass apply.
  config.Count = item.weightOverride ? item.coefCount : savedCount_;
  config.Deviation = item.weightOverride ? item.coefDeviation : savedDeviation_;
  config.Level = item.weightOverride ? item.coefDepth : savedLevel_;
  config.UsePercents = item.weightOverride ? item.usePercents : savedPercents_;
  config.UseAbsValues = item.weightOverride ? item.useAbs : savedAbs_;

  // A negative offset is read as 0 for the table and the draw index.
  const int offset = std::max(ctx_.offset(), 0);
  StatTableParams params;
  params.offset = offset;
  params.length = p.drawCount;
  params.sorted = ctx_.settings.sortedDraws;
  params.separator = ctx_.settings.separator;
  params.charts = false;
  std::optional<PrefetchData> prefetch;
  if (ctx_.settings.prefetchsEnabled && registry.HasFullSet(method))
    Report(ctx_.host, PrefetchFiles(ctx_.env, ctx_.dataDir, ctx_.fullSetRecord).Open(registry, method, &ctx_.host, &prefetch));
  // Variants repeat their tables (one window, several condition values):
  // within a pass a table depends only on these, unless it read a full-set
  // file, which may change meanwhile.
  const std::string tableKey =
      Fmt("%d|%d|%d|%d|%c|%.17Lg|%.17Lg|%.17Lg|%d|%d", method, params.offset, params.length, int(params.sorted),
          params.separator, config.Count, config.Deviation, config.Level, int(config.UsePercents),
          int(config.UseAbsValues));
  StatTable table;
  // A table read with prefetched full-set data is never cached or reused.
  const bool reuse = memo_.Enabled() && !prefetch;
  if (auto known = tables_.find(tableKey); reuse && known != tables_.end()) {
    table = known->second;
  } else {
    table = ComputeStatTable(registry, method, params, prefetch ? &*prefetch : nullptr, false);
    if (reuse) tables_[tableKey] = table;
  }
  if (ctx_.observer) ctx_.observer->TableUsed(method, p.drawCount);
  // Sorting acts on the copy. The cached table keeps its computed order, so filters with different
  // sort columns can share it.
  SortStatRows(table.rows, item.sortColumn, true);
  if (CheckStop()) return;

  auto stat = registry.CreateInstance(method);
  if (log_.enabled)
    for (const StatRow& row : table.rows) Write(RowText(row));
  if (CheckStop()) return;

  const RowCondition condition(static_cast<ConditionMode>(item.conditionMode), PartConditionValue(f, p));
  const auto stopMode = static_cast<StopMode>(item.stopMode);
  const int lastIndex = FilterLastIndex(ctx_.archive, offset);
  const bool sorted = ctx_.settings.sortedDraws;
  const FilterMode mode = item.keepSelected ? FilterMode::KeepSelected : FilterMode::RemoveSelected;
  const char* const modeLine = item.keepSelected ? "Оставляем выделенные значения..." : "Удаляем выделенные значения...";
  WalkState walk;
  walk.maxStake = config.LargestExtendedStake();
  bool distinctKnown = false;
  std::vector<int> selected;
  const int n = int(table.rows.size());
  for (int k = 0; k < n; ++k) {
    // Bottom-up walks the sorted rows from the last one.
    const int r = item.bottomUp ? n - 1 - k : k;
    if (CheckStop()) break;
    walk.count = combs.Count();
    // The distinct numbers are needed only for the Numbers stop. They are recounted only after a
    // removal changed the list.
    if (stopMode == StopMode::Numbers && !distinctKnown) {
      walk.distinct = int(DistinctNumbers().size());
      distinctKnown = true;
    }
    const StatRow& row = table.rows[size_t(r)];
    if (StopBeforeRow(stopMode, item.stopValue, item.multiSelect, item.bottomUp, walk, row)) break;
    const bool holds = condition.Holds(row);
    // In multi-select every walked row counts a step, and matching rows are only collected here.
    // They are applied together after the loop.
    if (item.multiSelect) {
      if (holds) {
        selected.push_back(r);
        if (log_.enabled) Write(Fmt("Шаг %.3d. Выделение строки: %s", walk.step + 1, RowText(row).c_str()));
      }
      ++walk.step;
      continue;
    }
    if (!holds) continue;
    if (log_.enabled) Write(Fmt("Шаг %.3d. Выделение строки: %s", walk.step + 1, RowText(row).c_str()));
    Write(modeLine);
    ++result_.filterSteps;
    // Single-select applies each matching row at once. Each later row then sees the reduced list.
    const int left = memo_.KeepOrRemove(combs, *stat, method, config, SelectRows(table.rows, {r}), mode, lastIndex,
                                        sorted, caption, &ctx_.host);
    Write(Fmt("Количество комбинаций в списке: %d", left));
    distinctKnown = false;
    if (left > 0) {
      ++walk.step;
      continue;
    }
    // An emptied list is undone by restoring the snapshot and telling the memo. The walk then goes
    // on with the restored list, unless the stop is UntilEmpty.
    Write("{UNDO} Откат изменений...");
    combs.RestoreSnapshot(true);
    memo_.Restored();
    combs.AddUndoRow();
    if (stopMode == StopMode::UntilEmpty) break;
  }
  // The collected rows are applied in one step, and an emptied list is undone as above.
  if (item.multiSelect && !control_.stopping_) {
    Write(modeLine);
    ++result_.filterSteps;
    const int left = memo_.KeepOrRemove(combs, *stat, method, config, SelectRows(table.rows, selected), mode,
                                        lastIndex, sorted, caption, &ctx_.host);
    Write(Fmt("Количество комбинаций в списке: %d", left));
    if (left == 0) {
      Write("{UNDO} Откат изменений...");
      combs.RestoreSnapshot(true);
      memo_.Restored();
      combs.AddUndoRow();
    }
  }
}

void ScenarioRunner::MakeStakes(const ScenarioOptions& o, int line, int variant, const std::string& comment,
                                const std::string& description) {
  CombinationSet& combs = ctx_.combs;
  // An out-of-range stake mode is treated as mode 0.
  const uint8_t mode = o.stakeMode < kStakeModes ? o.stakeMode : 0;
  Write(Fmt("{*} Добавление ставки, режим: \"%s\"", StakeModeTexts()[mode]));
  // The comment, the new-only flag and the target draw are kept in members, because Stake reads
  // them for each combination it appends.
  stakeComment_ = StakeComment(line, variant, comment, description);
  newOnly_ = o.newOnly;
  // Stakes target the draw after the offset, with a negative offset read as 0.
  stakeDraw_ = ctx_.archive.NextDrawNumber(std::max(ctx_.offset(), 0));
  const int q = combs.Count();
  const auto m = static_cast<StakeMode>(mode);
  if (q > 0 && m != StakeMode::None) {
    // Stop mode halts the whole run when more than one combination remains. With exactly one, that
    // one is staked.
    if (q > 1 && m == StakeMode::Stop) {
      control_.stopping_ = true;
      Write("{!} Сценарий остановлен!");
      ctx_.host.ShowWarning(Fmt("Выполнение сценария прервано, т.к. после применения всех фильтров в списке "
                                "комбинаций их осталось более одной: %d!\r\rФильтры: %s",
                                q, stakeComment_.c_str()));
    } else if (m == StakeMode::Skip) {
      Write("{-} Ставка игнорирована!");
    } else if (!control_.stopping_) {
      const CombBuffer& list = combs.Working();
      // One remaining combination is staked as it is, whatever the mode, except Skip.
      if (q == 1) {
        Stake(ToNumberSet(list[0]), false);
      } else {
        switch (m) {
          case StakeMode::Extended: {
            std::vector<int> numbers = DistinctNumbers();
            const size_t limit = size_t(ctx_.registry.Config().data.LargestExtendedStake());
            // Random numbers are dropped until the stake fits. For example, 9 distinct numbers and
            // a limit of 8 lose one chosen at random. An unseeded run draws that choice from fresh
            // entropy.
            if (numbers.size() > limit && !seeded_) rng_.seed(std::random_device{}());
            while (numbers.size() > limit) {
              std::uniform_int_distribution<size_t> pick(0, numbers.size() - 1);
              numbers.erase(numbers.begin() + std::ptrdiff_t(pick(rng_)));
            }
            NumberSet s;
            // The count is also capped by the NumberSet's capacity.
            s.count = int32_t(std::min(numbers.size(), s.values.size()));
            for (size_t i = 0; i < size_t(s.count); ++i) s.values[i] = uint8_t(numbers[i]);
            Stake(s, false);
            break;
          }
          case StakeMode::Random: {
            std::uniform_int_distribution<int> pick(0, q - 1);
            Stake(ToNumberSet(list[pick(rng_)]), false);
            break;
          }
          case StakeMode::First:
            Stake(ToNumberSet(list[0]), false);
            break;
          case StakeMode::Last:
            Stake(ToNumberSet(list[q - 1]), false);
            break;
          case StakeMode::All:
            // The count and the list are read again on every pass of the loop, not taken from q.
            for (int i = 0; i < combs.Count(); ++i) {
              if (CheckStop()) break;
              Stake(ToNumberSet(combs.Working()[i]), true);
            }
            break;
          case StakeMode::SystemAll:
          case StakeMode::SystemCombs:
            SystemStakes(m == StakeMode::SystemAll);
            break;
          default:
            break;
        }
      }
    }
  }
  if (ctx_.observer) ctx_.observer->RefreshStakes(true, true);
}

std::vector<int> ScenarioRunner::DistinctNumbers() {
  // Variants that met the same steps end on the same list: its numbers are
  // known then.
  const uint64_t node = memo_.Node();
  // A non-zero memo node names the list's state. A repeat call on the same node returns the
  // numbers already found.
  if (node != 0 && node == distinctNode_) return distinct_;
  const CombBuffer& list = ctx_.combs.Working();
  distinct_ = DistinctInOrder(list.Data(), size_t(list.Count()));
  distinctNode_ = node;
  return distinct_;
}

void ScenarioRunner::SystemStakes(bool all) {
  const CombBuffer& list = ctx_.combs.Working();
  const std::vector<int> numbers = DistinctNumbers();
  const int k = int(numbers.size());
  // Without a system source, the load is the MissingSystem result for k numbers, which is logged
  // as an error below.
  const SystemLoad load = ctx_.systems ? ctx_.systems->LoadSystemFor(numbers) : MissingSystem(k);
  Report(ctx_.host, load.status);
  if (!load.ok) {
    Write(Fmt("{#} Системная игра для %d чисел [ОШИБКА]: \"%s\"", k, load.text.c_str()));
    return;
  }
  Write(Fmt(all ? "{#} Системная игра для %d чисел [все система]: загружен файл \"%s\""
                : "{#} Системная игра для %d чисел [система * комбинации]: загружен файл \"%s\"",
            k, SystemFileStem(load.text).c_str()));
  // The list's combinations byte for byte, in stored order.
  std::unordered_set<uint64_t> inList;
  // The combination's bytes are packed into one integer, so a lookup compares whole combinations.
  auto key = [](const Combination& c) {
    uint64_t v = 0;
    for (uint8_t x : c) v = v << 8 | x;
    return v;
  };
  if (!all)
    for (int i = 0; i < list.Count(); ++i) inList.insert(key(list[i]));
  for (Combination c : load.combinations) {
    // A system combination is sorted before the lookup, so it compares equal to the list's stored
    // form.
    SortFive(c);
    if (!all && !inList.count(key(c))) continue;
    if (control_.stopping_) break;
    Stake(ToNumberSet(c), true);
  }
}

void ScenarioRunner::Stake(const NumberSet& numbers, bool quiet) {
  StakeStore& stakes = ctx_.stakes;
  const std::string text = NumberSetText(numbers, ";");
  // With new-only on, a combination already staked for the same draw is logged and skipped.
  if (newOnly_ && stakes.Contains(stakeDraw_, numbers)) {
    Write(Fmt("{-} Ставка на тираж %d не добавлена, так как уже имеется в списке ставок: [%s]", stakeDraw_,
              text.c_str()));
  } else {
    // The record keeps the list size at the time of the stake.
    const StakeRecord r = MakeStake(StakeKind::Scenario, stakeDraw_, numbers, ctx_.combs.Count(), stakeComment_,
                                    ctx_.registry.Config().data);
    const bool added = Report(ctx_.host, stakes.Append(r, 1));
    if (ctx_.observer) ctx_.observer->RefreshStakes(false, quiet ? ctx_.settings.stakesScrollEnabled : true);
    if (added) {
      Write(Fmt("{+} Ставка на тираж %d добавлена в список ставок: [%s]", stakeDraw_, text.c_str()));
      ++status_.stakes;
      if (ctx_.observer) ctx_.observer->StakeAdded(r);
    } else {
      // The person has been told why. A full disk would fail every later append
      // the same way, one message each: the run ends here.
      control_.stopping_ = true;
      if (!result_.failed) {
        result_.failed = true;
        result_.error = "Ошибка добавления записи в файл ставок!";
      }
    }
  }
  // Quiet stakes refresh the status at most every kQuietStatusMs; every other stake refreshes it
  // each time.
  if (quiet) {
    const int64_t now = NowMs();
    if (now - lastQuietMs_ < kQuietStatusMs) return;
    lastQuietMs_ = now;
  }
  ShowStatus();
}

}  // namespace px
