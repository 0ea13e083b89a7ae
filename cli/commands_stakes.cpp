/*
 * Lists, makes, checks and deletes stakes, and downloads new draws, through a ToolFrame whose
 * messages pass to an ErrorKeepingHost. StakesSession opens the stakes file, first loading the
 * configuration and archive when stakes are to be checked; add and check then load the ratings and
 * check stakes. Each command ends by calling Finish, or Report in add once the stake is made, on
 * the kept errors. Download answers the frame's retry questions through RetryAnswers.
 */
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/text.h"
#include "cli/session.h"
#include "frame/messages.h"
#include "stakes/ratings.h"
#include "stakes/stake_store.h"

namespace px::cli {

namespace {

// The frame's own steps: the stakes file opened as the program opens it,
// with the configuration and the archive when the command checks stakes.
// Failures are kept by the host for the command's exit code.
struct StakesSession {
  // Declaration order is construction order: the keeping host exists before the frame that uses
  // it, and store is bound by Open once the frame is built.
  ErrorKeepingHost keeping;
  ToolFrame frame;
  const StakeStore& store;

  StakesSession(Context& ctx, bool withArchive, RecordAccess access = RecordAccess::Write)
      : keeping(ctx.host), frame(ctx, &keeping), store(Open(frame, withArchive, access)) {}

  // Checked stakes feed the ratings, loaded and recovered as at the
  // program's start, which are saved whenever anything was checked.
  int Check() {
    frame.LoadRatings();
    return frame.CheckStakes();
  }

 private:
  // The configuration and archive are loaded before the stakes are opened, and only when
  // withArchive is set; the returned reference is the frame's own store.
  static const StakeStore& Open(ToolFrame& frame, bool withArchive, RecordAccess access) {
    if (withArchive) {
      frame.LoadConfiguration(TTemplateMain::Failure::Throw);
      frame.LoadArchive(TTemplateMain::Failure::Throw);
    }
    frame.OpenStakes(TTemplateMain::Failure::Throw, access);
    return *frame.Stakes();
  }
};

// Only reads: a damaged file is listed as far as it is whole and told, and
// left for a command that writes to repair.
void List(Context& ctx) {
  StakesSession s(ctx, false, RecordAccess::Read);
  PrintRow(ctx.out, StakeGridTitles());
  const int64_t count = s.store.RecordCount();
  // Records are read one by one by index, from 0 to count - 1, in file order.
  for (int64_t i = 0; i < count; ++i) PrintRow(ctx.out, StakeRow(s.store.ReadRecord(i)));
  if (!s.store.Damage().empty())
    throw CommandExit(1, Fmt("Файл ставок поврежден: %s; для восстановления выполните %s", s.store.Damage().c_str(),
                             kRepairStakesCommand));
}

// An unset draw means the archive's next draw; draws is how many draws, from the first onwards,
// the stake covers.
struct AddArgs {
  std::string numbers;
  std::optional<int32_t> draw;
  int draws = 1;
  std::string comment = "Ставка \"вручную\"";
};

void Add(Context& ctx, const AddArgs& a) {
  // Numbers and comment are checked before the session opens any file.
  const NumberSet numbers = ParseStakeNumbers(a.numbers);
  if (Trim(a.comment).empty()) throw Error("Необходимо ввести комментарий!");
  StakesSession s(ctx, true);
  const int32_t draw = a.draw.value_or(s.frame.Archive().NextDrawNumber(0));
  if (draw < 1) throw Error(Fmt("Некорректный номер тиража: %d! Номер тиража должен быть не меньше 1.", draw));
  // The last draw is worked out in 64 bits. Draw 100 with 3 draws ends at 102, while draw
  // 2147483000 with 1000 draws, which would overflow int32, is refused instead.
  if (int64_t(draw) + a.draws - 1 > kMaxDrawNumber)
    throw Error(Fmt("Некорректный номер тиража: %lld! Номер тиража должен быть не больше %d.",
                    static_cast<long long>(int64_t(draw) + a.draws - 1), kMaxDrawNumber));
  const StakeRecord r = MakeStake(StakeKind::Manual, draw, numbers, 0, a.comment, s.frame.Config().data);
  // The count before appending gives the number of records the append wrote.
  const int64_t before = s.store.RecordCount();
  {
    StatusScope status(s.keeping, "Создание ставки...");
    // On a failed append, Finish is called on the kept errors before any checking starts.
    if (!s.frame.StakesAppend(r, a.draws)) s.keeping.Finish();
  }
  // The stake is made: what fails after it is told, but a retry would stake
  // twice, so the command succeeds.
  const int checked = s.Check();
  ctx.out << "Добавлено записей: " << (s.store.RecordCount() - before) << '\n';
  ctx.out << "Проверено ставок: " << checked << '\n';
  ctx.out.flush();
  s.keeping.Report();
}

void Check(Context& ctx) {
  StakesSession s(ctx, true);
  const int checked = s.Check();
  s.keeping.Finish();
  ctx.out << "Проверено ставок: " << checked << '\n';
}

struct DeleteArgs {
  std::string rows;
  std::string where;
};

// "A-B" or "MODE:VALUE" as two whole numbers.
std::optional<std::pair<int32_t, int32_t>> Pair(const std::string& text, char separator) {
  const auto at = text.find(separator);
  if (at == std::string::npos) return std::nullopt;
  auto a = ParseInt32(text.substr(0, at)), b = ParseInt32(text.substr(at + 1));
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

// Exactly one option is set, and its validator accepted it during parsing; that is what the
// unchecked dereferences of rows, where and MatchComparisonOf below rely on.
void Delete(Context& ctx, const DeleteArgs& a) {
  StakesSession s(ctx, false);
  const int64_t before = s.store.RecordCount();
  bool ok;
  if (!a.rows.empty()) {
    auto rows = Pair(a.rows, '-');
    ok = s.frame.StakesDeleteRows(rows->first, rows->second);
  } else {
    auto where = Pair(a.where, ':');
    // The mode number picks the comparison, and the value is the match count from 0 to 5.
    ok = s.frame.StakesDeleteWhere(*MatchComparisonOf(where->first), where->second);
  }
  s.keeping.Finish();
  // The deleted count is the drop in record count, printed only when the frame reports success.
  if (ok) ctx.out << "Удалено записей: " << (before - s.store.RecordCount()) << '\n';
}

}  // namespace

namespace {

// The retry question of the download: --yes retries, a few times at most, so
// an unreachable site cannot keep the command running for ever.
class RetryAnswers final : public HostWrapper {
 public:
  RetryAnswers(Host& inner, bool yes) : HostWrapper(inner), yes_(yes) {}
  bool AskYesNo(const std::string& text) override {
    Target().ShowWarning(text);
    // With --yes the first three questions are answered yes and later ones no; without it every
    // answer is no. Each question is shown as a warning either way.
    return yes_ && retries_++ < 3;
  }
  // Whatever the caption, the same answer.
  bool AskYesNoAs(const std::string&, const std::string& text) override { return AskYesNo(text); }

 private:
  bool yes_;
  int retries_ = 0;
};

// The configuration, archive, stakes and ratings are loaded before the download. Its added and
// LastChecked counts are printed before Finish runs on the kept errors.
void Download(Context& ctx, bool yes) {
  ErrorKeepingHost keeping(ctx.host);
  RetryAnswers answers(keeping, yes);
  ToolFrame frame(ctx, &answers);
  frame.LoadConfiguration(TTemplateMain::Failure::Throw);
  frame.LoadArchive(TTemplateMain::Failure::Throw);
  frame.OpenStakes(TTemplateMain::Failure::Throw);
  frame.LoadRatings();
  const int added = frame.DownloadDraws();
  ctx.out << "Добавлено тиражей: " << added << '\n' << "Проверено ставок: " << frame.LastChecked() << '\n';
  keeping.Finish();
}

}  // namespace

void RegisterDownloadCommand(CLI::App& app, Action& chosen) {
  auto yes = std::make_shared<bool>(false);
  auto* download = app.add_subcommand("download", "Загрузить новые тиражи с сайта лотереи");
  download->add_flag("--yes", *yes, "Повторять попытку после ошибки");
  download->callback([&chosen, yes] { chosen = [yes](Context& c) { Download(c, *yes); }; });
}

void RegisterStakesCommands(CLI::App& app, Action& chosen) {
  auto* stakes = app.add_subcommand("stakes", "Ставки");
  stakes->require_subcommand(1);

  auto* list = stakes->add_subcommand("list", "Список ставок в порядке файла");
  list->callback([&chosen] { chosen = [](Context& c) { List(c); }; });

  auto a = std::make_shared<AddArgs>();
  auto* add = stakes->add_subcommand("add", "Сделать ставку");
  add->add_option("NUMBERS", a->numbers, "От 5 до 12 чисел через точку с запятой или запятую")->required();
  // The range covers every positive int32 draw number; the sum with --draws is checked in Add.
  add->add_option("--draw", a->draw, "Номер первого тиража (по умолчанию следующий)")
      ->check(CLI::Range(1, 2147483647));
  add->add_option("--draws", a->draws, "Количество тиражей")->check(CLI::Range(1, 65535));
  add->add_option("--comment", a->comment, "Комментарий к ставке");
  add->callback([&chosen, a] { chosen = [a](Context& c) { Add(c, *a); }; });

  auto* check = stakes->add_subcommand("check", "Проверить ставки");
  check->callback([&chosen] { chosen = [](Context& c) { Check(c); }; });

  auto d = std::make_shared<DeleteArgs>();
  auto* del = stakes->add_subcommand("delete", "Удалить ставки");
  auto* rows = del->add_option("--rows", d->rows, "Строки A-B (с 1, включительно)")
                   ->check([](const std::string& text) -> std::string {
                     auto p = Pair(text, '-');
                     // Rows start at 1 and the range must not run backwards: "2-2" passes, while
                     // "3-1" and "0-4" fail.
                     if (!p || p->first < 1 || p->second < p->first) return "ожидается A-B, 1 <= A <= B";
                     return "";
                   });
  auto* where = del->add_option("--where", d->where, "Условие РЕЖИМ:ЗНАЧЕНИЕ (режим 0..4, совпадений 0..5)")
                    ->check([](const std::string& text) -> std::string {
                      auto p = Pair(text, ':');
                      // The mode must name a comparison and the value must lie in 0..5; an empty
                      // returned string means the text was accepted.
                      if (!p || !MatchComparisonOf(p->first) || p->second < 0 || p->second > 5)
                        return "ожидается РЕЖИМ:ЗНАЧЕНИЕ, режим 0..4, значение 0..5";
                      return "";
                    });
  // Together with require_option(1), exactly one of --rows or --where is given, never both and
  // never none.
  rows->excludes(where);
  del->require_option(1);
  del->callback([&chosen, d] { chosen = [d](Context& c) { Delete(c, *d); }; });
}

}  // namespace px::cli
