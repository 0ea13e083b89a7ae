// Machinery the statistic families share: one value per draw computed from
// its numbers, tuples of what the positions yield, counting equal items, and
// the fixed text forms. A family class says what differs and inherits the
// rest.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "stats/custom_stat.h"
#include "stats/combination_values.h"
#include "stats/stat_list.h"
#include "stats/value_counts.h"

namespace px::family {

// ---- number sets shared by families
inline bool IsEven(int n) { return n % 2 == 0; }
inline bool IsSmall(int n) { return n <= 18; }
// 1 counts as prime here.
inline bool IsPrimeSet(int n) {
  switch (n) {
    case 1: case 2: case 3: case 5: case 7: case 11: case 13: case 17: case 19: case 23: case 29: case 31:
      return true;
    default:
      return false;
  }
}
inline int SumOf(const Combination& c) { return c[0] + c[1] + c[2] + c[3] + c[4]; }

// ---- text forms
std::string KeysText(const StatValue& v, int k);  // "5:17:22"
std::string TimesText(int a, int b);              // "3 x 1"
std::string TwoDigits(int v);                     // at least two digits: "05", "112"
inline int Sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Adds the values lo..hi (Key1 and Key2 as one integer) with Count 0.
void AddCandidates(StatValue& work, TStatDrawArray& values, int lo, int hi);
// Adds one value with Key1 and Key2 holding the integer.
inline void AddInt(StatValue& work, TStatDrawArray& values, int32_t value, bool withPeriods) {
  work.SetInt12(value);
  work.Key3 = work.Key4 = 0;
  AddValue(values, work, withPeriods);
}

// ---- counting equal items in the order they are first met
struct Buckets {
  int n = 0;
  std::array<int, 8> value{};
  std::array<int, 8> count{};
  void Add(int v);
  int Distinct() const { return n; }
  int MaxCount() const;
  int CountOf(int v) const;
};

// ---- one value per draw or combination, a function of its five numbers
enum class MatchRule {
  Word1,      // Key1 equals the value
  Value13,    // keys (value, 0, 0, 0)
  Int12,      // Key1 and Key2 read as one integer
  RangeFlag,  // a 0/1 value: 1 matches when the value 1 is selected, 0 when it is not
};

using ValueFn = int32_t (*)(const TCustomStat& stat, const Combination& c);


bool Chosen(const TStatDrawArray& selected, MatchRule rule, int32_t value);

// Keep: the value costs more to compute than to look up (about 30
// instructions), so batches read it from values kept for the full set.
template <class Base, ValueFn ValueOf, MatchRule Rule, bool Keep = false>
class SingleValueStat : public Base {
 public:
  SingleValueStat(const TStatList& r, const StatClassInfo& info, int index) : Base(r, info, index) {}

  int32_t Value(const Combination& c) const { return ValueOf(*this, c); }

  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    AddInt(this->Work, values, Value(this->CurrentDraw.numbers), true);
  }
  void CollectCombinationValues(const Combination& c, TStatDrawArray& values) override {
    TCustomStat::CollectCombinationValues(c, values);
    AddInt(this->Work, values, Value(c), false);
  }
  // The filter batches read the values kept for the full set; one by one, a
  // value is computed, so that the two can be held against each other. A
  // count passes every combination once: computing is cheaper than keeping.
  void CountCombinationValues(const Combination* combs, size_t n, ValueCounts& counts) override {
    for (size_t i = 0; i < n; ++i) counts.AddInt(Value(combs[i]));
  }
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int, bool, FilterMode) override {
    return Chosen(selected, Rule, Value(c));
  }
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int, bool, FilterMode,
                  uint8_t* out) override {
    const Table table(selected);
    const Kept kept(*this);
    for (size_t i = 0; i < n; ++i) out[i] = table.Has(selected, kept.Of(combs[i]));
  }
  size_t FilterBatch(const Combination* in, size_t n, Combination* out, const TStatDrawArray& selected, int, bool,
                     FilterMode mode) override {
    const Table table(selected);
    const Kept values(*this);
    const uint8_t drop = mode == FilterMode::RemoveSelected ? 1 : 0;
    size_t kept = 0, i = 0;
    // Apart, each entry is stored as 8 bytes, the last three of which the
    // next entry overwrites: one store instead of two. Not for the last entry.
    if (out + n <= in || in + n <= out)
      for (; i + 1 < n; ++i) {
        const Combination c = in[i];
        StoreWide(out + kept, in + i);
        kept += table.Has(selected, values.Of(c)) ^ drop;
      }
    for (; i < n; ++i) {
      const Combination c = in[i];  // a copy: the byte stores below may alias it
      out[kept] = c;
      kept += table.Has(selected, values.Of(c)) ^ drop;
    }
    return kept;
  }

 private:
  // The value of every combination, made once for this method and its
  // configuration (the features of the numbers, where it has them).
  // Plain pointers: the loops store bytes, which could be anything to the
  // compiler, and would make it read a vector's bounds again every time.
  struct Kept {
    const SingleValueStat& stat;
    std::shared_ptr<const CombinationValues> values;
    const uint8_t* narrow = nullptr;
    const int32_t* wide = nullptr;
    explicit Kept(SingleValueStat& s) : stat(s), values(Keep ? s.KeptValues() : nullptr) {
      if (values) {
        narrow = values->Narrow();
        wide = values->Wide();
      }
    }
    int32_t Of(const Combination& c) const {
      if constexpr (Keep) {
        const int rank = CombinationRank(c);
        if (rank >= 0) return narrow ? narrow[rank] : wide[rank];
      }
      return stat.Value(c);
    }
  };
  std::shared_ptr<const CombinationValues> KeptValues() {
    if (!kept_) {
      std::string key = Fmt("%s %d", this->Info().className, this->Index());
      if constexpr (requires(const Base& b) { b.Map(); }) {
        key += ' ';
        key += FeatureMapKey(this->Map());
      }
      kept_ = CachedCombinationValues(key, [this](const Combination& c) { return Value(c); });
    }
    return kept_;
  }
  std::shared_ptr<const CombinationValues> kept_;

  // The answers for -256..255 prepared once per pass; other values are asked.
  struct Table {
    std::array<uint8_t, 512> chosen{};
    explicit Table(const TStatDrawArray& selected) {
      for (int v = -256; v < 256; ++v) chosen[size_t(v + 256)] = Chosen(selected, Rule, v) ? 1 : 0;
    }
    uint8_t Has(const TStatDrawArray& selected, int32_t v) const {
      const uint32_t i = uint32_t(v + 256);
      return i < 512 ? chosen[i] : (Chosen(selected, Rule, v) ? 1 : 0);
    }
  };
};

// The same for a graph statistic: the graph value is the value.
template <ValueFn ValueOf, MatchRule Rule, class Base = TCustomGraphStat, bool Keep = false>
class SingleGraphStat : public SingleValueStat<Base, ValueOf, Rule, Keep> {
 public:
  using SingleValueStat<Base, ValueOf, Rule, Keep>::SingleValueStat;
  int32_t GraphValue(const Combination& c, int, int, bool) override { return this->Value(c); }
};

// ---- statistics whose values of a draw and of a combination are the same
// function of the five numbers; periods are measured from draws only.
template <class Base>
class FromNumbersStat : public Base {
 public:
  using Base::Base;
  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    AddValues(this->CurrentDraw.numbers, values, true);
  }
  void CollectCombinationValues(const Combination& c, TStatDrawArray& values) override {
    TCustomStat::CollectCombinationValues(c, values);
    AddValues(c, values, false);
  }

 protected:
  // Adds the values of c through this->Work.
  virtual void AddValues(const Combination& c, TStatDrawArray& values, bool withPeriods) = 0;
};

// ---- a match when any number of the combination is chosen, from a table by
// number prepared once per pass.
using NumberTable = std::array<uint8_t, 256>;
inline uint8_t AnyChosen(const NumberTable& chosen, const Combination& c) {
  return chosen[c[0]] | chosen[c[1]] | chosen[c[2]] | chosen[c[3]] | chosen[c[4]];
}
// The chosen numbers of 1..36 as a set (bit n for n).
inline uint64_t ChosenSet(const NumberTable& chosen) {
  uint64_t mask = 0;
  for (int n = 1; n <= kNumbers; ++n)
    if (chosen[size_t(n)]) mask |= uint64_t(1) << n;
  return mask;
}
void MatchAnyNumber(const NumberTable& chosen, const Combination* combs, size_t n, uint8_t* out);
size_t FilterAnyNumber(const NumberTable& chosen, const Combination* in, size_t n, Combination* out, FilterMode mode);

// ---- a match when one of the combination's numbers is chosen: the
// statistic says which numbers are, and a filter step asks that once per
// number instead of once per combination. Removing them from a complete list
// needs no reading at all (RemovedNumbers).
template <class Base>
class AnyNumberStat : public Base {
 public:
  using Base::Base;
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int, bool, FilterMode) override {
    for (uint8_t n : c)
      if (NumberChosen(selected, n)) return true;
    return false;
  }
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int, bool, FilterMode,
                  uint8_t* out) override {
    MatchAnyNumber(Chosen(selected), combs, n, out);
  }
  size_t FilterBatch(const Combination* in, size_t n, Combination* out, const TStatDrawArray& selected, int, bool,
                     FilterMode mode) override {
    return FilterAnyNumber(Chosen(selected), in, n, out, mode);
  }
  std::optional<uint64_t> RemovedNumbers(const TStatDrawArray& selected, FilterMode mode) const override {
    if (mode != FilterMode::RemoveSelected) return std::nullopt;
    return ChosenSet(Chosen(selected));
  }

 protected:
  // Whether a combination holding n matches; asked for every byte value.
  virtual bool NumberChosen(const TStatDrawArray& selected, uint8_t n) const = 0;

 private:
  NumberTable Chosen(const TStatDrawArray& selected) const {
    NumberTable chosen{};
    for (int n = 0; n < 256; ++n) chosen[size_t(n)] = NumberChosen(selected, uint8_t(n)) ? 1 : 0;
    return chosen;
  }
};

// ---- tuples: groups of K of the items a draw yields (its numbers, its
// differences, later its channels, columns, rows or segments)
enum class TupleShape {
  All,       // every group of K positions, in lexicographic order
  Adjacent,  // runs of K neighbouring positions
  From,      // the one run starting at position Index
};

// Writes the items of five numbers; returns how many (at most 5).
using ItemsFn = int (*)(const TCustomStat& stat, const Combination& c, std::array<uint16_t, 5>& items);

std::vector<std::array<uint8_t, 4>> TupleGroups(int items, int k, TupleShape shape, int from);

// Items: the five numbers as received, ascending, or the four differences
// between neighbours.
int NumberItems(const TCustomStat&, const Combination& c, std::array<uint16_t, 5>& items);
int SortedNumberItems(const TCustomStat&, const Combination& c, std::array<uint16_t, 5>& items);
int DifferenceItems(const TCustomStat&, const Combination& c, std::array<uint16_t, 5>& items);
// Whether the items are the numbers themselves (a specialisation, not an
// address compared: not every build may compare those while compiling).
template <ItemsFn F>
inline constexpr bool kNumberItems = false;
template <>
inline constexpr bool kNumberItems<&NumberItems> = true;
template <>
inline constexpr bool kNumberItems<&SortedNumberItems> = true;

template <ItemsFn Items, int M, int K, TupleShape Shape, bool FirstOnlyPeriods, class Base = TCustomStat>
class TupleStat : public FromNumbersStat<Base> {
 public:
  TupleStat(const TStatList& r, const StatClassInfo& info, int index)
      : FromNumbersStat<Base>(r, info, index), groups_(TupleGroups(M, K, Shape, index)) {}

  std::string ValueText(const StatValue& v) const override { return KeysText(v, K); }
  void CountCombinationValues(const Combination* combs, size_t n, ValueCounts& counts) override {
    for (size_t i = 0; i < n; ++i) {
      std::array<uint16_t, 5> items{};
      Items(*this, combs[i], items);
      for (const auto& g : groups_) {
        StatValue probe;
        SetKeys(probe, items, g);
        counts.Add(probe.Key());
      }
    }
  }
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int, bool, FilterMode) override {
    std::array<uint16_t, 5> items{};
    Items(*this, c, items);
    for (const auto& g : groups_) {
      StatValue probe;
      SetKeys(probe, items, g);
      if (selected.Find(probe.Key()) >= 0) return true;
    }
    return false;
  }
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int lastIndex, bool sorted,
                  FilterMode mode, uint8_t* out) override {
    if constexpr (kNumberItems<Items> && M == kDrawSize) {
      // The items are the numbers, ascending in a combination of the list: a
      // tuple is held where its numbers are, with none between them (unless
      // any positions do), and after exactly Index - 1 smaller ones (a run
      // from a position). A tuple that is not ascending no such combination
      // holds. A few tuples are a few mask tests.
      constexpr int kFew = 16;
      if (selected.Count() <= kFew && !groups_.empty()) {
        struct Need {
          uint64_t numbers, span, below;
        };
        std::array<Need, kFew> needs{};
        int k = 0;
        for (const StatValue& v : selected) {
          const uint64_t m = AscendingTupleSet(v);
          if (m == 0) continue;
          const int low = __builtin_ctzll(m), high = 63 - __builtin_clzll(m);
          const uint64_t span = Shape == TupleShape::All ? m : ((uint64_t(2) << high) - 1) & ~((uint64_t(1) << low) - 1);
          needs[size_t(k++)] = Need{m, span, (uint64_t(1) << low) - 1};
        }
        const int before = this->Index() - 1;
        for (size_t i = 0; i < n; ++i) {
          const Combination& c = combs[i];
          if (!IsAscending(c)) {
            out[i] = TupleStat::MatchesCombination(c, selected, lastIndex, sorted, mode);
            continue;
          }
          const uint64_t set = AscendingSet(c);
          uint8_t hit = 0;
          for (int j = 0; j < k; ++j) {
            const Need& need = needs[size_t(j)];
            bool held = (set & need.span) == need.numbers;
            if constexpr (Shape == TupleShape::From) held = held && PopCount(set & need.below) == before;
            hit |= held ? 1 : 0;
          }
          out[i] = hit;
        }
        return;
      }
    }
    if constexpr (K <= 3) {
      if (groups_.size() <= kMostGroups) {
        // Items below 64, as features and differences are: the selected
        // tuples as a bit table over six bits an item, one test a group.
        constexpr uint32_t kItemBits = 6, kItems = 1u << kItemBits;
        std::vector<uint64_t> chosen((size_t(1) << (kItemBits * K)) / 64 + 1, 0);
        for (const StatValue& v : selected) {
          const uint16_t keys[4] = {v.Key1, v.Key2, v.Key3, v.Key4};
          uint32_t at = 0;
          bool fits = true;
          for (int j = 0; j < 4; ++j) {
            if (j < K)
              at |= uint32_t(keys[j]) << (kItemBits * uint32_t(j));
            fits = fits && (j < K ? keys[j] < kItems : keys[j] == 0);
          }
          if (fits) chosen[at >> 6] |= uint64_t(1) << (at & 63);
        }
        const uint64_t* bits = chosen.data();
        // Shifts by group and position, in locals the byte stores below
        // cannot be taken to change.
        std::array<std::array<uint8_t, 4>, kMostGroups> groups{};
        const size_t count = groups_.size();
        std::copy_n(groups_.begin(), count, groups.begin());
        for (size_t i = 0; i < n; ++i) {
          std::array<uint16_t, 5> items{};
          Items(*this, combs[i], items);
          uint16_t widest = 0;
          for (int j = 0; j < M; ++j) widest |= items[size_t(j)];
          if (widest >= kItems) {
            out[i] = TupleStat::MatchesCombination(combs[i], selected, lastIndex, sorted, mode);
            continue;
          }
          uint8_t hit = 0;
          for (size_t gi = 0; gi < count && !hit; ++gi) {
            uint32_t at = 0;
            for (int j = 0; j < K; ++j) at |= uint32_t(items[groups[gi][size_t(j)]]) << (kItemBits * uint32_t(j));
            hit = uint8_t((bits[at >> 6] >> (at & 63)) & 1);
          }
          out[i] = hit;
        }
        return;
      }
    }
    MatchEach(*this, combs, n, selected, lastIndex, sorted, mode, out);
  }

 private:
  // Groups of K of five positions: ten at most.
  static constexpr size_t kMostGroups = 10;
  // The numbers of a value of K ascending numbers of 1..36 (other keys 0) as
  // a set; 0 for any other value.
  static uint64_t AscendingTupleSet(const StatValue& v) {
    const uint16_t keys[4] = {v.Key1, v.Key2, v.Key3, v.Key4};
    uint64_t set = 0;
    for (int i = 0; i < 4; ++i) {
      if (i >= K) {
        if (keys[i] != 0) return 0;
        continue;
      }
      if (keys[i] < 1 || keys[i] > kNumbers || (i > 0 && keys[i] <= keys[i - 1])) return 0;
      set |= uint64_t(1) << keys[i];
    }
    return set;
  }
  static void SetKeys(StatValue& v, const std::array<uint16_t, 5>& items, const std::array<uint8_t, 4>& g) {
    uint16_t* keys[4] = {&v.Key1, &v.Key2, &v.Key3, &v.Key4};
    for (int i = 0; i < 4; ++i) *keys[i] = i < K ? items[g[size_t(i)]] : 0;
  }
  void AddValues(const Combination& c, TStatDrawArray& values, bool fromDraw) override {
    std::array<uint16_t, 5> items{};
    Items(*this, c, items);
    for (size_t gi = 0; gi < groups_.size(); ++gi) {
      SetKeys(this->Work, items, groups_[gi]);
      AddValue(values, this->Work, fromDraw && (!FirstOnlyPeriods || gi == 0));
    }
  }

  std::vector<std::array<uint8_t, 4>> groups_;
};


// ---- features of numbers: the channel, matrix column or row, or segment a
// number lies in, from the configuration an instance was made with. A
// number outside 1..36 (a damaged archive byte) has none: feature 0.
enum class FeatureKind { Number, Channel, Column, Row, Segment };

struct FeatureMap {
  FeatureKind kind = FeatureKind::Channel;
  std::array<uint8_t, 256> of{};      // by number
  std::array<uint8_t, 256> across{};  // the other axis of the matrix (row of a column member), else 0
  // The distinct features of 1..36 in the order first met along them.
  std::array<uint8_t, 36> order{};
  int count = 0;
  int width = 6;     // channel width
  int cols = 6;      // matrix columns and rows
  int rows = 6;
  int Of(uint8_t n) const { return of[n]; }
  int Largest() const;  // the largest feature (a mask's width)
  // "01 [1-6]" for a channel, plain decimal otherwise.
  std::string Text(int feature) const;
};

// Everything a map says of 1..36, as a key of values made from it.
std::string FeatureMapKey(const FeatureMap& map);

FeatureMap NumberFeatures(const GameConfig& config);
FeatureMap ChannelFeatures(const GameConfig& config);
FeatureMap ColumnFeatures(const GameConfig& config);
FeatureMap RowFeatures(const GameConfig& config);
FeatureMap SegmentFeatures(const GameConfig& config);
using FeatureFn = FeatureMap (*)(const GameConfig& config);

// A table by number from one by feature; no feature is never chosen.
std::array<uint8_t, 256> ByNumber(const FeatureMap& map, const std::array<uint8_t, 256>& byFeature);

// How many numbers of the combination lie in each feature; index = feature.
std::array<uint8_t, 256> FeatureCounts(const FeatureMap& map, const Combination& c);

// The indexes of the members counted per channel (1..ceil(36 / width), none
// without a width) and per segment (every value from the smallest to the
// largest digit of the map, starting from 9 and 1).
std::pair<int, int> ChannelIndexes(const GameConfig& config);
// The five positions of a draw, whatever the configuration.
inline std::pair<int, int> FivePositions(const GameConfig&) { return {1, kDrawSize}; }
std::pair<int, int> SegmentIndexes(const GameConfig& config);

// The smallest and the largest feature of the map (segments need not start at 1).
std::pair<int, int> FeatureRange(const FeatureMap& map);

// ---- draws as sets of numbers (bit n for number n), for the families that
// compare a draw with the draws before or after it. An index outside the
// archive is no draw: the empty set, also when shifted.
using NumberSet64 = uint64_t;
// x + s, wrapped into 1..36 (36 + 1 is 1, 1 - 1 is 36).
inline int Shifted(int x, int s) {
  x += s;
  while (x > kNumbers) x -= kNumbers;
  while (x <= 0) x += kNumbers;
  return x;
}
// The numbers of c (those in 1..36), each shifted by s.
NumberSet64 SetOf(const Combination& c, int shift = 0);
NumberSet64 DrawSet(const TCustomStat& stat, int index, int shift = 0);
inline bool InSet(NumberSet64 set, int n) { return n >= 1 && n <= kNumbers && ((set >> n) & 1); }
inline int SetSize(NumberSet64 set) { return PopCount(set); }

// A statistic base that holds the features of its configuration.
template <class Base, FeatureFn Features>
class FeatureStat : public Base {
 public:
  FeatureStat(const TStatList& r, const StatClassInfo& info, int index)
      : Base(r, info, index), map_(Features(r.Config())) {}
  const FeatureMap& Map() const { return map_; }

 protected:
  const FeatureMap map_;
};

// The features of the five numbers in the order received.
template <FeatureFn Features, class Base>
int FeatureItems(const TCustomStat& stat, const Combination& c, std::array<uint16_t, 5>& items) {
  const FeatureMap& map = static_cast<const FeatureStat<Base, Features>&>(stat).Map();
  for (int i = 0; i < kDrawSize; ++i) items[size_t(i)] = uint16_t(map.Of(c[size_t(i)]));
  return kDrawSize;
}

}  // namespace px::family
