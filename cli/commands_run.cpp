/*
 * Runs scenario files as the forecast and test subcommands, evaluates a scenario without writing
 * the user's data, and merges evaluation tables. RunScenario wraps the host so that Ctrl+C and
 * shown errors are seen, and checks the archive and the arguments. It then prepares the frame in a
 * fixed order, prints each stake as the runner makes it, and prints the ratings. Evaluate reads
 * the user's stakes and prints one row per scenario line. Any error the host showed gives exit
 * code 1, even when the run itself succeeded.
 */
#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/form_settings.h"
#include "core/text.h"
#include "frame/messages.h"
#include "scenario/evaluate.h"
#include "scenario/run.h"
#include "scenario/scenario_file.h"
#include "stakes/ratings.h"
#include "stakes/stake_store.h"

namespace px::cli {

namespace {

// Shared by forecast and test: only forecast sets offset, only test sets count, lines and replace,
// and test is fixed to true at registration.
struct RunArgs {
  std::string file;
  int offset = 0;
  bool test = false;
  int count = 0;
  std::optional<uint64_t> seed;
  bool log = false;
  std::string lines;  // "A-B": only these scenario lines
  bool replace = false;  // a test deletes the stakes it would make again first
};

struct EvaluateArgs {
  std::string file;
  int count = 0;
  int baseline = 1000;
  std::optional<uint64_t> seed;
  std::string lines;
  int threads = 0;
};

// The tool's host with Ctrl+C as the stop request.
class InterruptibleHost final : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  // Every shown error is counted, so the command's exit code can reflect it.
  void ShowError(const std::string& text) override {
    ++errors;
    HostWrapper::ShowError(text);
  }
  // A stop is requested when Ctrl+C arrived inside an InterruptScope or when the wrapped host asks
  // for one itself.
  bool StopRequested() override { return InterruptScope::Requested() || HostWrapper::StopRequested(); }
  int errors = 0;
};

// Stakes are printed as they are made, so a long run shows its progress and
// an interrupted one keeps what it did.
class StakePrinter final : public RunObserver {
 public:
  StakePrinter(std::ostream& out, Host& host) : out_(out), host_(host) {}
  void StakeAdded(const StakeRecord& r) override {
    PrintRow(out_, {std::to_string(r.drawNumber), NumberSetText(r.numbers, ";"), r.comment});
    // Flushed per stake, so piped output appears as each stake is made.
    out_.flush();
  }
  void OpenLog(const std::string& path) override { host_.SetStatusText("Журнал выполнения: " + path); }

 private:
  std::ostream& out_;
  Host& host_;
};

std::vector<std::string> ReadLines(Context& ctx, const std::string& file) {
  StatusScope status(ctx.host, Fmt("Загрузка файла \"%s\"...", file.c_str()));
  try {
    return ReadScenarioFile(ctx.env, file);
  } catch (const std::exception& e) {
    // Read failures become an Error that names the file, with the underlying message after the
    // line breaks.
    throw Error(Fmt("Ошибка чтения файла \"%s\"!\r\r%s", file.c_str(), e.what()));
  }
}

// A test needs an earlier draw for each tested one, so with 10 draws the count is 1 to 9. Too few
// draws is an Error; a bad count is a usage exit with code 2.
void CheckTestCount(const DrawArchive& archive, int count) {
  const int draws = archive.Count();
  if (draws < 2) throw Error("Для тестов в архиве должно быть не менее двух тиражей!");
  if (count < 1 || count > draws - 1)
    throw CommandExit(2, Fmt("Количество тестов должно быть от 1 до %d", draws - 1));
}

void RunScenario(Context& ctx, const RunArgs& a) {
  InterruptibleHost host(ctx.host);
  Session s(ctx, &host);
  TFormMain& frame = s.frame;
  const int draws = s.archive.Count();
  if (draws == 0) throw Error("Архив тиражей пуст: выполнить сценарий невозможно!");
  if (a.test) {
    CheckTestCount(s.archive, a.count);
  } else if (a.offset < 0 || a.offset > draws - 1) {
    throw CommandExit(2, Fmt("Смещение должно быть от 0 до %d", draws - 1));
  }
  std::vector<std::string> lines = ReadLines(ctx, a.file);
  if (!a.lines.empty()) {
    // ParseLineRange yields the first and last line numbers, and only those lines go on to run.
    const auto [first, last] = ParseLineRange(a.lines);
    lines = LinesInRange(lines, first, last);
  }
  // Settings are loaded before the log flag is set below, so the load cannot replace the command's
  // choice.
  frame.LoadSettings(TTemplateMain::Failure::Throw);
  // The log is the command's choice, not the program's setting.
  frame.SetSetting(&MainSettings::ScriptLogEnabled, a.log);
  frame.OpenStakes(TTemplateMain::Failure::Throw);
  frame.LoadRatings();
  frame.PrepareCombinations();
  frame.GenerateStartList();
  frame.SetDrawsOffset(a.offset);
  if (a.test) {
    // The window asks; the tool does what it was told, and says what it found.
    const int64_t repeated = frame.RepeatedStakes(lines, a.count);
    if (repeated > 0 && a.replace) {
      // A failed delete ends the command with code 1 and no text of its own, before anything runs.
      if (!frame.DeleteRepeatedStakes(lines, a.count)) throw CommandExit(1, "");
      host.ShowInfo(Fmt("Удалено прежних ставок этих строк на тиражах теста: %lld; рейтинг пересчитан.",
                    static_cast<long long>(repeated)));
    } else if (repeated > 0) {
      // Without --replace the test still runs; for example, 3 repeated stakes are worded as "3
      // ставки" through RussianPlural.
      host.ShowWarning(Fmt("На тиражах теста уже есть %lld %s этих строк: тест добавит их ещё раз (--replace удалит "
                    "прежние).",
                    static_cast<long long>(repeated), RussianPlural(repeated, "ставка", "ставки", "ставок")));
    }
  }

  PrintRow(ctx.out, {"Тираж", "Ставка", "Комментарий"});
  StakePrinter printer(ctx.out, host);
  // The printer lives on this stack frame, so it is set only around the run and cleared right
  // after, leaving the frame no pointer to it.
  frame.SetRunObserver(&printer);
  frame.SetRunSeed(a.seed);
  RunResult result;
  {
    // The scope covers only the run, so Ctrl+C is taken as a stop request while the scenario runs.
    InterruptScope interrupt;
    result = frame.RunScenario(lines, a.test ? a.count : 0);
  }
  frame.SetRunObserver(nullptr);

  ctx.out << '\n';
  // Ratings are printed even when the run failed, before the exit code is decided.
  PrintRatings(ctx.out, frame.RatingsStore()->Entries(), EffModeOf(frame.Settings()));
  WarnIfRatingsBehind(host, frame.RatingsStore()->Behind());
  // The runner has shown the failure through the host already. A rating or
  // a log that was not written is a run not done either.
  if (result.failed || host.errors > 0) throw CommandExit(1, "");
}

void Evaluate(Context& ctx, const EvaluateArgs& a) {
  if (a.baseline < 0 || a.baseline > 1000000) throw CommandExit(2, "Количество случайных портфелей должно быть от 0 до 1000000");
  if (a.threads < 0) throw CommandExit(2, "Количество потоков не может быть отрицательным");
  EvaluateOptions options;
  // Unlike RunScenario, the line range goes into the options and the whole file is passed on.
  if (!a.lines.empty()) std::tie(options.first, options.last) = ParseLineRange(a.lines);
  InterruptibleHost host(ctx.host);
  Session s(ctx, &host);
  TFormMain& frame = s.frame;
  CheckTestCount(s.archive, a.count);
  const std::vector<std::string> lines = ReadLines(ctx, a.file);
  frame.LoadSettings(TTemplateMain::Failure::Throw);
  // The user's stakes are only read, beside whoever holds them.
  StakeStore existing(ctx.env, host, ctx.dataDir);
  // Opened with read access and handed to the evaluation through setup.existing.
  OpenStakesOrThrow(ctx.env, host, ctx.dataDir, existing, RecordAccess::Read);
  options.count = a.count;
  options.baseline = a.baseline;
  options.threads = a.threads;
  // Without --seed, two random_device values make 64 bits: the first is shifted up 32 bits and
  // XORed with the second. The seed is then shown, so the run can be repeated with --seed.
  options.seed = a.seed ? *a.seed : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
  if (!a.seed) host.SetStatusText(Fmt("Начальное значение: %llu", static_cast<unsigned long long>(options.seed)));

  ScratchFolder scratch;
  EvaluateSetup setup{ctx.env, host, ctx.dataDir, scratch.Path(), s.archive, s.registry};
  setup.systems = frame.Systems();
  setup.fullSetRecord = &frame.SettingsStore();
  setup.settings = frame.CurrentRunSettings();
  setup.existing = &existing;
  Evaluation evaluation;
  {
    InterruptScope interrupt;
    evaluation = EvaluateScenario(setup, lines, options);
  }
  std::vector<EvaluationRow> rows;
  for (const LineEvaluation& e : evaluation.lines) rows.push_back(RowOf(e));
  PrintRow(ctx.out, EvaluationTitles());
  for (const auto& row : EvaluationTable(std::move(rows))) PrintRow(ctx.out, row);
  // Unlike forecast and test, a stopped evaluation also exits with code 1.
  if (evaluation.run.failed || evaluation.run.stopped || host.errors > 0) throw CommandExit(1, "");
}

void MergeEvaluations(Context& ctx, const std::vector<std::string>& files) {
  std::vector<EvaluationRow> rows;
  std::set<int> seen;
  for (const std::string& file : files) {
    std::vector<EvaluationRow> part;
    try {
      part = ParseEvaluationTable(ctx.env.ReadFile(file));
    } catch (const std::exception& e) {
      throw Error(Fmt("Ошибка чтения файла \"%s\"!\r\r%s", file.c_str(), e.what()));
    }
    for (EvaluationRow& r : part) {
      if (!seen.insert(r.line).second)
        throw Error(Fmt("Строка %d сценария есть в нескольких таблицах оценки!", r.line));
      rows.push_back(std::move(r));
    }
  }
  PrintRow(ctx.out, EvaluationTitles());
  for (const auto& row : EvaluationTable(std::move(rows))) PrintRow(ctx.out, row);
}

}  // namespace

// Each subcommand gets its own args object. The callbacks hold the shared_ptr, so the object
// outlives registration and is filled by parsing before the chosen action runs.
void RegisterRunCommands(CLI::App& app, Action& chosen) {
  auto f = std::make_shared<RunArgs>();
  auto* forecast = app.add_subcommand("forecast", "Прогноз: выполнить сценарий для тиража после смещения");
  forecast->add_option("FILE", f->file, "Файл сценария (*.lsc)")->required();
  forecast->add_option("--offset", f->offset, "Смещение в архиве тиражей (по умолчанию 0)");
  forecast->add_option("--seed", f->seed, "Начальное значение случайного выбора");
  forecast->add_flag("--log", f->log, "Записать журнал выполнения сценария");
  forecast->callback([&chosen, f] { chosen = [f](Context& c) { RunScenario(c, *f); }; });

  auto t = std::make_shared<RunArgs>();
  auto* test = app.add_subcommand("test", "Тест: выполнить сценарий для N последних смещений");
  test->add_option("FILE", t->file, "Файл сценария (*.lsc)")->required();
  test->add_option("--count", t->count, "Количество тестов")->required();
  test->add_option("--seed", t->seed, "Начальное значение случайного выбора");
  test->add_flag("--log", t->log, "Записать журнал выполнения сценария");
  test->add_option("--lines", t->lines, "Только строки сценария A-B (номера с 1)");
  test->add_flag("--replace", t->replace,
                 "Удалить прежние ставки этих строк на тиражах теста (рейтинг пересчитывается)");
  // Set here rather than by an option: only the test subcommand's args take the test path in
  // RunScenario.
  t->test = true;
  test->callback([&chosen, t] { chosen = [t](Context& c) { RunScenario(c, *t); }; });

  auto e = std::make_shared<EvaluateArgs>();
  auto* evaluate = app.add_subcommand(
      "evaluate", "Оценка сценария: тест без записи данных и сравнение каждой строки со случайными ставками");
  evaluate->add_option("FILE", e->file, "Файл сценария (*.lsc)")->required();
  evaluate->add_option("--count", e->count, "Количество тестов")->required();
  evaluate->add_option("--baseline", e->baseline, "Количество случайных портфелей (0: без сравнения)");
  evaluate->add_option("--seed", e->seed, "Начальное значение случайного выбора");
  evaluate->add_option("--lines", e->lines, "Только строки сценария A-B (номера с 1)");
  evaluate->add_option("--threads", e->threads, "Потоков для случайных портфелей (0: все ядра)");
  evaluate->callback([&chosen, e] { chosen = [e](Context& c) { Evaluate(c, *e); }; });

  auto files = std::make_shared<std::vector<std::string>>();
  auto* merge = app.add_subcommand("evaluate-merge", "Объединить таблицы оценки частей сценария в одну");
  // All positional arguments are collected as table files, and at least one is required.
  merge->add_option("OUT", *files, "Таблицы, напечатанные evaluate")->required();
  merge->callback([&chosen, files] { chosen = [files](Context& c) { MergeEvaluations(c, *files); }; });
}

}  // namespace px::cli
