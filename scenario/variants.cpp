/*
 * Expands a scenario line into variants and judges the statistics rows a filter walks over.
 * PrepareFilters turns each defined filter into a FilterSpec with its lists parsed. VariantCount
 * and GenerateVariants read these from LineVariants::filters, so that must be filled first. Each
 * variant records only indexes, and PartText and VariantText rebuild the texts from them.
 * StakeComment writes the comment tying a stake to its line, variant and description, and
 * ParseStakeComment reads it back. RowCondition and StopBeforeRow decide, row by row, what a
 * filter selects and when its walk ends.
 */
#include "scenario/variants.h"

#include <algorithm>
#include <new>

#include "core/arith.h"
#include "core/errors.h"
#include "core/text.h"
#include "stats/stat_table.h"

namespace px {

namespace {

// The message differs for whole numbers and decimals and quotes the offending text.
Error NotANumber(const std::string& text, bool whole) {
  return Error(Fmt(whole ? "\"%s\" не является целым числом!" : "\"%s\" не является числом!", text.c_str()));
}

// A cell read as a whole number or a decimal, with a default where its text
// is none, or strictly.
int64_t IntOrDefault(const StatRow& row, int column, int64_t fallback) {
  return row.WholeOf(column).value_or(fallback);
}

long double NumOrDefault(const StatRow& row, int column, long double fallback) {
  return row.NumberOf(column).value_or(fallback);
}

// The strict readers throw instead of using a default; the list modes rely on them, so a
// non-numeric cell fails loudly there.
int64_t IntStrict(const StatRow& row, int column) {
  if (auto v = row.WholeOf(column)) return *v;
  throw NotANumber(CellText(row, column), true);
}

long double NumStrict(const StatRow& row, int column) {
  if (auto v = row.NumberOf(column)) return *v;
  throw NotANumber(CellText(row, column), false);
}

}  // namespace

// The AtLeast and AtMost modes of depth, deviation and count, and every weight and period mode
// including their InList ones. The six-group InList modes and ValueInList compare with the whole
// list at once.
bool IsPerValueMode(ConditionMode mode) {
  using M = ConditionMode;
  return (mode >= M::DepthAtLeast && mode <= M::DepthPctAtMost) ||
         (mode >= M::DeviationAtLeast && mode <= M::DeviationPctAtMost) ||
         (mode >= M::CountAtLeast && mode <= M::CountPctAtMost) ||
         (mode >= M::WeightAtLeast && mode <= M::PeriodMaxInList);
}

// Undefined filters are skipped, so a FilterSpec's index is its position among the defined
// filters, not its slot in the line.
std::vector<FilterSpec> PrepareFilters(const ScenarioLine& line) {
  std::vector<FilterSpec> out;
  for (const TFilterItem& item : line.filters) {
    if (!item.defined) continue;
    FilterSpec f;
    f.item = item;
    f.drawCounts = ParseIntList(item.drawCounts);
    if (item.conditionMode != kConditionNone) f.values = ParseIntList(item.conditionValues);
    // Rejects a filter with no readable draw counts, or with a condition other than mode 0 but no
    // readable values.
    if (f.drawCounts.empty() || (item.conditionMode != kConditionNone && f.values.empty()))
      throw Error(Fmt("Некорректное описание фильтра: %s!", FormatFilter(item).c_str()));
    f.perValue = IsPerValueMode(static_cast<ConditionMode>(item.conditionMode));
    f.listValue = IntListText(f.values, ",");
    out.push_back(std::move(f));
  }
  return out;
}

// With no filters the count is 0, not 1. Worked through: a per-value filter with 2 draw counts and
// 3 values gives 6 choices, and a list-mode filter with 4 draw counts gives 4, so 24 variants.
uint64_t VariantCount(const std::vector<FilterSpec>& filters) {
  if (filters.empty()) return 0;
  uint64_t n = 1;
  for (const FilterSpec& f : filters) {
    const uint64_t k = f.drawCounts.size() * (f.perValue ? f.values.size() : 1);
    // Saturates at UINT64_MAX instead of wrapping, so the limit test in GenerateVariants still
    // rejects huge lines; a k of 0 makes the product 0.
    n = (k != 0 && n > UINT64_MAX / k) ? UINT64_MAX : n * k;
  }
  return n;
}

void GenerateVariants(LineVariants& out, const std::function<bool(size_t)>& progress, size_t limit) {
  out.variants.clear();
  const size_t n = out.filters.size();
  if (n == 0) return;
  // The limit is checked before reserve, so an oversized line throws before any memory is taken
  // for it.
  if (VariantCount(out.filters) > limit) throw std::bad_alloc();
  out.variants.reserve(size_t(VariantCount(out.filters)));
  // Depth-first: the last filter's choices vary fastest.
  TFilterVar current;
  // Every variant holds one part per filter, in filter order.
  current.count = uint8_t(n);
  bool stop = false;
  // The recursion needs std::function so the lambda can call itself. Each level overwrites only
  // its own slot of current, and every slot is set again before each store.
  std::function<void(size_t)> walk = [&](size_t k) {
    const FilterSpec& f = out.filters[k];
    for (int32_t length : f.drawCounts) {
      const size_t values = f.perValue ? f.values.size() : 1;
      for (size_t v = 0; v < values && !stop; ++v) {
        // Example: filters with draw counts {10, 20} and {5} give (10,5) and then (20,5).
        // valueIndex is -1 for filters that take the whole list.
        current.parts[k] = TFilterPart{uint8_t(k), length, f.perValue ? int32_t(v) : -1};
        if (k + 1 < n) {
          walk(k + 1);
        } else {
          out.variants.push_back(current);
          // Checked only at every 1000th variant. After a stop the inner loops end and each level
          // returns, keeping what has been stored.
          if (out.variants.size() % 1000 == 0 && progress && !progress(out.variants.size())) stop = true;
        }
      }
      if (stop) return;
    }
  };
  walk(0);
}

// A per-value part gives its single number, mode 0 gives the values text unchanged, and list modes
// give the parsed values joined by ",".
std::string PartConditionValue(const FilterSpec& f, const TFilterPart& p) {
  if (p.valueIndex >= 0) return std::to_string(f.values[size_t(p.valueIndex)]);
  if (f.item.conditionMode == kConditionNone) return f.item.conditionValues;
  return f.listValue;
}

// Unlike PartConditionValue, list modes show the values as typed, not the rejoined parsed list.
std::string PartValueText(const FilterSpec& f, const TFilterPart& p) {
  if (p.valueIndex >= 0) return std::to_string(f.values[size_t(p.valueIndex)]);
  return f.item.conditionValues;
}

// Writes the part's single draw count instead of the filter's whole list, so each variant reads as
// a filter descriptor of its own.
std::string PartText(const FilterSpec& f, const TFilterPart& p) {
  const TFilterItem& item = f.item;
  std::string text = Fmt("%s#%s:%d#%s:%s#%s:%d", FilterLetters(item).c_str(), FilterStatCode(item).c_str(), p.drawCount,
                         CodeOr0(item.conditionMode, ConditionModeCodes()), PartValueText(f, p).c_str(),
                         CodeOr0(item.stopMode, StopModeCodes()), item.stopValue);
  if (item.weightOverride) {
    text += Fmt("#%s:%s:%s:%d:%d", FormatCoefficient(item.coefCount).c_str(),
                FormatCoefficient(item.coefDeviation).c_str(), FormatCoefficient(item.coefDepth).c_str(),
                item.usePercents ? 1 : 0, item.useAbs ? 1 : 0);
  }
  return text;
}

std::string VariantText(const LineVariants& lv, const TFilterVar& v) {
  std::string text;
  for (uint8_t i = 0; i < v.count; ++i) {
    if (i) text += " + ";
    // parts[i].filter indexes lv.filters, so lv must be the LineVariants that generated v.
    text += PartText(lv.filters[v.parts[i].filter], v.parts[i]);
  }
  return text;
}

// The draw count is shown only for Exclude, and CLR is never shown.
std::string OptionsDescription(const ScenarioOptions& o) {
  std::string text = CodeOr0(o.listSource, ListSourceCodes());
  if (o.listSource == uint8_t(ListSource::Exclude)) text += Fmt(":%d", o.excludeDraws);
  text += "#";
  text += CodeOr0(o.stakeMode, StakeModeCodes());
  if (o.newOnly) text += "#NEX";
  return text;
}

// The stakes file keeps 255 cp1251 bytes, one per letter.
constexpr size_t kCommentChars = 255;

std::string StakeComment(int line, int variant, const std::string& comment, const std::string& description) {
  std::string text = Fmt("%.2d.%.3d:", line, variant);
  if (!comment.empty()) text += " " + comment;
  text += " @ " + description;
  // 255 characters, not bytes: never cut a letter in two.
  size_t chars = 0, i = 0;
  // The step follows the UTF-8 lead byte: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
  // otherwise four. So i always stops at a character boundary.
  while (i < text.size() && chars < kCommentChars) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    ++chars;
  }
  // Shortened only when the 255-character limit was reached before the end of the text.
  if (i < text.size()) text.resize(i);
  return text;
}

std::optional<StakeCommentParts> ParseStakeComment(std::string_view text) {
  // Either number may be longer than its usual width.
  size_t i = 0;
  auto number = [&]() -> std::optional<int> {
    const size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - from < 9) ++i;
    if (i == from) return std::nullopt;
    return ParseInt32(text.substr(from, i - from));
  };
  StakeCommentParts parts;
  const auto line = number();
  if (!line || i >= text.size() || text[i++] != '.') return std::nullopt;
  const auto variant = number();
  if (!variant || i >= text.size() || text[i++] != ':') return std::nullopt;
  // The user's comment may hold " @ " too; the description never does.
  const size_t at = text.rfind(" @ ");
  if (at == std::string_view::npos || at < i) return std::nullopt;
  parts.line = *line;
  parts.variant = *variant;
  parts.comment = Trim(text.substr(i, at - i));
  parts.description = std::string(text.substr(at + 3));
  return parts;
}

// The value is parsed both as one whole number for the threshold modes and as a list split on ","
// or ";" for the list modes; Holds uses whichever its mode needs.
RowCondition::RowCondition(ConditionMode mode, const std::string& value) : mode_(mode) {
  if (auto v = ParseInt64(value)) {
    number_ = *v;
    numberOk_ = true;
  }
  for (const std::string& word : SplitAny(value, ",;", false)) {
    Entry e;
    e.text = Trim(word);
    e.whole = ParseInt64(e.text);
    e.decimal = ParseDecimal(e.text);
    list_.push_back(std::move(e));
  }
}

// In list order, so an entry that is no number fails only when reached.
bool RowCondition::InWholes(int64_t x) const {
  for (const Entry& e : list_) {
    if (!e.whole) throw NotANumber(e.text, true);
    if (*e.whole == x) return true;
  }
  return false;
}

// Compares with exact equality on long double, so a cell counts as in the list only if it parses
// to exactly the same value.
bool RowCondition::InDecimals(long double x) const {
  for (const Entry& e : list_) {
    if (!e.decimal) throw NotANumber(e.text, false);
    if (*e.decimal == x) return true;
  }
  return false;
}

bool RowCondition::Holds(const StatRow& r) const {
  using M = ConditionMode;
  const long double v = static_cast<long double>(number_);
  // Threshold modes compare with one whole number.
  auto need = [&] {
    // An unreadable threshold throws only when a row is tested in a threshold mode, quoting the
    // first list entry's text.
    if (!numberOk_) throw NotANumber(list_.empty() ? std::string() : list_.front().text, true);
  };
  // The three columns with six conditions each, on the value and its percent.
  int intCol = -1, numCol = -1;
  // Each of the three six-mode groups maps to its value column and its percent column.
  if (mode_ >= M::DepthAtLeast && mode_ <= M::DepthPctInList) intCol = kColDepth, numCol = kColDepthPct;
  else if (mode_ >= M::DeviationAtLeast && mode_ <= M::DeviationPctInList) intCol = kColDeviation, numCol = kColDeviationPct;
  else if (mode_ >= M::CountAtLeast && mode_ <= M::CountPctInList) intCol = kColCount, numCol = kColCountPct;
  if (intCol >= 0) {
    // As the same condition on "Глубина".
    switch (static_cast<M>((static_cast<uint8_t>(mode_) - 1) % 6 + 1)) {
      // An unreadable cell counts as 0 for at-least and 65535 for at-most, so it fails both unless
      // the threshold is at least 65535 or at most 0.
      case M::DepthAtLeast: need(); return IntOrDefault(r, intCol, 0) >= number_;
      case M::DepthPctAtLeast: need(); return NumOrDefault(r, numCol, 0) >= v;
      case M::DepthAtMost: need(); return number_ >= IntOrDefault(r, intCol, 65535);
      case M::DepthPctAtMost: need(); return NumOrDefault(r, numCol, 65535) <= v;
      case M::DepthInList: return InWholes(IntStrict(r, intCol));
      default: return InDecimals(NumStrict(r, numCol));
    }
  }
  switch (mode_) {
    // Unlike the grouped columns, weight and period at-most use the default 0, so an unreadable
    // cell passes any non-negative at-most threshold.
    case M::WeightAtLeast: need(); return NumOrDefault(r, kColWeight, 0) >= v;
    case M::WeightAtMost: need(); return NumOrDefault(r, kColWeight, 0) <= v;
    case M::WeightInList: return InDecimals(NumStrict(r, kColWeight));
    case M::PeriodMinAtLeast: need(); return IntOrDefault(r, kColPeriodMin, 0) >= number_;
    case M::PeriodMinAtMost: need(); return number_ >= IntOrDefault(r, kColPeriodMin, 65535);
    case M::PeriodMinInList: return InWholes(IntStrict(r, kColPeriodMin));
    case M::PeriodAtLeast: need(); return NumOrDefault(r, kColPeriod, 0) >= v;
    case M::PeriodAtMost: need(); return NumOrDefault(r, kColPeriod, 0) <= v;
    case M::PeriodInList: return InDecimals(NumStrict(r, kColPeriod));
    case M::PeriodMaxAtLeast: need(); return IntOrDefault(r, kColPeriodMax, 0) >= number_;
    case M::PeriodMaxAtMost: need(); return number_ >= IntOrDefault(r, kColPeriodMax, 65535);
    case M::PeriodMaxInList: return InWholes(IntStrict(r, kColPeriodMax));
    // Compared with the row's numValue directly, so no cell text is read.
    case M::ValueInList: return InWholes(r.numValue);
    // Mode 0 and any number beyond the table accept every row.
    default: return true;
  }
}

bool StopBeforeRow(StopMode stopMode, int32_t stopValue, bool multiSelect, bool bottomUp, const WalkState& walk,
                   const StatRow& row) {
  switch (stopMode) {
    case StopMode::Combinations:
      // Combinations and Numbers apply only to single selection.
      return !multiSelect && walk.count <= stopValue;
    case StopMode::Numbers:
      if (multiSelect) return false;
      if (walk.count <= 1) return true;
      // The stop value counts only between 6 and maxStake, otherwise maxStake is used: with
      // maxStake 12, stopValue 8 stops at 8 distinct numbers, and stopValue 3 at 12.
      return walk.distinct <= ((stopValue >= 6 && stopValue <= walk.maxStake) ? stopValue : walk.maxStake);
    case StopMode::Steps:
      // A stopValue of 0 ends the walk before its first row.
      return walk.step >= stopValue;
    case StopMode::Count: {
      const int64_t c = IntOrDefault(row, kColCount, 0);
      // Top-down stops at a count at most the value and bottom-up at one at least the value; an
      // unreadable count reads as 0.
      return bottomUp ? c >= stopValue : c <= stopValue;
    }
    case StopMode::CountPct: {
      const long double c = NumOrDefault(row, kColCountPct, 0);
      return bottomUp ? c >= stopValue : c <= stopValue;
    }
    default:
      return false;  // AllRows; UntilEmpty acts after a step
  }
}

}  // namespace px
