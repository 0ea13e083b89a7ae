// Group 4, "mtx": the numbers laid out row by row in a matrix of MatrixCols
// columns — the columns and rows the numbers occupy, how many each holds,
// their masks, numbers that touch in the matrix, tuples of columns or rows,
// and the numbers in one column or row. Every member exists for columns and
// for rows; the row member is the column member with the axes exchanged.
#include <algorithm>
#include <vector>

#include "core/config.h"
#include "stats/families/families.h"
#include "stats/families/feature_stats.h"

namespace px {

namespace {

using family::ColumnFeatures;
using family::FeatureMap;
using family::FeatureStat;
using family::NoCandidates;
using family::RowFeatures;
using family::TupleClass;
using family::TupleShape;

// ---- the occupied columns (or rows) as a mask, the first the most
// significant bit. Up to 32 it is the Key1:Key2 integer; a wider matrix (one
// column has 36 rows) spreads it over all four keys, low word first.
template <family::FeatureFn Features>
class FeatureMaskStat : public family::FromNumbersStat<FeatureStat<TCustomStat, Features>> {
  using Base = family::FromNumbersStat<FeatureStat<TCustomStat, Features>>;

 public:
  using Base::Base;

  // Draws the mask as a bit string with feature 1 on the left, then its integer, zero-padded to at
  // least three digits. For example, width 6 with features 1 and 3 gives bits 5 and 3, so mask 40
  // shows as "101000 (040)".
  std::string ValueText(const StatValue& v) const override {
    const int w = Width();
    const uint64_t mask = MaskOf(v);
    std::string bits;
    for (int f = 1; f <= w; ++f) bits += (mask >> (w - f)) & 1 ? '1' : '0';
    return Fmt("%s (%.3llu)", bits.c_str(), static_cast<unsigned long long>(mask));
  }
  // Reads the text back into the same mask, counting characters rather than bytes. Only '1' sets a
  // bit; any other character leaves its bit clear.
  int64_t ValueFromText(const std::string& text) const override {
    const int w = Width();
    uint64_t mask = 0;
    int f = 0;
    // Stops after w characters, so a trailing " (040)" from ValueText is never read. A shorter
    // text leaves the remaining low bits zero.
    for (size_t i = 0; i < text.size() && f < w; ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside one character
      ++f;
      if (text[i] == '1') mask |= uint64_t(1) << (w - f);
    }
    return int64_t(mask);
  }

  // Up to 32 features, the mask fits one 32-bit integer and is looked up as such. A wider mask is
  // split into the four keys and must match all of them.
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int, bool, FilterMode) override {
    const uint64_t mask = MaskOf(c);
    if (Width() <= 32) return HasKey1or3(selected, 1, int32_t(uint32_t(mask)));
    StatValue probe;
    SetMask(probe, mask);
    return HasValue(selected, probe.Key1, probe.Key2, probe.Key3, probe.Key4);
  }
  // Builds the sorted mask list once per batch, then uses a binary search for each combination.
  // out[i] is 1 when the combination's mask is selected.
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int, bool, FilterMode,
                  uint8_t* out) override {
    const std::vector<uint64_t> chosen = Chosen(selected);
    for (size_t i = 0; i < n; ++i) out[i] = std::binary_search(chosen.begin(), chosen.end(), MaskOf(combs[i]));
  }
  // Each combination is written to out[kept] before the test. kept only advances when "found"
  // differs from "drop", so a rejected one is overwritten by the next. With RemoveSelected the
  // selected masks go; in other modes only they stay.
  size_t FilterBatch(const Combination* in, size_t n, Combination* out, const TStatDrawArray& selected, int, bool,
                     FilterMode mode) override {
    const std::vector<uint64_t> chosen = Chosen(selected);
    const bool drop = mode == FilterMode::RemoveSelected;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
      const Combination c = in[i];
      out[kept] = c;
      kept += std::binary_search(chosen.begin(), chosen.end(), MaskOf(c)) != drop ? 1 : 0;
    }
    return kept;
  }

 private:
  // A combination gives exactly one value: its whole mask, spread over the four keys.
  void AddValues(const Combination& c, TStatDrawArray& values, bool withPeriods) override {
    SetMask(this->Work, MaskOf(c));
    AddValue(values, this->Work, withPeriods);
  }
  // The largest feature index of the map is the number of bits in the mask.
  int Width() const { return this->map_.Largest(); }
  // A number whose feature lies outside 1..w adds no bit. Several numbers in one feature set the
  // same bit once. For example, width 6 with numbers in columns 2, 2 and 5 sets bits 4 and 1,
  // giving 18, shown as "010010".
  uint64_t MaskOf(const Combination& c) const {
    const int w = Width();
    uint64_t mask = 0;
    for (uint8_t n : c)
      if (const int f = this->map_.Of(n); f >= 1 && f <= w) mask |= uint64_t(1) << (w - f);
    return mask;
  }
  // Joins the four 16-bit keys, low word first, into one 64-bit mask.
  static uint64_t MaskOf(const StatValue& v) {
    return uint64_t(v.Key1) | (uint64_t(v.Key2) << 16) | (uint64_t(v.Key3) << 32) | (uint64_t(v.Key4) << 48);
  }
  // The inverse of MaskOf(StatValue). It is used both for stored values and for probes, so the two
  // always agree on the layout.
  static void SetMask(StatValue& v, uint64_t mask) {
    v.Key1 = uint16_t(mask);
    v.Key2 = uint16_t(mask >> 16);
    v.Key3 = uint16_t(mask >> 32);
    v.Key4 = uint16_t(mask >> 48);
  }
  // The masks a selection matches, sorted: up to 32 bits only Key1:Key2 count.
  std::vector<uint64_t> Chosen(const TStatDrawArray& selected) const {
    std::vector<uint64_t> chosen;
    // The list is sorted so that MatchBatch and FilterBatch can use binary search. A duplicate
    // selection only repeats an entry and changes no result.
    for (const StatValue& v : selected) chosen.push_back(Width() <= 32 ? uint64_t(uint32_t(v.Int12())) : MaskOf(v));
    std::sort(chosen.begin(), chosen.end());
    return chosen;
  }
};

// ---- numbers that touch along a column (one row apart) or along a row (one
// column apart): per column or row, in the order first met over the pairs
// of positions, how many such pairs it holds.
// The feature of each of five numbers and its place across the feature.
struct Placed {
  // feature is the column (or row) of each number as the map gives it. across is its place along
  // that line, taken from m.across.
  std::array<int, kDrawSize> feature, across;
  Placed(const FeatureMap& m, const Combination& c) {
    for (int i = 0; i < kDrawSize; ++i) {
      feature[size_t(i)] = m.Of(c[size_t(i)]);
      across[size_t(i)] = m.across[c[size_t(i)]];
    }
  }
  // Numbers i and j touch: one feature, one step apart across it.
  bool Touch(int i, int j) const {
    // Feature 0 never touches anything. For example, two numbers in column 3 at places 4 and 5
    // touch, but places 4 and 6 do not.
    const int f = feature[size_t(i)];
    return f != 0 && f == feature[size_t(j)] && std::abs(across[size_t(i)] - across[size_t(j)]) == 1;
  }
};

// (feature, neighbour pairs in it) in the order first met; at most one
// entry per pair of positions. Asked for every combination: no allocation,
// and only the entries in use are written.
struct NeighbourList {
  // Key is the feature; Count is the number of touching pairs found in it.
  struct Entry {
    int32_t Key, Count;
  };
  // The number of entries in use; entries past it are never read.
  int n = 0;
  // Ten is the number of position pairs among five numbers (5·4/2). Each pair adds at most one
  // entry, so the array cannot overflow.
  std::array<Entry, 10> items;
  const Entry* begin() const { return items.data(); }
  const Entry* end() const { return items.data() + n; }
  size_t size() const { return size_t(n); }
};

// Walks the ten position pairs in order (0,1), (0,2)… (3,4), searching only the entries already
// used. For example, three numbers in column 2 at places 1, 2 and 3 touch in pairs (0,1) and (1,2)
// but not (0,2), giving the single entry {2, 2}.
NeighbourList NeighbourPairs(const FeatureMap& m, const Combination& c) {
  NeighbourList pairs;
  const Placed placed(m, c);
  for (int i = 0; i < kDrawSize - 1; ++i)
    for (int j = i + 1; j < kDrawSize; ++j) {
      if (!placed.Touch(i, j)) continue;
      const int key = placed.feature[size_t(i)];
      auto* e = std::find_if(pairs.items.data(), pairs.items.data() + pairs.n,
                             [&](const NeighbourList::Entry& x) { return x.Key == key; });
      if (e != pairs.items.data() + pairs.n)
        ++e->Count;
      else
        pairs.items[size_t(pairs.n++)] = NeighbourList::Entry{key, 1};
    }
  return pairs;
}

// Counts the distinct features that hold at least one touching pair, using a 64-bit set instead of
// building the list. The third argument is ignored.
int NeighbourFeatures(const FeatureMap& m, const Combination& c, int) {
  // How many features hold a pair: a set of them, without the list.
  const Placed placed(m, c);
  uint64_t held = 0;
  for (int i = 0; i < kDrawSize - 1; ++i)
    for (int j = i + 1; j < kDrawSize; ++j) {
      if (!placed.Touch(i, j)) continue;
      const int f = placed.feature[size_t(i)];
      // A feature index of 64 or more does not fit the set, so the count falls back to the length
      // of the full list.
      if (f >= 64) return int(NeighbourPairs(m, c).size());
      held |= uint64_t(1) << f;
    }
  return PopCount(held);
}

// Each (feature, touching pairs) entry of a combination is one value, with Key1 as the feature and
// Key2 as the pair count plus one.
template <family::FeatureFn Features>
class NeighbourPairsStat : public family::FromNumbersStat<FeatureStat<TCustomStat, Features>> {
  using Base = family::FromNumbersStat<FeatureStat<TCustomStat, Features>>;

 public:
  using Base::Base;
  std::string ValueText(const StatValue& v) const override { return family::TimesText(v.Key1, v.Key2); }
  // A combination matches when any of its entries is selected with the same Key2 shift and with
  // Key3 and Key4 zero. A combination with no touching numbers never matches.
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int, bool, FilterMode) override {
    for (const auto& e : NeighbourPairs(this->map_, c))
      if (HasValue(selected, uint16_t(e.Key), uint16_t(e.Count + 1), 0, 0)) return true;
    return false;
  }
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int lastIndex, bool sorted,
                  FilterMode mode, uint8_t* out) override {
    MatchEach(*this, combs, n, selected, lastIndex, sorted, mode, out);
  }
  // Packs Key1 into the top 16 bits and Key2 (the count plus one) into the next 16 bits, the same
  // pair that AddValues stores.
  void CountCombinationValues(const Combination* combs, size_t n, ValueCounts& counts) override {
    for (size_t i = 0; i < n; ++i)
      for (const auto& e : NeighbourPairs(this->map_, combs[i]))
        counts.Add((uint64_t(uint16_t(e.Key)) << 48) | (uint64_t(uint16_t(e.Count + 1)) << 32));
  }

 private:
  // Two pairs in a feature are stored as Key2 = 3. A combination with no touching numbers adds no
  // value at all.
  void AddValues(const Combination& c, TStatDrawArray& values, bool withPeriods) override {
    for (const auto& e : NeighbourPairs(this->map_, c)) {
      this->Work.Key1 = uint16_t(e.Key);
      this->Work.Key2 = uint16_t(e.Count + 1);
      AddValue(values, this->Work, withPeriods);
    }
  }
};

// Bounds for the graphs and counts. A draw of five numbers occupies at most five columns or rows.
// One column holds at most Rows numbers, and one row at most Cols numbers.
int ColsUpTo5(const FeatureMap& m) { return std::min(m.cols, kDrawSize); }
int RowsUpTo5(const FeatureMap& m) { return std::min(m.rows, kDrawSize); }
int Rows(const FeatureMap& m) { return m.rows; }
int Cols(const FeatureMap& m) { return m.cols; }

// The index range of the COL%d methods, one per column. A MatrixCols of zero or less gives {0,
// -1}, a range whose first index is past its last.
std::pair<int, int> ColumnIndexes(const GameConfig& c) {
  if (c.data.MatrixCols <= 0) return {0, -1};
  return {1, c.data.MatrixCols};
}
// The same range for rows, running from 1 to MatrixRows of the configured column count.
std::pair<int, int> RowIndexes(const GameConfig& c) {
  if (c.data.MatrixCols <= 0) return {0, -1};
  return {1, MatrixRows(c.data.MatrixCols)};
}

// Bundles every member type for one axis. F maps a number to its column or row, Occupied bounds
// the count of occupied features, and Holds bounds how many numbers one feature holds.
template <family::FeatureFn F, family::BoundFn Occupied, family::BoundFn Holds>
struct Axis {
  using Each = family::EachFeatureStat<F, false>;
  using Values = family::FeatureCountsStat<F, Holds>;
  using Count = family::FeatureGraphStat<F, &family::OccupiedFeatures, Occupied>;
  using Mask = FeatureMaskStat<F>;
  using Adjacent = NeighbourPairsStat<F>;
  using AdjacentCount = family::FeatureGraphStat<F, &NeighbourFeatures, &NoCandidates>;
  template <int K, TupleShape Shape>
  using Tuple = family::FeatureTupleStat<F, K, Shape>;
};
// Columns: a column holds up to Rows numbers; rows the other way round.
using Columns = Axis<&ColumnFeatures, &ColsUpTo5, &RowsUpTo5>;
using RowsAxis = Axis<&RowFeatures, &RowsUpTo5, &ColsUpTo5>;
using ColValCnt = family::FeatureGraphStat<&ColumnFeatures, &family::NumbersInIndex, &Rows>;
using RowValCnt = family::FeatureGraphStat<&RowFeatures, &family::NumbersInIndex, &Cols>;

// Declared first so that each MakeStatWith argument can take the address of its own info object.
extern const StatClassInfo kColumns, kRows, kColValues, kRowValues, kColCounts, kRowCounts, kColMask, kRowMask,
    kColAjacent, kRowAjacent, kColAjacentCnt, kRowAjacentCnt, kColValCnt, kRowValCnt;

const StatClassInfo kColumns{.className = "TstColumns", .codeFormat = "COLS",
                             .titleFormat = "Столбцы матрицы (не пустые)", .helpCodeFormat = nullptr, .group = 4,
                             .features = kFeatN, .create = &MakeStatWith<Columns::Each, &kColumns>};
const StatClassInfo kRows{.className = "TstRows", .codeFormat = "ROWS", .titleFormat = "Строки матрицы (не пустые)",
                          .helpCodeFormat = nullptr, .group = 4, .features = kFeatN,
                          .create = &MakeStatWith<RowsAxis::Each, &kRows>};
const StatClassInfo kColValues{.className = "TstColValues", .codeFormat = "COLV",
                               .titleFormat = "Количество чисел в столбце матрицы", .helpCodeFormat = nullptr,
                               .group = 4, .features = kFeatN, .numericValues = false,
                               .create = &MakeStatWith<Columns::Values, &kColValues>};
const StatClassInfo kRowValues{.className = "TstRowValues", .codeFormat = "ROWV",
                               .titleFormat = "Количество чисел в строке матрицы", .helpCodeFormat = nullptr,
                               .group = 4, .features = kFeatN, .numericValues = false,
                               .create = &MakeStatWith<RowsAxis::Values, &kRowValues>};
const StatClassInfo kColCounts{.className = "TstColCount", .codeFormat = "COLN",
                              .titleFormat = "Количество не пустых столбцов в матрице", .helpCodeFormat = nullptr,
                              .group = 4, .features = kFeatN, .isGraph = true,
                              .create = &MakeStatWith<Columns::Count, &kColCounts>};
const StatClassInfo kRowCounts{.className = "TstRowCount", .codeFormat = "ROWN",
                              .titleFormat = "Количество не пустых строк в матрице", .helpCodeFormat = nullptr,
                              .group = 4, .features = kFeatN, .isGraph = true,
                              .create = &MakeStatWith<RowsAxis::Count, &kRowCounts>};
const StatClassInfo kColMask{.className = "TstColMask", .codeFormat = "COLM",
                             .titleFormat = "Сочетания столбцов матрицы", .helpCodeFormat = nullptr, .group = 4,
                             .features = kFeatN, .create = &MakeStatWith<Columns::Mask, &kColMask>};
const StatClassInfo kRowMask{.className = "TstRowMask", .codeFormat = "ROWM", .titleFormat = "Сочетания строк матрицы",
                             .helpCodeFormat = nullptr, .group = 4, .features = kFeatN,
                             .create = &MakeStatWith<RowsAxis::Mask, &kRowMask>};
const StatClassInfo kColAjacent{.className = "TstColAjacent", .codeFormat = "COLA",
                                .titleFormat = "Столбцы матрицы со смежными числами", .helpCodeFormat = nullptr,
                                .group = 4, .features = kFeatN,
                                .create = &MakeStatWith<Columns::Adjacent, &kColAjacent>};
const StatClassInfo kRowAjacent{.className = "TstRowAjacent", .codeFormat = "ROWA",
                                .titleFormat = "Строки матрицы со смежными числами", .helpCodeFormat = nullptr,
                                .group = 4, .features = kFeatN,
                                .create = &MakeStatWith<RowsAxis::Adjacent, &kRowAjacent>};
const StatClassInfo kColAjacentCnt{.className = "TstColAjacentCnt", .codeFormat = "COLC",
                                   .titleFormat = "Количество столбцов матрицы со смежными числами",
                                   .helpCodeFormat = nullptr, .group = 4, .features = kFeatN, .isGraph = true,
                                   .create = &MakeStatWith<Columns::AdjacentCount, &kColAjacentCnt>};
const StatClassInfo kRowAjacentCnt{.className = "TstRowAjacentCnt", .codeFormat = "ROWC",
                                   .titleFormat = "Количество строк матрицы со смежными числами",
                                   .helpCodeFormat = nullptr, .group = 4, .features = kFeatN, .isGraph = true,
                                   .create = &MakeStatWith<RowsAxis::AdjacentCount, &kRowAjacentCnt>};
// Indexed: one method per column from ColumnIndexes, each graphing how many numbers fall into that
// column, up to the column's Rows.
const StatClassInfo kColValCnt{.className = "TstColValCnt", .codeFormat = "COL%d",
                               .titleFormat = "Количество чисел в %d столбце матрицы", .helpCodeFormat = "COLx",
                               .group = 4, .features = kFeatN, .isGraph = true, .indexed = true,
                               .indexRange = &ColumnIndexes, .create = &MakeStatWith<ColValCnt, &kColValCnt>};
// The row counterpart: indexes come from RowIndexes and the bound is Cols.
const StatClassInfo kRowValCnt{.className = "TstRowValCnt", .codeFormat = "ROW%d",
                               .titleFormat = "Количество чисел в %d строке матрицы", .helpCodeFormat = "ROWx",
                               .group = 4, .features = kFeatN, .isGraph = true, .indexed = true,
                               .indexRange = &RowIndexes, .create = &MakeStatWith<RowValCnt, &kRowValCnt>};

extern const StatClassInfo kCombColMix2, kCombColMix3, kCombColMix4, kCombColSeq2, kCombColSeq3, kCombColSeq4,
    kCombRowMix2, kCombRowMix3, kCombRowMix4, kCombRowSeq2, kCombRowSeq3, kCombRowSeq4;
// Mix tuples are taken over all numbers of the draw, Seq tuples over neighbouring numbers. K is
// the tuple size, from 2 to 4.
const StatClassInfo kCombColMix2 =
    TupleClass("TstCombColMix2", "KFM2", "Сочетания из 2 столбцов по всем числам тиража", 4,
               &MakeStatWith<Columns::Tuple<2, TupleShape::All>, &kCombColMix2>);
const StatClassInfo kCombColMix3 =
    TupleClass("TstCombColMix3", "KFM3", "Сочетания из 3 столбцов по всем числам тиража", 4,
               &MakeStatWith<Columns::Tuple<3, TupleShape::All>, &kCombColMix3>);
const StatClassInfo kCombColMix4 =
    TupleClass("TstCombColMix4", "KFM4", "Сочетания из 4 столбцов по всем числам тиража", 4,
               &MakeStatWith<Columns::Tuple<4, TupleShape::All>, &kCombColMix4>);
const StatClassInfo kCombColSeq2 =
    TupleClass("TstCombColSeq2", "KFS2", "Сочетания из 2 столбцов по соседним числам", 4,
               &MakeStatWith<Columns::Tuple<2, TupleShape::Adjacent>, &kCombColSeq2>);
const StatClassInfo kCombColSeq3 =
    TupleClass("TstCombColSeq3", "KFS3", "Сочетания из 3 столбцов по соседним числам", 4,
               &MakeStatWith<Columns::Tuple<3, TupleShape::Adjacent>, &kCombColSeq3>);
const StatClassInfo kCombColSeq4 =
    TupleClass("TstCombColSeq4", "KFS4", "Сочетания из 4 столбцов по соседним числам", 4,
               &MakeStatWith<Columns::Tuple<4, TupleShape::Adjacent>, &kCombColSeq4>);
const StatClassInfo kCombRowMix2 =
    TupleClass("TstCombRowMix2", "KRM2", "Сочетания из 2 строк по всем числам тиража", 4,
               &MakeStatWith<RowsAxis::Tuple<2, TupleShape::All>, &kCombRowMix2>);
const StatClassInfo kCombRowMix3 =
    TupleClass("TstCombRowMix3", "KRM3", "Сочетания из 3 строк по всем числам тиража", 4,
               &MakeStatWith<RowsAxis::Tuple<3, TupleShape::All>, &kCombRowMix3>);
const StatClassInfo kCombRowMix4 =
    TupleClass("TstCombRowMix4", "KRM4", "Сочетания из 4 строк по всем числам тиража", 4,
               &MakeStatWith<RowsAxis::Tuple<4, TupleShape::All>, &kCombRowMix4>);
const StatClassInfo kCombRowSeq2 =
    TupleClass("TstCombRowSeq2", "KRS2", "Сочетания из 2 строк по соседним числам", 4,
               &MakeStatWith<RowsAxis::Tuple<2, TupleShape::Adjacent>, &kCombRowSeq2>);
const StatClassInfo kCombRowSeq3 =
    TupleClass("TstCombRowSeq3", "KRS3", "Сочетания из 3 строк по соседним числам", 4,
               &MakeStatWith<RowsAxis::Tuple<3, TupleShape::Adjacent>, &kCombRowSeq3>);
const StatClassInfo kCombRowSeq4 =
    TupleClass("TstCombRowSeq4", "KRS4", "Сочетания из 4 строк по соседним числам", 4,
               &MakeStatWith<RowsAxis::Tuple<4, TupleShape::Adjacent>, &kCombRowSeq4>);

}  // namespace

// The table is filled in this order, with the indexed COL%d and ROW%d classes last.
void RegisterMatrixFamily(StatClassTable& table) {
  for (const StatClassInfo* c :
       {&kColumns, &kRows, &kColValues, &kRowValues, &kColCounts, &kRowCounts, &kColMask, &kRowMask, &kColAjacent,
        &kRowAjacent, &kColAjacentCnt, &kRowAjacentCnt, &kCombColMix2, &kCombColMix3, &kCombColMix4, &kCombColSeq2,
        &kCombColSeq3, &kCombColSeq4, &kCombRowMix2, &kCombRowMix3, &kCombRowMix4, &kCombRowSeq2, &kCombRowSeq3,
        &kCombRowSeq4, &kColValCnt, &kRowValCnt})
    table.push_back(c);
}

}  // namespace px
