// Group 1, "sum": the sum of the five numbers, its central ranges, partial
// sums, how the sum moved from the draw before, and sums of two numbers equal
// to a third.
#include "core/text.h"
#include "stats/combination_values.h"
#include "stats/families/families.h"
#include "stats/families/family_core.h"

namespace px {

namespace {

using family::MatchRule;
using family::SingleGraphStat;
using family::SumOf;

// Inclusive bounds: a sum s lies in the range when low <= s <= high.
struct Range {
  int low, high;
};
// Index i of the indexed SUMx methods uses kRanges[i - 1]; each range lies inside the one before
// it.
constexpr Range kRanges[3] = {{59, 127}, {66, 119}, {72, 113}};

// The stat argument is unused; the value depends on the combination alone.
int32_t Sum(const TCustomStat&, const Combination& c) { return SumOf(c); }

// ---- SUMS: the sum itself.
const StatClassInfo kSumValues{.className = "TstSumValues", .codeFormat = "SUMS",
                               .titleFormat = "Сумма тиража: все значения", .helpCodeFormat = nullptr, .group = 1,
                               .features = kFeatN, .isGraph = true, .create = &MakeStat<class TstSumValues>};
class TstSumValues final : public SingleGraphStat<&Sum, MatchRule::Value13> {
 public:
  TstSumValues(const TStatList& r, int index) : SingleGraphStat(r, kSumValues, index) {}
  // The base candidates come first, then family::AddCandidates gets the bounds kMinSum and kMaxSum
  // with Work.
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    family::AddCandidates(Work, values, kMinSum, kMaxSum);
  }
};

// ---- SUM1..3: inside the central range or not.
int32_t InRange(const TCustomStat& stat, const Combination& c) {
  // Only indices 1..3 have a range; any other index gives 0 for every combination.
  const int i = stat.Index();
  if (i < 1 || i > 3) return 0;
  const int s = SumOf(c);
  // Index 2 with sum 70 gives 1 (66 <= 70 <= 119); with sum 60 it gives 0, while index 1 gives 1.
  return kRanges[i - 1].low <= s && s <= kRanges[i - 1].high ? 1 : 0;
}
// Always three indexed methods, whatever the configuration.
std::pair<int, int> ThreeRanges(const GameConfig&) { return {1, 3}; }
std::string RangeTitle(int index) {
  // These pairs fill the title's "(%d/%d)"; index 2 gives "Сумма тиража: диапазон 2 (1/2)".
  static const int kParts[3][2] = {{1, 3}, {1, 2}, {2, 3}};
  // Indices with no pair get a title without the "(%d/%d)" part.
  if (index < 1 || index > 3) return Fmt("Сумма тиража: диапазон %d", index);
  return Fmt("Сумма тиража: диапазон %d (%d/%d)", index, kParts[index - 1][0], kParts[index - 1][1]);
}
const StatClassInfo kSumRanges{.className = "TstSumRanges", .codeFormat = "SUM%d",
                               .titleFormat = "Сумма тиража: диапазон %d (%d/%d)", .helpCodeFormat = "SUMx",
                               .group = 1, .features = kFeatN, .isGraph = true, .numericValues = false,
                               .indexed = true, .indexRange = &ThreeRanges, .create = &MakeStat<class TstSumRanges>,
                               .titleOf = &RangeTitle};
class TstSumRanges final : public SingleGraphStat<&InRange, MatchRule::RangeFlag> {
 public:
  TstSumRanges(const TStatList& r, int index) : SingleGraphStat(r, kSumRanges, index) {}
  std::string ValueText(const StatValue& v) const override {
    // Value 1 shows the range's bounds, for example "72-113" for index 3; value 0, or an index
    // outside 1..3, shows "Остальные".
    if (v.Int12() != 1 || index_ < 1 || index_ > 3) return "Остальные";
    return Fmt("%d-%d", kRanges[index_ - 1].low, kRanges[index_ - 1].high);
  }
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    // The only possible values, 0 and 1, are both listed.
    family::AddCandidates(Work, values, 0, 1);
  }
};

// ---- SUMC, SUMV, SUMT: the move from the draw before, counted only after
// draws whose sum relates to the window's last draw. The oldest draw has no
// draw before it and adds nothing.
class SumMoveStat : public TCustomGraphStat {
 public:
  using TCustomGraphStat::TCustomGraphStat;

  // before is the sum of the draw just before index, now the sum of CurrentDraw, last the sum of
  // PreviousDraw. A move is added only when Counts(before, last) holds.
  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    // The oldest draw keeps what the base call collected and adds no move.
    if (!HasDraw(index - 1)) return;
    const int before = SumOf(ReadDraw(index - 1, false).numbers);
    const int now = SumOf(CurrentDraw.numbers);
    const int last = SumOf(PreviousDraw.numbers);  // the window's last draw
    if (Counts(before, last)) AddMove(before, now, values);
  }
  // The graph shows the change from the draw before, passed through Graph: a sum of 120 after 100
  // plots 20 for SUMC and 1 for SUMT; with no draw before it plots 0.
  int32_t GraphValue(const Combination& c, int index, int, bool) override {
    if (!HasDraw(index - 1)) return 0;
    return Graph(SumOf(c) - SumOf(ReadDraw(index - 1, false).numbers));
  }
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int lastIndex, bool sorted,
                          FilterMode) override {
    return Matches(SumOf(c), ReferenceSum(lastIndex, sorted), selected);
  }
  // The reference sum is computed once for the whole batch instead of once per combination; out[i]
  // is 1 for a match and 0 otherwise.
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int lastIndex, bool sorted,
                  FilterMode, uint8_t* out) override {
    const int reference = ReferenceSum(lastIndex, sorted);
    for (size_t i = 0; i < n; ++i) out[i] = Matches(SumOf(combs[i]), reference, selected) ? 1 : 0;
  }

 protected:
  // By default a move counts only when the draw before had exactly the last draw's sum.
  virtual bool Counts(int before, int last) const { return before == last; }
  virtual void AddMove(int before, int now, TStatDrawArray& values) = 0;
  virtual int32_t Graph(int delta) const { return delta; }
  virtual bool Matches(int sum, int reference, const TStatDrawArray& selected) const = 0;

 private:
  // Reloads the draws to the single draw lastIndex, so CurrentDraw holds that draw; this changes
  // the stat's loaded draws as a side effect.
  int ReferenceSum(int lastIndex, bool sorted) {
    LoadDraws(lastIndex, lastIndex, sorted);
    return SumOf(CurrentDraw.numbers);
  }
};

const StatClassInfo kSumChange{.className = "TstSumChange", .codeFormat = "SUMC",
                               .titleFormat = "Сумма тиража: изменения (точно)", .helpCodeFormat = nullptr,
                               .group = 1, .features = kFeatD, .isGraph = true, .numericValues = false,
                               .create = &MakeStat<class TstSumChange>};
class TstSumChange final : public SumMoveStat {
 public:
  TstSumChange(const TStatList& r, int index) : SumMoveStat(r, kSumChange, index) {}
  std::string ValueText(const StatValue& v) const override {
    // p is the old sum and q the new one; "%.2d" pads the difference to two digits.
    const int p = v.Int12(), q = v.Int34();
    // p = 100, q = 88 gives "- 12 : 100 - 12 = 88"; p = 88, q = 93 gives "+05 : 88 + 5 = 93".
    if (q < p) return Fmt("- %.2d : %d - %d = %d", p - q, p, p - q, q);
    return Fmt("+%.2d : %d + %d = %d", q - p, p, q - p, q);
  }

 protected:
  void AddMove(int before, int now, TStatDrawArray& values) override {
    // The old sum goes in Int12 and the new one in Int34, so ValueText and Matches read the pair
    // back from the same places.
    Work.SetInt12(before);
    Work.SetInt34(now);
    AddValue(values, Work, true);
  }
  // The combination's sum is the "new" sum of a selected move.
  bool Matches(int sum, int, const TStatDrawArray& selected) const override { return HasKey1or3(selected, 2, sum); }
};

const StatClassInfo kSumChangeSome{.className = "TstSumChangeSome", .codeFormat = "SUMV",
                                   .titleFormat = "Сумма тиража: изменения (диапазон)", .helpCodeFormat = nullptr,
                                   .group = 1, .features = kFeatD, .isGraph = false, .numericValues = false,
                                   .create = &MakeStat<class TstSumChangeSome>};
class TstSumChangeSome final : public SumMoveStat {
 public:
  TstSumChangeSome(const TStatList& r, int index) : SumMoveStat(r, kSumChangeSome, index) {}
  std::string ValueText(const StatValue& v) const override {
    const int d = v.Int12();
    return d < 0 ? Fmt("- %.2d", -d) : Fmt("+%.2d", d);
  }

 protected:
  // Widens the rule to draws whose sum lies within kSumStep of the last draw's sum on either side.
  bool Counts(int before, int last) const override { return before - kSumStep <= last && last <= before + kSumStep; }
  void AddMove(int before, int now, TStatDrawArray& values) override {
    // The value is the signed difference now - before.
    family::AddInt(Work, values, now - before, true);
  }
  bool Matches(int sum, int reference, const TStatDrawArray& selected) const override {
    // Reference 100 and sum 93 give -7, which must be a selected difference.
    return HasKey1or3(selected, 1, sum - reference);
  }
};

const StatClassInfo kSumTrend{.className = "TstSumTrend", .codeFormat = "SUMT",
                              .titleFormat = "Сумма тиража: направление изменения", .helpCodeFormat = nullptr,
                              .group = 1, .features = kFeatD, .isGraph = true, .numericValues = false,
                              .create = &MakeStat<class TstSumTrend>};
class TstSumTrend final : public SumMoveStat {
 public:
  TstSumTrend(const TStatList& r, int index) : SumMoveStat(r, kSumTrend, index) {}
  std::string ValueText(const StatValue& v) const override {
    const int d = v.Int12();
    // Shows only the direction: "=", "+" or "-".
    return d == 0 ? "=" : (d > 0 ? "+" : "-");
  }
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    // All three directions are listed as candidates, whether or not any draw shows them.
    for (int v : {0, 1, -1}) family::AddInt(Work, values, v, false);
  }

 protected:
  void AddMove(int before, int now, TStatDrawArray& values) override {
    family::AddInt(Work, values, family::Sign(now - before), true);
  }
  // Any change maps to -1, 0 or 1, so the graph matches the values.
  int32_t Graph(int delta) const override { return family::Sign(delta); }
  bool Matches(int sum, int reference, const TStatDrawArray& selected) const override {
    // The direction from the reference sum to the combination's sum must be one of those selected.
    return HasKey1or3(selected, 1, family::Sign(sum - reference));
  }
};

// ---- SUME, SUMP: partial sums.
template <bool (*Test)(int)>
int32_t PartialSum(const TCustomStat&, const Combination& c) {
  // Adds only the numbers that pass Test; with IsEven, 1 2 3 4 5 gives 2 + 4 = 6.
  int s = 0;
  for (uint8_t n : c) s += Test(n) ? n : 0;
  return s;
}
const StatClassInfo kSumEven{.className = "TstSumEvenValues", .codeFormat = "SUME",
                             .titleFormat = "Сумма тиража: только четные", .helpCodeFormat = nullptr, .group = 1,
                             .features = kFeatN, .isGraph = true, .create = &MakeStat<class TstSumEvenValues>};
class TstSumEvenValues final : public SingleGraphStat<&PartialSum<family::IsEven>, MatchRule::Value13> {
 public:
  TstSumEvenValues(const TStatList& r, int index) : SingleGraphStat(r, kSumEven, index) {}
};
const StatClassInfo kSumPrime{.className = "TstSumPrimeValues", .codeFormat = "SUMP",
                              .titleFormat = "Сумма тиража: только простые", .helpCodeFormat = nullptr, .group = 1,
                              .features = kFeatN, .isGraph = true, .create = &MakeStat<class TstSumPrimeValues>};
class TstSumPrimeValues final : public SingleGraphStat<&PartialSum<family::IsPrimeSet>, MatchRule::Value13> {
 public:
  TstSumPrimeValues(const TStatList& r, int index) : SingleGraphStat(r, kSumPrime, index) {}
};

// ---- S2T3: how often two of the numbers add up to a third.
int32_t TwoMakeThird(const TCustomStat&, const Combination& c) {
  // For ascending distinct numbers, a pair's sum exceeds both of its members, so it can only equal
  // a third number and each pair adds at most 1. For 1 2 3 4 5 that is 1+2, 1+3, 1+4 and 2+3,
  // giving 4.
  if (IsAscending(c)) {
    // Different numbers: each sum of two is at most one of the others.
    const uint64_t set = AscendingSet(c);
    int count = 0;
    for (int j = 0; j < kDrawSize; ++j)
      for (int k = j + 1; k < kDrawSize; ++k) {
        const int sum = c[size_t(j)] + c[size_t(k)];
        // Sums above kNumbers cannot be drawn numbers and are skipped without testing a bit.
        count += sum <= kNumbers ? int((set >> sum) & 1) : 0;
      }
    return count;
  }
  // Otherwise every position i is tried against every pair j < k that does not include it, so a
  // value repeated at several positions counts once per position.
  int count = 0;
  for (int i = 0; i < kDrawSize; ++i)
    for (int j = 0; j < kDrawSize; ++j)
      for (int k = j + 1; k < kDrawSize; ++k)
        if (i != j && i != k && c[size_t(j)] + c[size_t(k)] == c[size_t(i)]) ++count;
  return count;
}
const StatClassInfo kSum2To3{.className = "TstSum2To3", .codeFormat = "S2T3",
                             .titleFormat = "Сумма двух чисел тиража равна третьему числу", .helpCodeFormat = nullptr,
                             .group = 1, .features = kFeatN, .isGraph = true, .create = &MakeStat<class TstSum2To3>};
class TstSum2To3 final : public SingleGraphStat<&TwoMakeThird, MatchRule::Word1, TCustomGraphStat, true> {
 public:
  TstSum2To3(const TStatList& r, int index) : SingleGraphStat(r, kSum2To3, index) {}
};

}  // namespace

// Appends the eight class infos in this order.
void RegisterSumFamily(StatClassTable& table) {
  for (const StatClassInfo* c :
       {&kSumValues, &kSumRanges, &kSumChange, &kSumChangeSome, &kSumTrend, &kSumEven, &kSumPrime, &kSum2To3})
    table.push_back(c);
}

}  // namespace px
