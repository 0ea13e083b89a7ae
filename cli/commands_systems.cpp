// `pentalux systems`: the local store of number systems, the system game on
// a combination list, the import of a system file and the proof of what a
// system guarantees.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_host.h"
#include "cli/comb_list.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "core/archive.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/text.h"
#include "frame/system_game.h"
#include "stakes/stake_store.h"
#include "stakes/system_check.h"
#include "stakes/systems.h"

namespace px::cli {

namespace {

// Limit on --comment in UTF-8 characters, as Utf8Length counts them, not bytes.
constexpr size_t kCommentChars = 64;  // as the multi-stake dialog's field

// An absent value prints as an empty cell.
std::string Cell(const std::optional<int>& value) { return value ? std::to_string(*value) : std::string(); }

void Local(Context& ctx) {
  ToolFrame frame(ctx);
  SystemStore& store = *frame.Systems();
  PrintRow(ctx.out, {"Файл", "Числа", "Блок", "Номер", "Комбинаций", "Гарантия", "Используется", "Ошибка"});
  // A damaged file is a finding of the listing, not its failure: it says
  // why in its row and serves no k.
  for (const LocalSystemFile& f : store.LocalFiles()) {
    std::string lines, summary;
    // Only a file without a problem gets its line count and guarantee summary. Otherwise those
    // cells stay empty and the problem text fills the last cell.
    if (f.problem.empty()) {
      lines = std::to_string(f.lines.size());
      summary = GuaranteeSummary(CheckSystem(f.lines, f.facts.numbers));
    }
    // "%.2d" pads the number count to two digits, so 7 prints as "07".
    PrintRow(ctx.out, {f.name, Fmt("%.2d", f.facts.numbers), Cell(f.facts.block), Cell(f.facts.id), lines, summary,
                       f.serves ? "да" : "нет", f.problem});
  }
}

// Options of `systems game`; `list` is filled from CombListOptions in the callback.
struct GameArgs {
  bool all = false;
  bool listOnly = false;
  std::optional<int32_t> draw;
  int draws = 1;
  std::optional<std::string> comment;
  CombListArgs list;
};

void Game(Context& ctx, const GameArgs& a) {
  // A given comment must be non-blank after Trim and within kCommentChars. This is checked before
  // any data is opened, and an absent comment falls back to the draft's.
  if (a.comment) {
    if (Trim(*a.comment).empty()) throw Error("Необходимо ввести комментарий!");
    if (Utf8Length(*a.comment) > kCommentChars) throw Error(Fmt("Комментарий длиннее %zu символов!", kCommentChars));
  }
  // The Session and the frame report to this host. Finish is called after each step whose failures
  // must stop the command, and Report runs at the end.
  ErrorKeepingHost host(ctx.host);
  Session s(ctx, &host);
  TFormMain& frame = s.frame;
  // Settings, stakes and ratings are loaded before the list is built, and an empty list stops the
  // game before any draft exists.
  frame.LoadSettings(TTemplateMain::Failure::Throw);
  frame.OpenStakes(TTemplateMain::Failure::Throw);
  frame.LoadRatings();
  BuildCombList(ctx, s, a.list);
  if (s.set.Count() == 0) throw Error("Список комбинаций пуст: системная игра невозможна!");
  // The list's offset also becomes the frame's draws offset before the draft is prepared.
  frame.SetDrawsOffset(a.list.offset);

  const std::optional<SystemGameDraft> draft = PrepareSystemGame(frame, a.all);
  host.Finish();
  // A missing draft ends the command with exit code 1 and an empty message.
  if (!draft) throw CommandExit(1, "");
  const int32_t draw = a.draw.value_or(draft->drawNumber);
  // The sum is computed in 64 bits so it cannot wrap. For example, draw 2147483647 with --draws 2
  // gives 2147483648, which is compared against kMaxDrawNumber as is; the last draw played is draw
  // + draws - 1.
  if (int64_t(draw) + a.draws - 1 > kMaxDrawNumber)
    throw Error(Fmt("Некорректный номер тиража: %lld! Номер тиража должен быть не больше %d.",
                    static_cast<long long>(int64_t(draw) + a.draws - 1), kMaxDrawNumber));
  const std::string comment = a.comment.value_or(draft->comment);

  PrintRow(ctx.out, {"Тираж", "Ставка", "Комментарий"});
  const StakeStore& store = *frame.Stakes();
  // The callback reads only the last stake record and prints one row per draw. The rows share that
  // record's numbers and comment and differ only in the draw number, draw + i.
  const SystemGameResult result = PlaySystemGame(frame, *draft, draw, a.draws, comment, [&] {
    const StakeRecord last = store.ReadRecord(-1, true);
    for (int i = 0; i < a.draws; ++i)
      PrintRow(ctx.out, {std::to_string(draw + i), NumberSetText(last.numbers, ";"), last.comment});
  });
  // The stake rows are flushed to stdout before any kept error is acted on.
  ctx.out.flush();
  if (result.failed) host.Finish();
  // The stakes are made: a check that failed after them is told, but a
  // retry would stake twice, so the command succeeds.
  host.Report();
}

// Options of `systems import`; the CLI ranges bound numbers, block and id.
struct ImportArgs {
  std::string file;
  int numbers = 0;
  int block = 0;
  int32_t id = 0;
};

void Import(Context& ctx, const ImportArgs& a) {
  DataFolderLock lock(ctx);
  ToolFrame frame(ctx);
  SystemStore& store = *frame.Systems();
  std::vector<SystemLine> lines;
  try {
    // The file is read up to kSystemReadLimit, converted from CP1251 to UTF-8 and parsed for
    // a.numbers numbers. Any exception becomes an OperationError that carries the original text.
    lines = ParseSystemText(Cp1251ToUtf8(ctx.env.ReadFile(a.file, kSystemReadLimit)), a.numbers, SystemFileStem(a.file));
  } catch (const std::exception& e) {
    throw OperationError("Ошибка загрузки комбинаций системы!", e.what());
  }
  tSystemData data;
  data.id = a.id;
  data.numberCount = uint8_t(a.numbers);
  data.blockLength = uint8_t(a.block);
  data.combinationCount = int32_t(lines.size());
  // Seconds since the epoch, with any fraction floored.
  data.created = std::chrono::floor<std::chrono::seconds>(ctx.env.Now().time_since_epoch()).count();
  data.combinations = SystemText(lines);
  // Computed from `data` before saving, so the cleanup loop below can tell the new file from the
  // others.
  const std::string name = SystemFileName(data);
  store.SaveLocalFile(data);
  // One system per k stays in the store; the new file is in place first.
  for (const LocalSystemFile& f : store.LocalFiles())
    if (f.facts.numbers == a.numbers && f.name != name) {
      // Every other local file with the same number count is removed and announced; the name
      // comparison spares the one just saved.
      ctx.env.Remove(JoinPath(store.Directory(), f.name));
      ctx.host.ShowInfo(Fmt("Удален файл \"%s\": в хранилище остается одна система для %d чисел.", f.name.c_str(),
                            a.numbers));
    }
  PrintRow(ctx.out, {"Файл", "Числа", "Блок", "Номер", "Комбинаций", "Гарантия"});
  PrintRow(ctx.out, {name, Fmt("%.2d", a.numbers), std::to_string(a.block), std::to_string(a.id),
                     std::to_string(lines.size()), GuaranteeSummary(CheckSystem(lines, a.numbers))});
}

struct CheckArgs {
  std::string system;
  std::optional<int> numbers;
};

// A file's path, or the store's file with that id.
std::string SystemPathOf(Context& ctx, SystemStore& store, const std::string& system) {
  // An existing path takes precedence over an id, so "12" is read as a file if one by that name
  // exists.
  if (ctx.env.Exists(system)) return system;
  const std::optional<int32_t> id = ParseInt32(system);
  // Only plain digits count as an id: text such as "+5" or "12a" is rejected even if ParseInt32
  // would read it.
  if (!id || system.find_first_not_of("0123456789") != std::string::npos)
    throw Error(Fmt("Файл системы \"%s\" не найден!", system.c_str()));
  std::vector<std::string> found;
  for (const LocalSystemFile& f : store.LocalFiles())
    if (f.facts.id == *id) found.push_back(f.name);
  if (found.empty()) throw Error(Fmt("Система #%d не найдена в каталоге \"%s\"!", int(*id), store.Directory().c_str()));
  // Several files with the same id are an error that lists their names separated by commas, so the
  // user must name the file.
  if (found.size() > 1) {
    std::string names;
    for (const std::string& n : found) names += (names.empty() ? "" : ", ") + n;
    throw Error(Fmt("Системе #%d соответствуют несколько файлов (%s): укажите файл.", int(*id), names.c_str()));
  }
  return JoinPath(store.Directory(), found.front());
}

void Check(Context& ctx, const CheckArgs& a) {
  ErrorKeepingHost host(ctx.host);
  // The system is loaded before the configuration, which is needed only for the profit column.
  const CommandSystem system = LoadCommandSystem(ctx, host, a.system, a.numbers);
  const SystemCheck check = CheckSystem(system.lines, system.numbers);
  ToolFrame frame(ctx, &host);
  frame.LoadConfiguration(TTemplateMain::Failure::Throw);
  const TConfigData& config = frame.Config().data;

  PrintRow(ctx.out, {"Угадано", "Гарантия", "Сочетаний", "Достигают гарантии+1", "Доля"});
  // One row per guarantee, with its share printed to six decimals.
  for (const SystemGuarantee& g : check.guarantees)
    PrintRow(ctx.out, {std::to_string(g.m), std::to_string(g.t), std::to_string(g.subsets), std::to_string(g.reaching),
                       Fmt("%.6f", g.Share())});
  ctx.out << '\n';
  PrintRow(ctx.out, {"Совпадений", "Тиражей", "Пар тираж-комбинация", "Профит"});
  int64_t draws = 0, pairs = 0;
  // j runs from 0 to kDrawSize inclusive, giving kDrawSize + 1 rows while the totals accumulate.
  for (int j = 0; j <= kDrawSize; ++j) {
    const int64_t n = check.pairs[size_t(j)];
    draws += check.bestDraws[size_t(j)];
    pairs += n;
    // The pair count is widened to __int128 before multiplying by the profit, so large counts
    // cannot overflow 64 bits.
    PrintRow(ctx.out, {std::to_string(j), std::to_string(check.bestDraws[size_t(j)]), std::to_string(n),
                       MoneyText128(__int128(n) * StakeProfit(config, kDrawSize, j))});
  }
  // The profit total comes from SystemTotalProfit, not from summing the row values.
  PrintRow(ctx.out,
           {"Итого", std::to_string(draws), std::to_string(pairs), MoneyText128(SystemTotalProfit(check, config))});
}

}  // namespace

// k is chosen in order: --numbers, then the facts in the file name, then the largest position
// found in the text.
CommandSystem LoadCommandSystem(Context& ctx, Host& host, const std::string& system, std::optional<int> numbers) {
  ToolFrame frame(ctx, &host);
  SystemStore& store = *frame.Systems();
  const std::string path = SystemPathOf(ctx, store, system);
  CommandSystem loaded;
  loaded.name = std::filesystem::path(path).filename().string();
  try {
    const std::string text = Cp1251ToUtf8(ctx.env.ReadFile(path, kSystemReadLimit));
    int k = 0;
    if (numbers) {
      k = *numbers;
    } else if (auto facts = ParseSystemFileName(loaded.name)) {
      k = facts->numbers;
    } else {
      // The largest position, at least five.
      for (const SystemLine& line : ParseSystemText(text, kNumbers, loaded.name))
        k = std::max(k, int(*std::max_element(line.begin(), line.end())));
    }
    loaded.lines = ParseSystemText(text, k, loaded.name);
    loaded.numbers = k;
  } catch (const std::exception& e) {
    throw OperationError("Ошибка загрузки комбинаций системы!", e.what());
  }
  return loaded;
}

void RegisterSystemsCommands(CLI::App& app, Action& chosen) {
  auto* systems = app.add_subcommand("systems", "Числовые системы: хранилище, системная игра, проверка гарантии");
  // Exactly one of local, game, import or check must follow `systems`.
  systems->require_subcommand(1);

  auto* local = systems->add_subcommand("local", "Системы в каталоге Systems");
  local->callback([&chosen] { chosen = [](Context& c) { Local(c); }; });

  auto g = std::make_shared<GameArgs>();
  auto* game = systems->add_subcommand("game", "Системная игра по списку комбинаций");
  auto* all = game->add_flag("--all", g->all, "По всем комбинациям системы");
  auto* listOnly = game->add_flag("--list", g->listOnly, "Только по комбинациям, которые есть в списке");
  // excludes forbids giving both flags, and the callback also rejects giving neither, so exactly
  // one is required.
  all->excludes(listOnly);
  game->add_option("--draw", g->draw, "Номер первого тиража (по умолчанию следующий за смещением)")
      ->check(CLI::Range(1, 2147483647));
  game->add_option("--draws", g->draws, "Количество тиражей")->check(CLI::Range(1, 65535));
  game->add_option("--comment", g->comment, "Комментарий к ставкам");
  // Registers the list options on `game`; Collect reads them in the callback after parsing.
  auto options = std::make_shared<CombListOptions>(game);
  game->callback([&chosen, g, all, listOnly, options] {
    // A ValidationError thrown here is reported by CLI11 as a usage error.
    if (all->count() + listOnly->count() != 1) throw CLI::ValidationError("--all", "ожидается --all или --list");
    g->list = options->Collect();
    chosen = [g](Context& c) { Game(c, *g); };
  });

  auto im = std::make_shared<ImportArgs>();
  auto* import = systems->add_subcommand("import", "Поместить файл системы в каталог Systems");
  import->add_option("FILE", im->file, "Текстовый файл: по пять позиций в строке")->required();
  import->add_option("--numbers", im->numbers, "Количество чисел системы")
      ->required()
      ->check(CLI::Range(kSystemMinNumbers, kSystemMaxNumbers));
  import->add_option("--block", im->block, "Длина блока")->check(CLI::Range(0, kSystemMaxBlock));
  import->add_option("--id", im->id, "Номер системы в каталоге")->check(CLI::Range(0, 2147483647));
  import->callback([&chosen, im] { chosen = [im](Context& c) { Import(c, *im); }; });

  auto ch = std::make_shared<CheckArgs>();
  auto* check = systems->add_subcommand("check", "Гарантия системы и ее результат по всем возможным тиражам");
  check->add_option("SYSTEM", ch->system, "Файл системы или номер системы в каталоге Systems")->required();
  check->add_option("--numbers", ch->numbers,
                    "Количество чисел (по умолчанию из имени файла, иначе наибольшая позиция)")
      ->check(CLI::Range(kDrawSize, kNumbers));
  check->callback([&chosen, ch] { chosen = [ch](Context& c) { Check(c, *ch); }; });
}

}  // namespace px::cli
