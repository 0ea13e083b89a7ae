// Group 2, "dif": the differences between neighbouring numbers, their
// maximum and repeats, the spread of the draw, and short runs of differences.
#include <algorithm>

#include "stats/families/families.h"
#include "stats/families/family_core.h"

namespace px {

namespace {

using family::MatchRule;
using family::SingleGraphStat;

// Gaps are taken between positions i and i+1 in the order the combination holds them, and std::abs
// makes each gap positive even if that order is not ascending. For example, 3, 7, 8, 20, 36 gives
// 4, 1, 12, 16.
std::array<int, 4> Differences(const Combination& c) {
  std::array<int, 4> d{};
  for (int i = 0; i < 4; ++i) d[size_t(i)] = std::abs(int(c[size_t(i + 1)]) - int(c[size_t(i)]));
  return d;
}

// The four gaps are grouped into distinct values with their counts, in the order they are first
// met. For example, gaps 4, 1, 4, 4 give value 4 with count 3, then value 1 with count 1. Four
// gaps never fill the eight slots of Buckets.
family::Buckets DifferenceBuckets(const Combination& c) {
  family::Buckets b;
  for (int d : Differences(c)) b.Add(d);
  return b;
}

// ---- DIFA: each of the four differences; only the first updates periods.
const StatClassInfo kDiffTotal{.className = "TstDiffTotal", .codeFormat = "DIFA",
                               .titleFormat = "Все разности между соседними позициями", .helpCodeFormat = nullptr,
                               .group = 2, .features = kFeatS | kFeatN, .create = &MakeStat<class TstDiffTotal>};
// Each draw or combination adds four values, one per gap. A gap that repeats within a draw is
// added once for each time it occurs.
class TstDiffTotal final : public TCustomNumbersStat {
 public:
  TstDiffTotal(const TStatList& r, int index) : TCustomNumbersStat(r, kDiffTotal, index) {}
  // Every gap from 1 to kNumbers - 1 is listed with count 0, so gaps that never occurred still
  // appear. kNumbers - 1 is the widest gap two numbers of 1..kNumbers can have.
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    family::AddCandidates(Work, values, 1, kNumbers - 1);
  }
  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    const auto d = Differences(CurrentDraw.numbers);
    // Only i == 0 passes withPeriods, so a draw advances the periods once and not four times.
    for (int i = 0; i < 4; ++i) family::AddInt(Work, values, d[size_t(i)], i == 0);
  }
  void CollectCombinationValues(const Combination& c, TStatDrawArray& values) override {
    TCustomStat::CollectCombinationValues(c, values);
    // Values of a combination never touch periods.
    for (int d : Differences(c)) family::AddInt(Work, values, d, false);
  }
  // Matches when any of the four gaps is selected as Key1. The remaining parameters are not used
  // by this rule.
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int, bool, FilterMode) override {
    for (int d : Differences(c))
      if (HasWordKey(selected, 1, uint16_t(d))) return true;
    return false;
  }
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int lastIndex, bool sorted,
                  FilterMode mode, uint8_t* out) override {
    MatchEach(*this, combs, n, selected, lastIndex, sorted, mode, out);
  }
};

// ---- DIFM, DIFD, DIFK: one value each.
int32_t MaxDifference(const TCustomStat&, const Combination& c) {
  // For example, gaps 4, 1, 12, 16 give 16.
  const auto d = Differences(c);
  return *std::max_element(d.begin(), d.end());
}
// The smallest and largest elements are found wherever they sit, so the order of the numbers does
// not matter. For example, 3, 7, 8, 20, 36 gives 36 - 3 = 33.
int32_t Spread(const TCustomStat&, const Combination& c) {
  auto [lo, hi] = std::minmax_element(c.begin(), c.end());
  return *hi - *lo;
}
// The count of the most frequent gap, from 1 to 4. For example, gaps 4, 1, 4, 4 give 3.
int32_t LargestRepeat(const TCustomStat&, const Combination& c) { return DifferenceBuckets(c).MaxCount(); }

// Wraps one value function as a graph statistic that matches on Key1 (MatchRule::Word1). The
// candidates run from Lo to Hi, and Keep is passed through to SingleValueStat.
template <family::ValueFn Fn, int Lo, int Hi, bool Keep = false>
class OneDifferenceStat : public SingleGraphStat<Fn, MatchRule::Word1, TCustomGraphStat, Keep> {
 public:
  using SingleGraphStat<Fn, MatchRule::Word1, TCustomGraphStat, Keep>::SingleGraphStat;
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    // The base candidates are added first, then every value from Lo to Hi with count 0.
    TCustomStat::CollectCandidates(lastIndex, values);
    family::AddCandidates(this->Work, values, Lo, Hi);
  }
};

const StatClassInfo kDiffMax{.className = "TstDiffMax", .codeFormat = "DIFM",
                             .titleFormat = "Максимальная разность между соседними позициями",
                             .helpCodeFormat = nullptr, .group = 2, .features = kFeatS | kFeatN, .isGraph = true,
                             .create = &MakeStat<class TstDiffMax>};
class TstDiffMax final : public OneDifferenceStat<&MaxDifference, 1, kNumbers - 1> {
 public:
  TstDiffMax(const TStatList& r, int index) : OneDifferenceStat(r, kDiffMax, index) {}
};

const StatClassInfo kMinMaxDiffs{.className = "TstMinMaxDiffs", .codeFormat = "DIFD",
                                 .titleFormat = "Разность между минимальным и максимальным числом",
                                 .helpCodeFormat = nullptr, .group = 2, .features = kFeatN, .isGraph = true,
                                 .create = &MakeStat<class TstMinMaxDiffs>};
class TstMinMaxDiffs final : public OneDifferenceStat<&Spread, 1, kNumbers - 1> {
 public:
  TstMinMaxDiffs(const TStatList& r, int index) : OneDifferenceStat(r, kMinMaxDiffs, index) {}
};

const StatClassInfo kDiffSameCnt{.className = "TstDiffSameCnt", .codeFormat = "DIFK",
                                 .titleFormat = "Количество одинаковых разностей между соседними позициями",
                                 .helpCodeFormat = nullptr, .group = 2, .features = kFeatS | kFeatN, .isGraph = true,
                                 .create = &MakeStat<class TstDiffSameCnt>};
// The range 1..4 covers every possible repeat count of four gaps. Keep is true, so the batches
// read the value from the table kept for the full set and do not recompute it.
class TstDiffSameCnt final : public OneDifferenceStat<&LargestRepeat, 1, 4, true> {
 public:
  TstDiffSameCnt(const TStatList& r, int index) : OneDifferenceStat(r, kDiffSameCnt, index) {}
};

// ---- DIFO: each distinct difference with how often it occurs, "3 x 2".
const StatClassInfo kDiffSame{.className = "TstDiffSame", .codeFormat = "DIFO",
                              .titleFormat = "Одинаковые разности между соседними позициями", .helpCodeFormat = nullptr,
                              .group = 2, .features = kFeatS | kFeatN, .numericValues = false,
                              .create = &MakeStat<class TstDiffSame>};
// Each value has Key1 = gap and Key2 = how often that gap occurs in the draw, shown as "4 x 3".
// Gaps 4, 1, 4, 4 yield two values: "4 x 3" and "1 x 1".
class TstDiffSame final : public TCustomStat {
 public:
  TstDiffSame(const TStatList& r, int index) : TCustomStat(r, kDiffSame, index) {}
  std::string ValueText(const StatValue& v) const override { return family::TimesText(v.Key1, v.Key2); }
  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    // Unlike DIFA, every distinct gap of a draw is added with withPeriods true.
    Add(CurrentDraw.numbers, values, true);
  }
  void CollectCombinationValues(const Combination& c, TStatDrawArray& values) override {
    TCustomStat::CollectCombinationValues(c, values);
    Add(c, values, false);
  }
  // Matches when any (gap, count) pair of the combination is selected, with the other two keys 0.
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int, bool, FilterMode) override {
    const auto b = DifferenceBuckets(c);
    for (int i = 0; i < b.n; ++i)
      if (HasValue(selected, uint16_t(b.value[size_t(i)]), uint16_t(b.count[size_t(i)]), 0, 0)) return true;
    return false;
  }
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int lastIndex, bool sorted,
                  FilterMode mode, uint8_t* out) override {
    MatchEach(*this, combs, n, selected, lastIndex, sorted, mode, out);
  }
  // Packs the same pair into a 64-bit key, the gap at bit 48 and the count at bit 32, with the low
  // 32 bits zero.
  void CountCombinationValues(const Combination* combs, size_t n, ValueCounts& counts) override {
    for (size_t i = 0; i < n; ++i) {
      const auto b = DifferenceBuckets(combs[i]);
      for (int j = 0; j < b.n; ++j)
        counts.Add((uint64_t(uint16_t(b.value[size_t(j)])) << 48) | (uint64_t(uint16_t(b.count[size_t(j)])) << 32));
    }
  }

 private:
  // Writes each bucket through Work, one AddValue per distinct gap.
  void Add(const Combination& c, TStatDrawArray& values, bool withPeriods) {
    const auto b = DifferenceBuckets(c);
    for (int i = 0; i < b.n; ++i) {
      Work.Key1 = uint16_t(b.value[size_t(i)]);
      Work.Key2 = uint16_t(b.count[size_t(i)]);
      AddValue(values, Work, withPeriods);
    }
  }
};

// ---- KDS2..4: runs of neighbouring differences; only a draw's first run
// updates periods.
template <int K>
using DiffSeq = family::TupleStat<&family::DifferenceItems, 4, K, family::TupleShape::Adjacent, true>;

// Declared ahead so that each StatClassInfo can hand its own address to MakeStatWith inside its
// own initializer.
extern const StatClassInfo kCombDiffSeq2, kCombDiffSeq3, kCombDiffSeq4;
// Adjacent runs over the four gaps: K = 2 gives the three groups (d1,d2), (d2,d3), (d3,d4), K = 3
// gives two groups and K = 4 gives one. Only the first run of a draw updates periods.
const StatClassInfo kCombDiffSeq2{.className = "TstCombDiffSeq2", .codeFormat = "KDS2",
                                  .titleFormat = "Сочетания из 2 разностей между числами", .helpCodeFormat = nullptr,
                                  .group = 2, .features = kFeatS, .numericValues = false,
                                  .create = &MakeStatWith<DiffSeq<2>, &kCombDiffSeq2>};
const StatClassInfo kCombDiffSeq3{.className = "TstCombDiffSeq3", .codeFormat = "KDS3",
                                  .titleFormat = "Сочетания из 3 разностей между числами", .helpCodeFormat = nullptr,
                                  .group = 2, .features = kFeatS, .numericValues = false,
                                  .create = &MakeStatWith<DiffSeq<3>, &kCombDiffSeq3>};
const StatClassInfo kCombDiffSeq4{.className = "TstCombDiffSeq4", .codeFormat = "KDS4",
                                  .titleFormat = "Сочетания из 4 разностей между числами", .helpCodeFormat = nullptr,
                                  .group = 2, .features = kFeatS, .numericValues = false,
                                  .create = &MakeStatWith<DiffSeq<4>, &kCombDiffSeq4>};

}  // namespace

// Appends the eight class descriptions to the table in the order listed.
void RegisterDifferenceFamily(StatClassTable& table) {
  for (const StatClassInfo* c : {&kDiffTotal, &kDiffMax, &kMinMaxDiffs, &kDiffSame, &kDiffSameCnt, &kCombDiffSeq2,
                                 &kCombDiffSeq3, &kCombDiffSeq4})
    table.push_back(c);
}

}  // namespace px
