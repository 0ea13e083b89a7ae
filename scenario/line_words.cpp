/*
 * Puts scenario lines, their filters and the comments of scenario stakes into readable text.
 * LineInWords joins a line's comment, its options summary, the number of filter variants (or the
 * message of why they could not be prepared) and each defined filter. StakeCommentInWords parses a
 * stake comment and splits its description at "+" into an options piece and filter pieces. Each
 * piece is rendered as a line's would be, but without the sort column. Number lists pass through
 * ListInWords, which writes out a short list and only counts a long one.
 */
#include "scenario/line_words.h"

#include <cstdlib>
#include <exception>
#include <vector>

#include "core/arith.h"
#include "core/text.h"
#include "scenario/variants.h"
#include "stats/stat_list.h"
#include "stats/stat_table.h"

namespace px {

namespace {

// A short list is written out; a long one only counted.
constexpr size_t kListedNumbers = 12;

// "100-300;100" as "100-300;100 (100, 200, 300)"; a plain list as it is.
std::string ListInWords(const std::string& text) {
  const std::vector<int32_t> numbers = ParseIntList(text);
  // Empty text reads "нет". Text that yields no numbers is shown as it is, with a note.
  if (numbers.empty()) return text.empty() ? "нет" : text + " (нет значений)";
  if (numbers.size() > kListedNumbers) return Fmt("%s (всего %zu)", text.c_str(), numbers.size());
  // Spaces are dropped before comparing, so "1, 2, 3" matches the plain listing "1,2,3" and shows
  // as "1, 2, 3" alone. "100-300;100" does not match and gets "(100, 200, 300)" appended.
  std::string bare;
  for (char c : text)
    if (c != ' ') bare += c;
  const std::string listed = IntListText(numbers, ", ");
  return bare == IntListText(numbers, ",") ? listed : text + " (" + listed + ")";
}

std::string MethodInWords(const TFilterItem& item, const TStatList& registry) {
  const int method = StatMethodOf(item, registry);
  // A method that cannot be resolved is named by its raw code, so the text still tells which
  // filter it was.
  if (method < 0) return Fmt("метод \"%s\" не найден", FilterStatCode(item).c_str());
  return registry.MethodTitle(registry.Method(method)) + " (" + registry.CodeOf(method) + ")";
}

std::string ColumnInWords(int32_t column) {
  const auto& titles = StatColumnTitles();
  // An index outside the title table is shown as its number, rather than indexing past the table.
  if (column < 0 || column >= int32_t(titles.size())) return Fmt("столбец %d", column);
  return std::string("\"") + titles[size_t(column)] + "\"";
}

std::string JoinLines(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& p : parts) {
    if (!text.empty()) text += '\n';
    text += p;
  }
  return text;
}

}  // namespace

std::string FilterInWords(const TFilterItem& item, int number, const TStatList& registry, bool withColumn) {
  if (!item.defined) return {};
  std::string text = Fmt("Фильтр %d: ", number) + MethodInWords(item, registry);
  text += "\nКоличество тиражей: " + ListInWords(item.drawCounts);
  // Without the column the label ends in a colon, so the direction that follows reads on directly.
  if (withColumn) text += "\nСортировать по столбцу: " + ColumnInWords(item.sortColumn) + ",";
  else text += "\nСортировать:";
  text += item.bottomUp ? " Снизу вверх" : " Сверху вниз";
  text += std::string("\nРежим фильтра: ") + (item.keepSelected ? "Оставить выделенные" : "Удалить выделенные") +
          (item.multiSelect ? ", все подходящие значения сразу" : ", по одному значению");
  // An out-of-range mode is treated as no condition, which also keeps ConditionModeTexts from
  // being indexed past its end.
  const uint8_t mode = item.conditionMode < kConditionModes ? item.conditionMode : kConditionNone;
  text += std::string("\nРежим выделения: ") + ConditionModeTexts()[mode];
  if (mode != kConditionNone) text += "\nЗначения: " + ListInWords(item.conditionValues);
  if (item.weightOverride)
    text += "\nКоэффициенты \"Вес\": количество " + FormatCoefficient(item.coefCount) + ", отклонение " +
            FormatCoefficient(item.coefDeviation) + ", глубина " + FormatCoefficient(item.coefDepth) +
            (item.usePercents ? ", значения в %" : "") + (item.useAbs ? ", абсолютные значения" : "");
  // An out-of-range stop mode falls back to mode 0. Modes 0 and 3 print no value.
  const uint8_t stop = item.stopMode < kStopModes ? item.stopMode : 0;
  text += std::string("\nОстановка по: ") + StopModeTexts()[stop];
  if (stop != 0 && stop != 3) text += Fmt(": %d", item.stopValue);
  return text;
}

std::string LineInWords(const ScenarioLine& line, const TStatList& registry) {
  std::vector<std::string> parts;
  if (!line.comment.empty()) parts.push_back(line.comment);
  parts.push_back(OptionsSummary(line.options));
  // PrepareFilters may throw. Its message then takes the place of the variant count, and the
  // filters are still described below it.
  try {
    const std::vector<FilterSpec> filters = PrepareFilters(line);
    if (filters.empty())
      parts.push_back("Фильтров нет");
    else
      parts.push_back(Fmt("Вариантов фильтров: %llu", static_cast<unsigned long long>(VariantCount(filters))));
  } catch (const std::exception& e) {
    parts.push_back(e.what());
  }
  for (int i = 0; i < kScenarioFilters; ++i) {
    // Filters are numbered from 1 in their slot order. Undefined slots give empty text and are
    // skipped, so the numbers can have gaps.
    std::string filter = FilterInWords(line.filters[size_t(i)], i + 1, registry);
    if (!filter.empty()) parts.push_back(std::move(filter));
  }
  return JoinLines(parts);
}

std::string StakeCommentInWords(std::string_view comment, const TStatList& registry) {
  const std::optional<StakeCommentParts> c = ParseStakeComment(comment);
  if (!c) return {};
  // A comment that does not parse as a scenario stake comment yields empty text here, so a hand
  // stake or a system stake gets no description.
  std::vector<std::string> parts = {Fmt("Строка сценария %d, вариант фильтров %d", c->line, c->variant)};
  if (!c->comment.empty()) parts.push_back(c->comment);
  // No piece of a description holds a "+".
  std::vector<std::string> pieces = SplitAny(c->description, "+", true);
  for (std::string& piece : pieces) piece = Trim(piece);
  if (pieces.empty()) return {};
  // The first piece holds the options. The pieces after it are filters, numbered from 1 in the
  // order they appear in the description.
  parts.push_back(OptionsSummary(ParseOptions(pieces[0])));
  for (size_t k = 1; k < pieces.size(); ++k)
    parts.push_back(FilterInWords(ParseFilter(pieces[k], registry), int(k), registry, false));
  return JoinLines(parts);
}

}  // namespace px
