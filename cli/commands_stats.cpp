/*
 * Registers and runs the statistics subcommands: the method list, method descriptions, the
 * statistics table and the building of the full-combination files. Each Register callback only
 * stores an Action in `chosen`. That Action captures option values held in shared_ptrs and runs
 * later with a Context. Stats opens a Session, may load prefetch data, computes the table inside a
 * status scope, sorts it by the chosen column and prints it. Prefetch holds the data folder lock
 * for the whole build and wraps the host to count errors and to show progress only on a terminal.
 */
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "core/errors.h"
#include "core/text.h"
#include "core/form_settings.h"
#include "stats/method_descriptions.h"
#include "stats/prefetch.h"
#include "stats/stat_table.h"

namespace px::cli {

namespace {

// Cell text for the two boolean columns of the methods table.
const char* YesNo(bool v) { return v ? "да" : "нет"; }

// Rows are numbered from 1 in MethodList's order; `all` is passed through to MethodList unchanged.
void Methods(Context& ctx, bool all) {
  Session s(ctx);
  PrintRow(ctx.out, {"№", "Код", "Название", "Группа", "График", "Полный набор"});
  int n = 0;
  for (const MethodListItem& item : MethodList(s.registry, false, all)) {
    const int i = item.method;
    PrintRow(ctx.out, {std::to_string(++n), s.registry.CodeOf(i), item.text, GroupLabel(s.registry.Method(i).cls->group),
                       YesNo(s.registry.IsGraph(i)), YesNo(s.registry.HasFullSet(i))});
  }
}

// One method's description, or every method's in the registry's order.
void Describe(Context& ctx, const std::string& code, bool all) {
  Session s(ctx);
  // Exactly one of a code or --all is accepted. A code with all=false passes, while an empty code
  // with all=false or a code with all=true throws.
  if (all == !code.empty()) throw Error("Укажите код метода или --all, но не то и другое вместе!");
  if (!all) {
    ctx.out << DescribeMethod(s.registry, s.MethodOf(code));
    return;
  }
  // A newline goes before every description except the first, so consecutive descriptions are
  // separated and nothing precedes the first.
  for (int i = 0; i < s.registry.Count(); ++i) ctx.out << (i > 0 ? "\n" : "") << DescribeMethod(s.registry, i);
}

// "Количество", "1", "Количество:desc" or "1:desc".
std::pair<int, bool> ParseSort(const std::string& text) {
  std::string column = text;
  bool desc = false;
  // rfind splits at the last colon, and only a "desc" or "asc" suffix (as SameText compares) is
  // stripped. "1:desc" gives column "1" with desc=true, while "A:B" keeps "A:B" whole as the
  // column.
  size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    std::string dir = text.substr(colon + 1);
    if (SameText(dir, "desc") || SameText(dir, "asc")) {
      desc = SameText(dir, "desc");
      column = text.substr(0, colon);
    }
  }
  // Exact titles are tried first; only then is the text read as a 0-based index within [0,
  // kStatColumns).
  const auto& titles = StatColumnTitles();
  for (int i = 0; i < kStatColumns; ++i)
    if (column == titles[size_t(i)]) return {i, desc};
  if (auto index = ParseInt32(column); index && *index >= 0 && *index < kStatColumns) return {*index, desc};
  throw Error(Fmt("Неизвестный столбец статистики: \"%s\"!", column.c_str()));
}

// Values of the `stats` options, which CLI11 fills in; each default stands when its option is
// absent.
struct StatsArgs {
  std::string code;
  int len = 1000;
  int offset = 0;
  bool sorted = false;
  bool prefetch = false;
  std::string sort;
};

void Stats(Context& ctx, const StatsArgs& a) {
  Session s(ctx);
  const int method = s.MethodOf(a.code);
  s.CheckOffset(a.offset);
  // Without --sort the rows are sorted by kColCount ascending.
  auto [column, desc] = a.sort.empty() ? std::pair<int, bool>{kColCount, false} : ParseSort(a.sort);

  std::vector<std::string> header(StatColumnTitles().begin(), StatColumnTitles().end());
  PrintRow(ctx.out, header);
  // The header is printed before this check, so an empty archive still yields a table, with no
  // rows.
  if (s.archive.Empty()) return;

  // Stays empty unless --prefetch succeeds in filling it, and then ComputeStatTable receives
  // nullptr.
  std::optional<PrefetchData> prefetch;
  FormSettings record(ctx.env, FormSettingsPath(ctx.dataDir, kDataBaseName));
  if (a.prefetch) Report(ctx.host, PrefetchFiles(ctx.env, ctx.dataDir, &record).Open(s.registry, method, &ctx.host, &prefetch));
  StatTableParams params;
  params.offset = a.offset;
  params.length = a.len;
  params.sorted = a.sorted;
  params.separator = '.';
  StatTable table;
  {
    // The scope ends with the computation, so the status is over before sorting and printing.
    StatusScope status(ctx.host, "Анализ тиражей и расчет статистики...");
    table = ComputeStatTable(s.registry, method, params, prefetch ? &*prefetch : nullptr);
  }
  // Sorting is done here on the computed rows, not inside ComputeStatTable.
  SortStatRows(table.rows, column, desc);
  for (const StatRow& row : table.rows) {
    const auto cells = CellTexts(row);
    PrintRow(ctx.out, std::vector<std::string>(cells.begin(), cells.end()));
  }
}

// Progress of the file builds on a terminal only, so scripts get clean output.
class PrefetchProgress final : public HostWrapper {
 public:
  // Whether output goes to a terminal is decided by the caller; Prefetch passes isatty on
  // descriptor 2.
  PrefetchProgress(Host& inner, bool terminal) : HostWrapper(inner), terminal_(terminal) {}
  void SetProgress(int position, int max) override {
    if (!terminal_) return;
    // A positive max redraws the same stderr line through "\r". A non-positive max ends that line
    // with a newline.
    if (max > 0)
      std::cerr << "\r" << Fmt("Создание файлов для полного набора комбинаций... %d из %d", position, max) << std::flush;
    else
      std::cerr << "\n";
  }
  // Every error is counted before it goes to the wrapped host, so Prefetch can fail after the
  // build finishes.
  void ShowError(const std::string& text) override {
    ++errors;
    HostWrapper::ShowError(text);
  }
  // Read by Prefetch after BuildAll returns.
  int errors = 0;

 private:
  bool terminal_;
};

void Prefetch(Context& ctx, uint32_t groups) {
  // The lock is held from before the Session opens until the build and its report are done.
  DataFolderLock lock(ctx);
  Session s(ctx);
  PrefetchProgress progress(ctx.host, ::isatty(2) != 0);
  FormSettings record(ctx.env, FormSettingsPath(ctx.dataDir, kDataBaseName));
  int built = 0;
  // `built` receives the number of created files, which is printed even when some files failed.
  Report(progress, PrefetchFiles(ctx.env, ctx.dataDir, &record).BuildAll(s.registry, true, false, groups, &progress, &built));
  ctx.out << "Создано файлов: " << built << '\n';
  // Each failure is on stderr already; a file not written fails the command.
  if (progress.errors > 0) throw CommandExit(1, "");
}

}  // namespace

void RegisterStatsCommands(CLI::App& app, Action& chosen) {
  auto* methods = app.add_subcommand("methods", "Методы расчета статистики");
  // Option storage lives in shared_ptrs copied into the callbacks and actions, so it outlives this
  // function. `chosen` is captured by reference and must outlive parsing and the run.
  auto all = std::make_shared<bool>(false);
  methods->add_flag("--all", *all, "Также методы, не входящие в избранные");
  methods->callback([&chosen, all] { chosen = [all](Context& c) { Methods(c, *all); }; });

  auto describeCode = std::make_shared<std::string>();
  auto describeAll = std::make_shared<bool>(false);
  auto* describe = app.add_subcommand("describe", "Описание метода расчета статистики: что он считает и как им пользоваться");
  describe->add_option("CODE", *describeCode, "Код метода, например NUMS");
  describe->add_flag("--all", *describeAll, "Описания всех методов");
  describe->callback([&chosen, describeCode, describeAll] {
    chosen = [describeCode, describeAll](Context& c) { Describe(c, *describeCode, *describeAll); };
  });

  auto a = std::make_shared<StatsArgs>();
  auto* stats = app.add_subcommand("stats", "Таблица статистики");
  stats->add_option("CODE", a->code, "Код метода, например NUMS")->required();
  // --len must be at least 1.
  stats->add_option("--len", a->len, "Количество тиражей (по умолчанию 1000)")->check(CLI::Range(1, INT32_MAX));
  stats->add_option("--offset", a->offset, "Смещение назад");
  stats->add_flag("--sorted", a->sorted, "Числа тиража по возрастанию");
  stats->add_flag("--prefetch", a->prefetch, "Сравнение с полным набором комбинаций");
  stats->add_option("--sort", a->sort, "Столбец (название или номер от 0)[:desc]");
  stats->callback([&chosen, a] { chosen = [a](Context& c) { Stats(c, *a); }; });

  auto groups = std::make_shared<uint32_t>(0);
  auto everything = std::make_shared<bool>(false);
  auto* prefetch = app.add_subcommand("prefetch", "Создать файлы для полного набора комбинаций");
  prefetch->add_option("--groups", *groups, "Маска групп, файлы которых пересоздаются")->check(CLI::Range(0, 65535));
  prefetch->add_flag("--all", *everything, "Пересоздать все файлы");
  prefetch->callback([&chosen, groups, everything] {
    // --all replaces any --groups value with the fixed mask 8191u.
    chosen = [groups, everything](Context& c) { Prefetch(c, *everything ? 8191u : *groups); };
  });
}

}  // namespace px::cli
