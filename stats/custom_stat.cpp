/*
 * Shared behaviour of all statistics: codes, titles and help codes built from a class's
 * StatClassInfo, draws read from the archive by array index, and the default steps that the
 * families extend. A family's CollectDrawValues and CollectCandidates call the base first, which
 * clears Work and seeds its draw fields, and then add their own values. FindNextOccurrence answers
 * from the index PrepareOccurrences builds when the arguments agree, and scans draw by draw
 * otherwise. FilterBatch turns MatchBatch's answers into a compacted list; after it come the text
 * forms of the graph, ratio and mask values and the group names.
 */
#include "stats/custom_stat.h"

#include <algorithm>

#include "core/config.h"
#include "core/text.h"
#include "stats/stat_list.h"
#include "stats/value_counts.h"

namespace px {

namespace {
// Replaces the first "%d" with the index; a format without one is returned as is.
std::string WithIndex(const char* format, int index) {
  std::string f(format);
  // Only the first "%d" is filled: "POS%d" with 3 gives "POS3"; "SDNx" has none and stays as it
  // is.
  size_t at = f.find("%d");
  if (at != std::string::npos) f.replace(at, 2, std::to_string(index));
  return f;
}
}  // namespace

std::pair<int, int> StatClassInfo::IndexRange(const GameConfig& config) const {
  // A class with no indexRange function gets the fixed range {0, 0}.
  return indexRange ? indexRange(config) : std::pair<int, int>{0, 0};
}
std::string StatClassInfo::CodeOf(int index) const { return WithIndex(codeFormat, index); }
std::string StatClassInfo::TitleOf(int index) const {
  return titleOf ? titleOf(index) : WithIndex(titleFormat, index);
}
std::string StatClassInfo::HelpCode(int index) const {
  // Without its own help format the help code is the class code, with the index filled in the same
  // way.
  return WithIndex(helpCodeFormat ? helpCodeFormat : codeFormat, index);
}

TCustomStat::TCustomStat(const TStatList& registry, const StatClassInfo& info, int index)
    : registry_(registry), config_(registry.Config()), draws_(registry.Draws()), info_(&info), index_(index) {}

DrawRecord TCustomStat::ReadDraw(int index, bool sorted) const {
  // Out of range or without an archive the result is a value-initialised DrawRecord, whose number
  // the families test (<= 0) to tell that no draw is there.
  if (!draws_ || index < 0 || index >= draws_->Count()) return DrawRecord{};
  DrawRecord r = draws_->At(index);
  // Sorting happens on the copy, so the archive keeps its own order; with sorted false the
  // positions are as stored.
  if (sorted) SortFive(r.numbers);
  return r;
}

int64_t TCustomStat::ValueFromText(const std::string& text) const { return IntOr(text, 0); }

int64_t TCustomStat::NumericValue(const std::string& text) const {
  // Classes flagged non-numeric (the chain classes set numericValues false) give 0 for every text.
  return info_->numericValues ? ValueFromText(text) : 0;
}

// The base offers no candidates; it only clears Work so that an override starts from an empty
// value.
void TCustomStat::CollectCandidates(int, TStatDrawArray&) { ClearWork(); }

void TCustomStat::LoadDraws(int index, int otherIndex, bool sorted) {
  CurrentDraw = ReadDraw(index, sorted);
  // PreviousDraw is filled only for classes with the D feature; otherwise otherIndex is not read.
  if (info_->features & kFeatD) PreviousDraw = ReadDraw(otherIndex, sorted);
}

void TCustomStat::CollectCombinationValues(const Combination&, TStatDrawArray&) {
  ClearWork();
  // The base adds no value of its own; Work leaves with Count 1 and everything else zero.
  Work.Count = 1;
}

void TCustomStat::CollectDrawValues(int index, int lastIndex, TLastValueArray&, StatState&, TStatDrawArray&,
                                    bool sorted) {
  LoadDraws(index, lastIndex, sorted);
  ClearWork();
  Work.LastDraw = CurrentDraw.number;
  Work.PrevDraw = CurrentDraw.number;
  // Depth counts the draws from this one to lastIndex inclusive: index 95 with lastIndex 99 gives
  // 5.
  Work.Depth = lastIndex - index + 1;
  Work.Count = 1;
}

void TCustomStat::PrepareOccurrences(int fromIndex, bool sorted, int lastIndex) {
  // Reset first: for classes with draw state, or without an archive, ready stays false and every
  // FindNextOccurrence scans.
  occurrences_ = Occurrences{};
  if (info_->usesDrawState || !draws_) return;
  const int last = draws_->Count() - 1;
  StatState state{};
  // One StatState runs through the whole scan, as in the scan of FindNextOccurrence; the
  // TLastValueArray is fresh for each draw.
  for (int i = std::max(fromIndex, 0); i <= last; ++i) {
    TLastValueArray lastValues;
    TStatDrawArray values;
    CollectDrawValues(i, lastIndex, lastValues, state, values, sorted);
    for (const StatValue& v : values) {
      auto& list = occurrences_.at[v.Key()];
      // A key that one draw yields twice is recorded once, and draws come in rising order, so each
      // list stays ascending and without duplicates for lower_bound.
      if (list.empty() || list.back() != i) list.push_back(i);
    }
  }
  occurrences_.ready = true;
  occurrences_.sorted = sorted;
  occurrences_.lastIndex = lastIndex;
  occurrences_.from = std::max(fromIndex, 0);
}

int32_t TCustomStat::FindNextOccurrence(const StatValue& value, int fromIndex, bool sorted, int lastIndex) {
  // Without an archive last is -1, so any start answers -1 without reading anything.
  const int last = draws_ ? draws_->Count() - 1 : -1;
  if (fromIndex > last) return -1;
  // The index covers only draws from occurrences_.from on and was made for one sorted/lastIndex
  // pair; any other request falls back to the scan.
  if (occurrences_.ready && occurrences_.sorted == sorted && occurrences_.lastIndex == lastIndex &&
      fromIndex >= occurrences_.from) {
    auto it = occurrences_.at.find(value.Key());
    if (it == occurrences_.at.end()) return -1;
    // The first indexed draw at or after fromIndex; its draw number is returned, not its array
    // index.
    auto pos = std::lower_bound(it->second.begin(), it->second.end(), fromIndex);
    return pos == it->second.end() ? -1 : draws_->At(*pos).number;
  }
  StatState state{};
  const uint64_t key = value.Key();
  for (int i = std::max(fromIndex, 0); i <= last; ++i) {
    TLastValueArray lastValues;
    TStatDrawArray values;
    CollectDrawValues(i, lastIndex, lastValues, state, values, sorted);
    // The scan answers with the LastDraw that the draw's collection left in the found value.
    if (values.Find(key) >= 0) return values[values.Find(key)].LastDraw;
  }
  return -1;
}

void TCustomStat::CountCombinationValues(const Combination* combs, size_t n, ValueCounts& counts) {
  TStatDrawArray values;
  // All combinations collect into one array, which is counted once at the end.
  for (size_t i = 0; i < n; ++i) CollectCombinationValues(combs[i], values);
  counts.AddAll(values);
}

void TCustomStat::MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int lastIndex,
                             bool sorted, FilterMode mode, uint8_t* out) {
  // One virtual MatchesCombination call per combination; families avoid it with MatchEach or a
  // table by number.
  for (size_t i = 0; i < n; ++i) out[i] = MatchesCombination(combs[i], selected, lastIndex, sorted, mode) ? 1 : 0;
}

size_t TCustomStat::FilterBatch(const Combination* in, size_t n, Combination* out, const TStatDrawArray& selected,
                                int lastIndex, bool sorted, FilterMode mode) {
  // With 4096 answers per chunk the match buffer stays a fixed stack array whatever n is.
  constexpr size_t kChunk = 4096;
  uint8_t match[kChunk];
  // An entry is kept when its match differs from drop: with KeepSelected (drop 0) a match keeps
  // it, with RemoveSelected (drop 1) a non-match does.
  const uint8_t drop = mode == FilterMode::RemoveSelected ? 1 : 0;
  size_t kept = 0;
  for (size_t from = 0; from < n; from += kChunk) {
    const size_t m = std::min(kChunk, n - from);
    MatchBatch(in + from, m, selected, lastIndex, sorted, mode, match);
    size_t i = 0;
    // Apart, each entry is stored as 8 bytes, the last three of which the
    // next entry overwrites: one store instead of five. Not for the last entry.
    if (out + n <= in || in + n <= out)
      for (; i < m && from + i + 1 < n; ++i) {
        // kept advances by the test instead of a branch; a dropped entry is simply overwritten by
        // the next store.
        StoreWide(out + kept, in + from + i);
        kept += (match[i] != 0) != drop ? 1 : 0;
      }
    // This loop also takes the very last entry, whose 8-byte store could run past the end of out,
    // and every entry when in and out overlap.
    for (; i < m; ++i) {
      // Written always, counted when kept: out never passes the entry read.
      const Combination c = in[from + i];
      out[kept] = c;
      kept += (match[i] != 0) != drop ? 1 : 0;
    }
  }
  return kept;
}

std::string TCustomGraphStat::ValueText(const StatValue& v) const { return std::to_string(v.Key1); }

int32_t TCustomGraphStat::GraphValueOfDraw(int index, int otherIndex, bool sorted) {
  // An index outside the archive passes five zeros to GraphValue.
  return GraphValue(ReadDraw(index, sorted).numbers, index, otherIndex, sorted);
}

std::string TCustomValuesStat::ValueText(const StatValue& v) const { return std::to_string(v.Key1); }
std::string TCustomNumbersStat::ValueText(const StatValue& v) const { return std::to_string(v.Key1); }

std::string TCustomRatioStat::ValueText(const StatValue& v) const {
  // Key1 counts one side of the five numbers: Key1 3 shows "3:2".
  return std::to_string(v.Key1) + ":" + std::to_string(5 - int(v.Key1));
}

int64_t TCustomRatioStat::ValueFromText(const std::string& text) const {
  // Only the part before the colon is read: "3:2" gives 3; without a colon find gives npos and the
  // whole text is read.
  return IntOr(text.substr(0, text.find(':')), 0);
}

namespace {
// The UTF-8 characters of a text, at most `limit` of them.
std::vector<std::string> Characters(const std::string& text, size_t limit) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size() && out.size() < limit;) {
    // The lead byte gives the length: 0xF0 and up four bytes, 0xE0 three, 0xC0 two, anything else
    // (continuation bytes included) one; a sequence cut short at the end is shortened by substr.
    size_t len = 1;
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}
}  // namespace

std::string TCustomMaskStat::ValueText(const StatValue& v) const {
  std::string letters;
  // Bit 4 is written first, so Key1 19 (binary 10011) shows as one, zero, zero, one, one symbols
  // followed by "(019)".
  for (int bit = 4; bit >= 0; --bit) letters += (v.Key1 >> bit) & 1 ? OneSymbol() : ZeroSymbol();
  return Fmt("%s (%.3d)", letters.c_str(), int(v.Key1));
}

int64_t TCustomMaskStat::ValueFromText(const std::string& text) const {
  int32_t pattern = 0;
  const std::string one = OneSymbol();
  // Symbols are compared as whole UTF-8 characters, so multi-byte symbols work; only the first
  // five count, so the "(019)" part of ValueText is ignored, and a short text fills the missing
  // places with zeros.
  auto chars = Characters(text, 5);
  for (size_t i = 0; i < 5; ++i) pattern = pattern * 2 + (i < chars.size() && chars[i] == one ? 1 : 0);
  return pattern;
}

void TCustomMaskStat::CollectCandidates(int lastIndex, TStatDrawArray& values) {
  TCustomStat::CollectCandidates(lastIndex, values);
  // Every one of the 32 five-bit patterns is offered, without periods.
  for (int p = 0; p < 32; ++p) {
    Work.Key1 = uint16_t(p);
    AddValue(values, Work, false);
  }
}

namespace {
const char* const kGroupLabels[kStatGroups] = {"num", "sum", "dif", "grp", "mtx", "sgm", "seq",
                                               "rep", "ser", "per", "mov", "vlm", "shr"};
const char* const kGroupTitles[kStatGroups] = {
    "Числа тиража",
    "Сумма чисел тиража",
    "Разности между числами тиража",
    "Каналы (группы чисел)",
    "Матрица тиража",
    "Сегменты матрицы тиража",
    "Последовательности чисел в одном тираже",
    "Повторяющиеся числа в нескольких тиражах",
    "Серии (цепочки) значений",
    "Периоды повторения значений",
    "Переходы (изменения) значений между тиражами",
    "Характеристическое число Велмара",
    "Методы шинковки",
};
}  // namespace

// Any group outside 0..12 gets "#ERROR#" instead of reading past the tables.
const char* GroupLabel(int group) { return group >= 0 && group < kStatGroups ? kGroupLabels[group] : "#ERROR#"; }

std::string GroupTitle(int group) {
  if (group < 0 || group >= kStatGroups) return "#ERROR#";
  return Fmt("{ %s } %s", kGroupLabels[group], kGroupTitles[group]);
}

}  // namespace px
