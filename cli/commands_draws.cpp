/*
 * Provides the draws subcommands: list, summary, import, export, add, edit, delete and info, all
 * over the draw archive. Each command opens a DrawsSession, which loads the archive through a
 * ToolFrame whose messages pass through an ErrorKeepingHost. Reading commands call Finish last so
 * their output is printed before a kept error fails them. Commands that change data load in
 * throwing mode and go through the frame's DrawsImport, DrawsAdd, DrawsEdit, DrawsDelete or
 * DrawsExport. Import, add, edit and delete also take a DataFolderLock before the session opens.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <ostream>

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/csv.h"
#include "core/dates.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/text.h"
#include "cli/session.h"
#include "stats/stat_list.h"

namespace px::cli {

namespace {

// The archive as the program loads it. For reading, a damaged file still
// yields its whole records: the error is kept and the command fails at its
// end. For a change any read error stops the command before anything is
// written, so a damaged file is never overwritten by less.
struct DrawsSession {
  // keeping is declared before frame because frame is given its address. archive is bound only
  // after frame has been built.
  ErrorKeepingHost keeping;
  ToolFrame frame;
  const DrawArchive& archive;

  DrawsSession(Context& ctx, bool forChange) : keeping(ctx.host), frame(ctx, &keeping), archive(frame.Archive()) {
    // Throw is used for changes and Report for reading, which implements the rule described in the
    // comment above.
    frame.LoadArchive(forChange ? TTemplateMain::Failure::Throw : TTemplateMain::Failure::Report);
  }
  void Finish() const { keeping.Finish(); }
};

int FindDraw(const DrawArchive& archive, int32_t number) {
  int index = archive.IndexOfDraw(number);
  // Draws are looked up by draw number, not by position; a number that is not in the archive
  // throws.
  if (index < 0) throw Error(Fmt("Тираж № %d не найден в архиве тиражей!", number));
  return index;
}

std::string CheckedDateText(const std::string& text) {
  // The date is parsed and then formatted back, so the stored date is DateText's form of what was
  // parsed.
  return DateText(ParseDate(text));
}

void CheckDrawNumber(int32_t number) {
  // The valid range is 1..kMaxDrawNumber, checked at both ends with separate messages.
  if (number < 1) throw Error(Fmt("Некорректный номер тиража: %d! Номер тиража должен быть не меньше 1.", number));
  if (number > kMaxDrawNumber)
    throw Error(Fmt("Некорректный номер тиража: %d! Номер тиража должен быть не больше %d.", number, kMaxDrawNumber));
}

void List(Context& ctx, bool sorted) {
  DrawsSession r(ctx, false);
  PrintRow(ctx.out, DrawListHeader());
  // Rows are printed by position from 0, which the list's help text describes as newest first.
  for (int p = 0; p < r.archive.Count(); ++p) PrintRow(ctx.out, DrawListRow(r.archive.AtPosition(p), sorted));
  r.Finish();
}

void Summary(Context& ctx) {
  DrawsSession r(ctx, false);
  const DrawArchive& a = r.archive;
  PrintRow(ctx.out, {"Показатель", "Значение"});
  PrintRow(ctx.out, {"Тиражей в архиве", std::to_string(a.Count())});
  if (!a.Empty()) {
    // At(0) is treated as the first draw, and AtPosition(0) as the last.
    const DrawRecord& first = a.At(0);
    const DrawRecord& last = a.AtPosition(0);
    PrintRow(ctx.out, {"Первый тираж", Fmt("№ %d от %s", first.number, first.DateString().c_str())});
    PrintRow(ctx.out, {"Последний тираж", DrawDescription(last)});
    // Counts are indexed by the number itself, so index 0 is unused and values outside 1..kNumbers
    // are skipped.
    std::array<int, kNumbers + 1> freq{};
    for (const DrawRecord& d : a.Records())
      for (uint8_t v : d.numbers)
        if (v >= 1 && v <= kNumbers) ++freq[v];
    // The search starts at 1, and max_element and min_element return the first extreme. So ties go
    // to the smaller number: if 3 and 17 both came up 40 times, 3 is reported.
    auto most = std::max_element(freq.begin() + 1, freq.end());
    auto least = std::min_element(freq.begin() + 1, freq.end());
    PrintRow(ctx.out, {"Чаще всего выпадало число",
                       Fmt("%d (%d раз)", static_cast<int>(most - freq.begin()), *most)});
    PrintRow(ctx.out, {"Реже всего выпадало число",
                       Fmt("%d (%d раз)", static_cast<int>(least - freq.begin()), *least)});
  }
  PrintRow(ctx.out, {"Следующий тираж", std::to_string(a.NextDrawNumber(0))});
  r.Finish();
}

void Info(Context& ctx, int32_t number, bool sorted) {
  DrawsSession r(ctx, false);
  const int index = FindDraw(r.archive, number);
  const DrawRecord& d = r.archive.At(index);
  PrintRow(ctx.out, {"Свойство", "Значение"});
  PrintRow(ctx.out, {"Номер тиража:", std::to_string(d.number)});
  PrintRow(ctx.out, {"Дата тиража:", d.DateString()});
  PrintRow(ctx.out, {"Описание:", DrawDescription(d)});
  // Every listed graph method, evaluated at the draw's own place.
  r.frame.LoadConfiguration(TTemplateMain::Failure::Throw);
  r.frame.LoadRegistry(TTemplateMain::Failure::Throw, false);
  const TStatList& registry = r.frame.Registry();
  for (int i = 0; i < registry.Count(); ++i) {
    if (!registry.IsGraph(i) || !registry.IsListed(i)) continue;
    auto stat = registry.CreateInstance(i);
    auto* graph = dynamic_cast<TCustomGraphStat*>(stat.get());
    if (!graph) continue;
    PrintRow(ctx.out, {registry.MethodTitle(registry.Method(i)), std::to_string(graph->GraphValueOfDraw(index, index, sorted))});
  }
  r.Finish();
}

void Import(Context& ctx, const std::string& file) {
  DataFolderLock lock(ctx);
  DrawsSession s(ctx, true);
  const ImportResult result = s.frame.DrawsImport(file);
  // Nothing new because everything was there is success; a file of no draws
  // at all is most likely the wrong file.
  if (!result.AnyDraw()) {
    std::string text = Fmt("Ни одной строки файла \"%s\" не удалось прочитать как тираж!", file.c_str());
    // The skipped-line count is added to the message only when lines were skipped.
    if (result.skipped > 0) text += Fmt("\r\rПропущено строк: %d", result.skipped);
    throw Error(text);
  }
  ctx.out << "Добавлено тиражей: " << result.added << '\n';
  if (result.skipped > 0) ctx.out << "Пропущено строк: " << result.skipped << '\n';
}

void Export(Context& ctx, const std::string& file) {
  DrawsSession s(ctx, true);
  s.frame.DrawsExport(file);
  ctx.out << "Выгружено тиражей: " << s.archive.Count() << '\n';
}

void PrintDraw(Context& ctx, const DrawRecord& d) {
  PrintRow(ctx.out, DrawListHeader());
  PrintRow(ctx.out, DrawListRow(d, false));
}

void Add(Context& ctx, const std::string& numbers, const std::optional<int32_t>& number,
         const std::optional<std::string>& date) {
  DataFolderLock lock(ctx);
  DrawsSession s(ctx, true);
  // The template supplies the default number, which the option's help describes as the next one.
  // An explicit --number replaces it, and either way it is range-checked.
  DrawRecord d = s.frame.NewDrawTemplate();
  if (number) d.number = *number;
  CheckDrawNumber(d.number);
  d.numbers = ParseDrawNumbers(numbers);
  // With no --date, today's date is taken from the environment's clock.
  d.SetDate(date ? CheckedDateText(*date) : DateText(DateOf(ctx.env.Now())));
  s.frame.DrawsAdd(d);
  PrintDraw(ctx, d);
}

void Edit(Context& ctx, int32_t which, const std::string& numbers, const std::optional<int32_t>& number,
          const std::optional<std::string>& date) {
  DataFolderLock lock(ctx);
  DrawsSession s(ctx, true);
  const int index = FindDraw(s.archive, which);
  // The edit starts from a copy of the stored record. Numbers are always replaced; the date and
  // draw number change only when given.
  DrawRecord d = s.archive.At(index);
  if (number) {
    CheckDrawNumber(*number);
    d.number = *number;
  }
  d.numbers = ParseDrawNumbers(numbers);
  if (date) d.SetDate(CheckedDateText(*date));
  s.frame.DrawsEdit(index, d);
  PrintDraw(ctx, d);
}

void Delete(Context& ctx, const std::vector<int32_t>& numbers) {
  DataFolderLock lock(ctx);
  DrawsSession s(ctx, true);
  // Every number is checked first, so a typo deletes nothing.
  std::vector<int> indexes;
  for (int32_t n : numbers) indexes.push_back(FindDraw(s.archive, n));
  // Sorting and removing duplicates means a number listed twice deletes its draw once and is
  // counted once. For example, "delete 5 5 7" prints 2.
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::vector<int32_t> distinct;
  for (int i : indexes) distinct.push_back(s.archive.At(i).number);
  s.frame.DrawsDelete(distinct);
  ctx.out << "Удалено тиражей: " << indexes.size() << '\n';
}

}  // namespace

void RegisterDrawCommands(CLI::App& app, Action& chosen) {
  auto* draws = app.add_subcommand("draws", "Архив тиражей");
  draws->require_subcommand(1);

  auto* list = draws->add_subcommand("list", "Список тиражей, новые сверху");
  auto sorted = std::make_shared<bool>(false);
  list->add_flag("--sorted", *sorted, "Числа тиража по возрастанию");
  list->callback([&chosen, sorted] { chosen = [sorted](Context& c) { List(c, *sorted); }; });

  auto* summary = draws->add_subcommand("summary", "Сводка по архиву тиражей");
  summary->callback([&chosen] { chosen = [](Context& c) { Summary(c); }; });

  // import and export share one file variable, and add and edit share DrawArgs. This works because
  // draws requires exactly one subcommand, so only one of them is ever filled.
  auto file = std::make_shared<std::string>();
  auto* imp = draws->add_subcommand("import", "Импорт тиражей из CSV-файла");
  imp->add_option("FILE", *file, "CSV-файл")->required();
  imp->callback([&chosen, file] { chosen = [file](Context& c) { Import(c, *file); }; });

  auto* exp = draws->add_subcommand("export", "Экспорт тиражей в CSV-файл");
  exp->add_option("FILE", *file, "CSV-файл")->required();
  exp->callback([&chosen, file] { chosen = [file](Context& c) { Export(c, *file); }; });

  struct DrawArgs {
    int32_t which = 0;
    std::string numbers;
    std::optional<int32_t> number;
    std::optional<std::string> date;
  };
  auto a = std::make_shared<DrawArgs>();

  auto* add = draws->add_subcommand("add", "Добавить тираж");
  add->add_option("NUMBERS", a->numbers, "Числа через точку с запятой или запятую")->required();
  add->add_option("--number", a->number, "Номер тиража (по умолчанию следующий)");
  add->add_option("--date", a->date, "Дата тиража mm/dd/yyyy (по умолчанию сегодня)");
  add->callback([&chosen, a] { chosen = [a](Context& c) { Add(c, a->numbers, a->number, a->date); }; });

  auto* edit = draws->add_subcommand("edit", "Изменить тираж");
  edit->add_option("NUMBER", a->which, "Номер изменяемого тиража")->required();
  edit->add_option("NUMBERS", a->numbers, "Числа через точку с запятой или запятую")->required();
  edit->add_option("--number", a->number, "Новый номер тиража");
  edit->add_option("--date", a->date, "Дата тиража mm/dd/yyyy");
  edit->callback([&chosen, a] { chosen = [a](Context& c) { Edit(c, a->which, a->numbers, a->number, a->date); }; });

  auto numbers = std::make_shared<std::vector<int32_t>>();
  auto* del = draws->add_subcommand("delete", "Удалить тиражи");
  del->add_option("NUMBER", *numbers, "Номера тиражей")->required();
  del->callback([&chosen, numbers] { chosen = [numbers](Context& c) { Delete(c, *numbers); }; });

  auto which = std::make_shared<int32_t>(0);
  auto infoSorted = std::make_shared<bool>(false);
  auto* info = draws->add_subcommand("info", "Сведения о тираже");
  info->add_option("NUMBER", *which, "Номер тиража")->required();
  info->add_flag("--sorted", *infoSorted, "Числа тиража по возрастанию");
  info->callback([&chosen, which, infoSorted] {
    chosen = [which, infoSorted](Context& c) { Info(c, *which, *infoSorted); };
  });
}

}  // namespace px::cli
