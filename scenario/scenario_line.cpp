/*
 * Converts one scenario line between its text form and structured values. A line splits on "|"
 * into an options field, seven filter fields and a comment. Options split on "#" into list source
 * with draw count, stake mode and flags; each filter splits on "#" into letters with a column,
 * method with draw counts, condition, stop and optional weights. ParseLine runs ParseLineText and
 * then ParseOptions and ParseFilter on each field; FormatLine goes back through FormatOptions,
 * FormatFilter and FormatLineText. The positions in the code tables are the numbers stored in
 * values, so their order is part of the file format.
 */
#include "scenario/scenario_line.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/arith.h"
#include "core/text.h"
#include "stats/stat_list.h"
#include "stats/stat_table.h"

namespace px {

namespace {

// Returned by the short-text functions for a number outside its table, so a bad stored value shows
// up in the view instead of indexing past the array.
constexpr const char* kErrorText = "# ERROR #";

// A code longer than the text never matches, which also keeps substr from reaching past the text.
bool StartsWithCode(std::string_view text, std::string_view code) {
  return text.size() >= code.size() && SameText(text.substr(0, code.size()), code);
}

// Everything after the first ":", trimmed; empty without one.
std::string AfterColon(std::string_view text) {
  // For example "EXCL: 3" gives "3", and "A:B:C" gives "B:C".
  const size_t colon = text.find(':');
  return colon == std::string_view::npos ? std::string() : Trim(text.substr(colon + 1));
}

// Each piece is trimmed, so " TSD1 " compares and parses the same as "TSD1".
std::vector<std::string> TrimmedParts(std::string_view text, std::string_view separators) {
  std::vector<std::string> parts = SplitAny(text, separators, true);
  for (auto& p : parts) p = Trim(p);
  return parts;
}

// An empty piece is written as one blank so that the reader, which merges
// runs of delimiters, still finds the pieces after it in their places.
std::string Piece(const std::string& text) { return TrimView(text).empty() ? std::string(" ") : text; }

// Codes are tried in table order and the first prefix match wins, so "EXCL:3" against
// ListSourceCodes gives 1, and a text matching none gives -1.
template <size_t N>
int FirstPrefixCode(std::string_view text, const std::array<const char*, N>& codes) {
  for (size_t i = 0; i < N; ++i)
    if (StartsWithCode(text, codes[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Index i is the ListSource value i; FormatOptions writes these codes and ParseOptions matches
// them as prefixes, so reordering them changes what stored lines mean.
const std::array<const char*, kListSources>& ListSourceCodes() {
  static const std::array<const char*, kListSources> codes = {"FULL", "EXCL", "CURR"};
  return codes;
}

// Same order as ListSourceCodes, one text per source.
const std::array<const char*, kListSources>& ListSourceTexts() {
  static const std::array<const char*, kListSources> texts = {
      "Исходный список (рекомендуется для тестов)",
      "Удалить N последних тиражей (для прогнозов)",
      "Текущий список (для последовательного выполнения)"};
  return texts;
}

// The Exclude entry holds a %d that ListSourceShortText fills with the draw count.
const std::array<const char*, kListSources>& ListSourceShortTexts() {
  static const std::array<const char*, kListSources> texts = {"Исходный список", "Исключить %d тиражей",
                                                              "Текущий список"};
  return texts;
}

// Index i is the StakeMode value i; ParseOptions matches these as whole words, not prefixes.
const std::array<const char*, kStakeModes>& StakeModeCodes() {
  static const std::array<const char*, kStakeModes> codes = {"EXT",  "RAND", "FIRST", "LAST", "ALL",
                                                             "SYSA", "SYSC", "STOP",  "SKIP", "NONE"};
  return codes;
}

// Same order as StakeModeCodes.
const std::array<const char*, kStakeModes>& StakeModeTexts() {
  static const std::array<const char*, kStakeModes> texts = {
      "Сделать расширенную ставку",
      "Выбрать одну случайную комбинацию",
      "Выбрать первую комбинацию в списке",
      "Выбрать последнюю комбинацию в списке",
      "Выбрать все комбинации (не рекомендуется)",
      "Системная игра [вся система]",
      "Системная игра [система * комбинации]",
      "Остановить выполнение сценария",
      "Пропустить (игнорировать) эту ставку",
      "Не делать ставок (для последовательного выполнения)"};
  return texts;
}

// Same order as StakeModeCodes, used by StakeModeShortText.
const std::array<const char*, kStakeModes>& StakeModeShortTexts() {
  static const std::array<const char*, kStakeModes> texts = {
      "Расширенная", "Случайно",      "Первая",     "Последняя",  "Все",
      "Система [все]", "Система [комб]", "Остановить", "Пропустить", "Не делать ставок"};
  return texts;
}

// Only Exclude takes the number: source 1 with excludeDraws 5 puts 5 into its %d; other sources
// ignore excludeDraws.
std::string ListSourceShortText(uint8_t source, int32_t excludeDraws) {
  if (source >= kListSources) return kErrorText;
  if (source == static_cast<uint8_t>(ListSource::Exclude)) return Fmt(ListSourceShortTexts()[1], excludeDraws);
  return ListSourceShortTexts()[source];
}

std::string StakeModeShortText(uint8_t mode) {
  return mode < kStakeModes ? StakeModeShortTexts()[mode] : kErrorText;
}

bool IsSeparatorLine(std::string_view text) { return TrimView(text).empty(); }

// Field 0 is the options, fields 1 to 7 the filters in order, field 8 the comment; a line with
// fewer fields leaves the rest empty.
ScenarioLineText ParseLineText(std::string_view text) {
  ScenarioLineText line;
  const std::vector<std::string> fields = TrimmedParts(text, "|");
  // A tenth field is what followed a "|" inside the comment: dropped.
  for (size_t i = 0; i < fields.size() && i < 2 + kScenarioFilters; ++i) {
    if (i == 0)
      line.options = fields[i];
    else if (i <= kScenarioFilters)
      line.filters[i - 1] = fields[i];
    else
      line.comment = fields[i];
  }
  return line;
}

// Always writes eight "|", so every field keeps its position. The comment goes last, unpadded, so
// an empty comment leaves the line ending in "|".
std::string FormatLineText(const ScenarioLineText& line) {
  std::string text = Piece(line.options);
  for (const auto& f : line.filters) {
    text += '|';
    text += Piece(f);
  }
  text += '|';
  text += line.comment;
  return text;
}

// Each filter field is parsed separately, so an unknown method in one filter does not affect the
// others.
ScenarioLine ParseLine(std::string_view text, const TStatList& registry) {
  const ScenarioLineText parts = ParseLineText(text);
  ScenarioLine line;
  line.options = ParseOptions(parts.options);
  for (int i = 0; i < kScenarioFilters; ++i) line.filters[i] = ParseFilter(parts.filters[i], registry);
  line.comment = parts.comment;
  return line;
}

// The reverse of ParseLine through the text fields, so a parsed line formats back into the same
// field layout.
std::string FormatLine(const ScenarioLine& line) {
  ScenarioLineText parts;
  parts.options = FormatOptions(line.options);
  for (int i = 0; i < kScenarioFilters; ++i) parts.filters[i] = FormatFilter(line.filters[i]);
  parts.comment = line.comment;
  return FormatLineText(parts);
}

// For example "EXCL:3#RAND#CLR#NEX" gives source 1, excludeDraws 3, stake mode 1 and both flags.
// An unknown source gives 0 and a missing stake piece leaves mode 0.
ScenarioOptions ParseOptions(std::string_view text) {
  ScenarioOptions options;
  const std::vector<std::string> parts = TrimmedParts(text, "#");
  if (parts.empty()) return options;
  const int source = FirstPrefixCode(parts[0], ListSourceCodes());
  options.listSource = static_cast<uint8_t>(source < 0 ? 0 : source);
  // Read whatever the source is, so "FULL:7" keeps 7 even though only Exclude uses it.
  options.excludeDraws = IntOr(AfterColon(parts[0]), 0);
  if (parts.size() > 1) {
    // Whole-word match: a stake piece matching no code leaves the default 0.
    for (int m = 0; m < kStakeModes; ++m)
      if (SameText(parts[1], StakeModeCodes()[m])) options.stakeMode = static_cast<uint8_t>(m);
  }
  // Flags are read only from the third piece on, in any order; other words there are ignored.
  for (size_t i = 2; i < parts.size(); ++i) {
    if (SameText(parts[i], "CLR")) options.clearStakes = true;
    if (SameText(parts[i], "NEX")) options.newOnly = true;
  }
  return options;
}

// Always writes "source:draws#mode", even ":0" for FULL. A value outside a table is written as
// that table's first code.
std::string FormatOptions(const ScenarioOptions& options) {
  std::string text = std::string(CodeOr0(options.listSource, ListSourceCodes())) + ":" +
                     std::to_string(options.excludeDraws) + "#" + CodeOr0(options.stakeMode, StakeModeCodes());
  if (options.clearStakes) text += "#CLR";
  if (options.newOnly) text += "#NEX";
  return text;
}

// A blank text gives the default item with defined false. The letters count wherever they stand in
// the first piece, so "BMF2" sets all three and "TSD1" none.
TFilterItem ParseFilter(std::string_view text, const TStatList& registry) {
  TFilterItem item;
  if (TrimView(text).empty()) return item;
  item.defined = true;
  const std::vector<std::string> parts = TrimmedParts(text, "#");
  const std::string p1 = parts.empty() ? std::string() : parts[0];
  // The letters are written in capitals and read that way (the line dialog
  // refuses small ones rather than change what a stored file means).
  item.bottomUp = p1.find('B') != std::string::npos;
  item.multiSelect = p1.find('M') != std::string::npos;
  item.keepSelected = p1.find('F') != std::string::npos;
  // The column number starts at the fourth character: "TSD12" gives 12, while "TSD" or an
  // unreadable number gives 1.
  item.sortColumn = p1.size() > 3 ? IntOr(std::string_view(p1).substr(3), 1) : 1;

  if (parts.size() > 1) {
    const std::string& p2 = parts[1];
    // The whole method piece is kept, so a method the registry lacks is still written back
    // unchanged by FormatFilter.
    item.statText = p2;
    const std::string code = Trim(std::string_view(p2).substr(0, p2.find(':')));
    item.drawCounts = AfterColon(p2);
    // Whole-code match: "POS12" must not fall to "POS1".
    const int method = code.empty() ? -1 : registry.FindByCode(code);
    // statCode is set only on a registry match; FilterStatCode and FormatFilter fall back to
    // statText when it stays empty.
    if (method >= 0) item.statCode = registry.CodeOf(method);
  }
  if (parts.size() > 2) {
    // An unknown condition code leaves conditionMode and conditionValues at their defaults.
    const int mode = FirstPrefixCode(parts[2], ConditionModeCodes());
    if (mode >= 0) {
      item.conditionMode = static_cast<uint8_t>(mode);
      item.conditionValues = AfterColon(parts[2]);
    }
  }
  // A stop piece with an unknown code gives mode 0, and a missing value gives 1. With no stop
  // piece at all, the filter walks all rows with value 0.
  if (parts.size() > 3) {
    const int mode = FirstPrefixCode(parts[3], StopModeCodes());
    item.stopMode = static_cast<uint8_t>(mode < 0 ? 0 : mode);
    item.stopValue = IntOr(AfterColon(parts[3]), 1);
  } else {
    item.stopMode = static_cast<uint8_t>(StopMode::AllRows);
    item.stopValue = 0;
  }
  // A fifth piece turns the weight override on; missing sub-pieces are read as empty views. The
  // two flags are true only for the exact text "1".
  if (parts.size() > 4) {
    item.weightOverride = true;
    const std::vector<std::string> w = TrimmedParts(parts[4], ":");
    auto piece = [&](size_t i) { return i < w.size() ? std::string_view(w[i]) : std::string_view(); };
    item.coefCount = ParseCoefficient(piece(0));
    item.coefDeviation = ParseCoefficient(piece(1));
    item.coefDepth = ParseCoefficient(piece(2));
    item.usePercents = piece(3) == "1";
    item.useAbs = piece(4) == "1";
  }
  return item;
}

// Checks run in a fixed order and only the first problem found is returned.
std::optional<std::string> FilterTextProblem(std::string_view text, const TStatList& registry) {
  if (TrimView(text).empty()) return std::nullopt;
  const std::vector<std::string> parts = TrimmedParts(text, "#");
  const std::string head = parts.empty() ? std::string() : parts[0];
  // The check against 0 is needed because strchr also finds the terminating NUL of the allowed
  // set.
  auto letter = [&](size_t i, const char* allowed) {
    return i < head.size() && head[i] != 0 && std::strchr(allowed, head[i]) != nullptr;
  };
  // Lower-case letters are tested first so that "tsd1" gets the hint to write capitals rather than
  // the general explanation.
  if (letter(0, "tb") || letter(1, "sm") || letter(2, "df"))
    return Fmt("\"%s\": буквы режима пишутся заглавными, например %s", head.c_str(), UpperAscii(head).c_str());
  if (!letter(0, "TB") || !letter(1, "SM") || !letter(2, "DF"))
    return Fmt("\"%s\": первые три буквы — порядок (T сверху вниз, B снизу вверх), выбор (S по одному значению, M "
               "все сразу) и действие (D удалить, F оставить), затем номер столбца, например TSD1",
               head.c_str());
  const std::string column = head.substr(3);
  const int columns = int(StatColumnTitles().size());
  // The size check comes before std::stoi, so stoi only ever sees at most three digits and cannot
  // overflow. An empty column passes, and ParseFilter then uses 1.
  if (!column.empty() &&
      (column.find_first_not_of("0123456789") != std::string::npos || column.size() > 3 || std::stoi(column) >= columns))
    return Fmt("номер столбца \"%s\" — нужно число от 0 до %d", column.c_str(), columns - 1);
  // A method piece that starts with ":" has no code, so ":100" is rejected here.
  if (parts.size() < 2 || parts[1].empty() || parts[1].front() == ':')
    return std::string("не указан метод: после \"#\" нужны код метода и количества тиражей, например #NUMS:100");
  const std::string code = Trim(std::string_view(parts[1]).substr(0, parts[1].find(':')));
  if (registry.FindByCode(code) < 0) return Fmt("метод \"%s\" не найден", code.c_str());
  // Accepts only draw counts that ParseIntList reads as a non-empty list, the same test
  // PrepareFilters applies.
  if (ParseIntList(AfterColon(parts[1])).empty())
    return Fmt("для метода %s не указаны количества тиражей: после \":\" нужны числа, например %s:100 или "
               "%s:100-300;100",
               code.c_str(), code.c_str(), code.c_str());
  if (parts.size() > 2) {
    const int mode = FirstPrefixCode(parts[2], ConditionModeCodes());
    if (mode < 0) return Fmt("режим выделения \"%s\" неизвестен", parts[2].c_str());
    // Mode 0 needs no values; every other mode needs at least one readable number.
    if (mode != kConditionNone && ParseIntList(AfterColon(parts[2])).empty())
      return Fmt("режиму выделения \"%s\" нужны значения после \":\", например %s:1", ConditionModeTexts()[size_t(mode)],
                 ConditionModeCodes()[size_t(mode)]);
  }
  // Only the stop code is checked; the stop value is not.
  if (parts.size() > 3 && FirstPrefixCode(parts[3], StopModeCodes()) < 0)
    return Fmt("режим остановки \"%s\" неизвестен", parts[3].c_str());
  return std::nullopt;
}

// An undefined filter gives an empty string, which FormatLineText writes as a blank. The condition
// and stop pieces are always written, so a filter read without them gains them.
std::string FormatFilter(const TFilterItem& item) {
  if (!item.defined) return std::string();
  std::string text = FilterLetters(item) + std::to_string(item.sortColumn);
  // Piece keeps an empty method piece from vanishing, so the pieces after it keep their positions.
  const std::vector<std::string> parts = {
      Piece(item.statCode.empty() ? item.statText : item.statCode + ":" + item.drawCounts),
      std::string(CodeOr0(item.conditionMode, ConditionModeCodes())) + ":" + item.conditionValues,
      std::string(CodeOr0(item.stopMode, StopModeCodes())) + ":" + std::to_string(item.stopValue)};
  for (const auto& part : parts) {
    text += '#';
    text += part;
  }
  // Each weight is followed by ":", and pop_back removes the last one, giving five values joined
  // by ":".
  if (item.weightOverride) {
    text += '#';
    for (const std::string& piece : {FormatCoefficient(item.coefCount), FormatCoefficient(item.coefDeviation),
                                     FormatCoefficient(item.coefDepth), std::string(item.usePercents ? "1" : "0"),
                                     std::string(item.useAbs ? "1" : "0")}) {
      text += piece;
      text += ':';
    }
    text.pop_back();
  }
  return text;
}

// Always three letters, with T, S and D for the unset flags.
std::string FilterLetters(const TFilterItem& item) {
  std::string text;
  text += item.bottomUp ? 'B' : 'T';
  text += item.multiSelect ? 'M' : 'S';
  text += item.keepSelected ? 'F' : 'D';
  return text;
}

// For example, statText "FOO:100" with no registry match gives "FOO".
std::string FilterStatCode(const TFilterItem& item) {
  if (!item.statCode.empty()) return item.statCode;
  return Trim(std::string_view(item.statText).substr(0, item.statText.find(':')));
}

// The clear-stakes text appears only when that flag is set, and exactly one of the two new-only
// texts always ends the summary.
std::string OptionsSummary(const ScenarioOptions& options) {
  std::string text = ListSourceShortText(options.listSource, options.excludeDraws) + "; " +
                     StakeModeShortText(options.stakeMode);
  if (options.clearStakes) text += "; Удалить ставки";
  text += options.newOnly ? "; Только новые ставки" : "; Все создаваемые ставки";
  return text;
}

// Worked through: 1234.5 prints "1.23450000000000e+03", digits "12345", exponent 3, so four
// integer digits give "1234.5". Then 0.05 has exponent -2 and gives "0." plus one zero plus "5",
// and 1200 pads "12" with two zeros.
std::string FormatCoefficient(long double value) {
  if (!std::isfinite(value) || value == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14Le", value);
  // buf: [-]d.dddddddddddddde[+-]x
  std::string s(buf);
  const bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  const size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  // The leading digit plus the fraction digits, skipping the point at index 1; trailing zeros are
  // then dropped.
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The first digit stands at 10^exponent.
  std::string out;
  const int intDigits = exponent + 1;
  if (intDigits <= 0) {
    out = "0." + std::string(static_cast<size_t>(-intDigits), '0') + digits;
  } else if (static_cast<size_t>(intDigits) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(intDigits) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(intDigits)) + "." + digits.substr(static_cast<size_t>(intDigits));
  }
  return negative ? "-" + out : out;
}

// Only digits, "-", "." and "," are kept, so "1 234,5" becomes "1234,5" before ParseDecimal. An
// unreadable result gives 0.
long double ParseCoefficient(std::string_view text) {
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ',') kept += c;
  return ParseDecimal(kept).value_or(0.0L);
}

}  // namespace px
