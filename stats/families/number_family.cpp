// Group 0, "num": the numbers of a draw themselves — the numbers, their digits,
// how many are even, small or prime and where, and the number at a position.
#include <array>

#include "stats/families/families.h"
#include "stats/families/family_core.h"
#include "stats/stat_list.h"

namespace px {

namespace {

using family::FivePositions;
using family::IsEven;
using family::IsPrimeSet;
using family::IsSmall;

// ---- NUMS: each number is a value.
const StatClassInfo kValues{"TstValues", "NUMS", "Числа тиража", nullptr, 0, kFeatN, false, true, true, true,
                            false, nullptr, &MakeStat<class TstValues>};

// Every drawn number is one value with only Key1 set. Matching and filtering use a 256-entry
// lookup table built from the selection.
class TstValues final : public TCustomValuesStat {
 public:
  TstValues(const TStatList& r, int index) : TCustomValuesStat(r, kValues, index) {}

  // After the base candidates, offers every number from 1 to kNumbers, so numbers that were never
  // drawn can also be chosen.
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    for (int n = 1; n <= kNumbers; ++n) {
      Work.Key1 = uint16_t(n);
      AddValue(values, Work, false);
    }
  }
  // Draw values are added with periods (true), while combination values further down are added
  // without.
  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    for (uint8_t n : CurrentDraw.numbers) {
      Work.Key1 = n;
      AddValue(values, Work, true);
    }
  }
  void CollectCombinationValues(const Combination& c, TStatDrawArray& values) override {
    TCustomStat::CollectCombinationValues(c, values);
    for (uint8_t n : c) {
      Work.Key1 = n;
      AddValue(values, Work, false);
    }
  }
  // Counts each number of each combination once under its Key1.
  void CountCombinationValues(const Combination* combs, size_t n, ValueCounts& counts) override {
    for (size_t i = 0; i < n; ++i)
      for (uint8_t x : combs[i]) counts.AddKey1(x);
  }
  // A combination matches when any of its numbers is selected as a plain value, with Key2 to Key4
  // zero.
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int, bool, FilterMode) override {
    for (uint8_t n : c)
      if (HasValue(selected, n, 0, 0, 0)) return true;
    return false;
  }
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int, bool, FilterMode,
                  uint8_t* out) override {
    family::MatchAnyNumber(Chosen(selected), combs, n, out);
  }
  size_t FilterBatch(const Combination* in, size_t n, Combination* out, const TStatDrawArray& selected, int, bool,
                     FilterMode mode) override {
    return family::FilterAnyNumber(Chosen(selected), in, n, out, mode);
  }
  // Only RemoveSelected reports a set of removed numbers; any other mode returns nullopt.
  std::optional<uint64_t> RemovedNumbers(const TStatDrawArray& selected, FilterMode mode) const override {
    if (mode != FilterMode::RemoveSelected) return std::nullopt;
    // Chosen values past 36 are in no combination and remove nothing.
    return family::ChosenSet(Chosen(selected));
  }

 private:
  // Indexed by Key1. Values with any other key set, or with Key1 of 256 or more, are ignored, so
  // the table never overflows.
  static std::array<uint8_t, 256> Chosen(const TStatDrawArray& selected) {
    std::array<uint8_t, 256> chosen{};
    for (const StatValue& v : selected)
      if (v.Key2 == 0 && v.Key3 == 0 && v.Key4 == 0 && v.Key1 < 256) chosen[v.Key1] = 1;
    return chosen;
  }
};

// ---- DIGS: each decimal digit of each number, repeats counted.
const StatClassInfo kDigits{"TstDigits", "DIGS", "Цифры тиража", nullptr, 0, kFeatN, false, true, true, true,
                            false, nullptr, &MakeStat<class TstDigits>};

// Every decimal digit of every number is one value, so a digit that occurs twice in a draw is
// added twice.
class TstDigits final : public family::AnyNumberStat<TCustomNumbersStat> {
 public:
  TstDigits(const TStatList& r, int index) : AnyNumberStat(r, kDigits, index) {}

  // Gives the tens digit before the units digit, and numbers below 10 give one digit only. For
  // example, 7 gives 7, 10 gives 1 and 0, and 11 gives 1 twice.
  template <class Fn>
  static void ForEachDigit(const Combination& c, Fn&& fn) {
    for (uint8_t n : c) {
      if (n >= 10) fn(n / 10 % 10);
      fn(n % 10);
    }
  }
  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    ForEachDigit(CurrentDraw.numbers, [&](int d) {
      Work.Key1 = uint16_t(d);
      AddValue(values, Work, true);
    });
  }
  void CollectCombinationValues(const Combination& c, TStatDrawArray& values) override {
    TCustomStat::CollectCombinationValues(c, values);
    ForEachDigit(c, [&](int d) {
      Work.Key1 = uint16_t(d);
      AddValue(values, Work, false);
    });
  }
  void CountCombinationValues(const Combination* combs, size_t n, ValueCounts& counts) override {
    for (size_t i = 0; i < n; ++i) ForEachDigit(combs[i], [&](int d) { counts.AddKey1(uint16_t(d)); });
  }

 protected:
  // A number counts as chosen when either of its digits is selected. For example, 27 is chosen by
  // digit 2 or by digit 7, and 5 only by digit 5.
  bool NumberChosen(const TStatDrawArray& selected, uint8_t n) const override {
    return (n >= 10 && HasValue(selected, uint16_t(n / 10 % 10), 0, 0, 0)) || HasValue(selected, n % 10, 0, 0, 0);
  }
};

// How many of the five numbers pass Test, from 0 to 5.
template <bool (*Test)(int)>
int32_t CountOf(const TCustomStat&, const Combination& c) {
  int k = 0;
  for (uint8_t n : c) k += Test(n) ? 1 : 0;
  return k;
}

// Builds one bit per number, with the first number as the most significant bit. For example, IsOdd
// on 2, 5, 8, 13, 20 gives 01010, which is 10.
template <bool (*Test)(int)>
int32_t PatternOf(const TCustomStat&, const Combination& c) {
  int p = 0;
  for (uint8_t n : c) p = p * 2 + (Test(n) ? 1 : 0);
  return p;
}

// Negated tests, so a pattern bit of 1 marks an odd or a large number, which is the digit that
// OneSymbol shows.
bool IsOdd(int n) { return !IsEven(n); }
bool IsLarge(int n) { return !IsSmall(n); }

// The stat's index picks the position, from 1 to 5. Any other index gives 0.
int32_t PositionOf(const TCustomStat& stat, const Combination& c) {
  const int index = stat.Index();
  return index >= 1 && index <= kDrawSize ? c[size_t(index - 1)] : 0;
}

// ---- EVEN, SMAL, PRIM: counts shown as k:(5-k), candidates 1..5, graph.
template <bool (*Test)(int)>
class CountStat : public family::SingleGraphStat<&CountOf<Test>, family::MatchRule::Word1, TCustomRatioStat> {
  using Base = family::SingleGraphStat<&CountOf<Test>, family::MatchRule::Word1, TCustomRatioStat>;

 public:
  using Base::Base;
  // After the base candidates, offers the counts 1 to 5.
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    family::AddCandidates(this->Work, values, 1, 5);
  }
};

// ---- EVNV, SMLV, PRMV: patterns, matched as one integer.
template <bool (*Test)(int)>
using PatternStat = family::SingleValueStat<TCustomMaskStat, &PatternOf<Test>, family::MatchRule::Int12>;

const StatClassInfo kEvenCount{"TstEvenCount", "EVEN", "Количество четных чисел в тираже (Ч:Н)", nullptr, 0, kFeatN,
                               true, true, true, true, false, nullptr, &MakeStat<class TstEvenCount>};
class TstEvenCount final : public CountStat<&IsEven> {
 public:
  TstEvenCount(const TStatList& r, int index) : CountStat(r, kEvenCount, index) {}
};

const StatClassInfo kSmallCount{"TstSmallCount", "SMAL", "Количество чисел из первой половины диапазона (1П:2П)",
                                nullptr, 0, kFeatN, true, true, true, true, false, nullptr,
                                &MakeStat<class TstSmallCount>};
class TstSmallCount final : public CountStat<&IsSmall> {
 public:
  TstSmallCount(const TStatList& r, int index) : CountStat(r, kSmallCount, index) {}
};

const StatClassInfo kPrimeCount{"TstPrimeCount", "PRIM", "Количество простых чисел (П:С)", nullptr, 0, kFeatN, true,
                                true, true, true, false, nullptr, &MakeStat<class TstPrimeCount>};
class TstPrimeCount final : public CountStat<&IsPrimeSet> {
 public:
  TstPrimeCount(const TStatList& r, int index) : CountStat(r, kPrimeCount, index) {}
};

const StatClassInfo kEvenValues{"TstEvenValues", "EVNV", "Четные и нечетные числа в тираже (Чн..нЧ)", nullptr, 0,
                                kFeatS | kFeatN, false, true, true, true, false, nullptr,
                                &MakeStat<class TstEvenValues>};
class TstEvenValues final : public PatternStat<&IsOdd> {
 public:
  TstEvenValues(const TStatList& r, int index) : PatternStat<&IsOdd>(r, kEvenValues, index) {}
  // The pattern uses IsOdd, so bit 0 is an even number, shown as "Ч".
  std::string ZeroSymbol() const override { return "Ч"; }
  std::string OneSymbol() const override { return "н"; }
};

const StatClassInfo kSmallValues{"TstSmallValues", "SMLV", "Числа из первой половины диапазона (12..12)", nullptr, 0,
                                 kFeatS | kFeatN, false, true, true, true, false, nullptr,
                                 &MakeStat<class TstSmallValues>};
class TstSmallValues final : public PatternStat<&IsLarge> {
 public:
  // The pattern uses IsLarge, so bit 0 is a number from the first half, shown as "1".
  TstSmallValues(const TStatList& r, int index) : PatternStat<&IsLarge>(r, kSmallValues, index) {}
  std::string ZeroSymbol() const override { return "1"; }
  std::string OneSymbol() const override { return "2"; }
  // Only the patterns that occurred are listed.
  void CollectCandidates(int, TStatDrawArray&) override {}
};

const StatClassInfo kPrimeValues{"TstPrimeValues", "PRMV", "Простые и составные числа (ПС..СП)", nullptr, 0,
                                 kFeatS | kFeatN, false, true, true, true, false, nullptr,
                                 &MakeStat<class TstPrimeValues>};
class TstPrimeValues final : public PatternStat<&IsPrimeSet> {
 public:
  // The pattern uses IsPrimeSet directly, so bit 1 is a prime, shown as "П", and bit 0 is shown as
  // "С".
  TstPrimeValues(const TStatList& r, int index) : PatternStat<&IsPrimeSet>(r, kPrimeValues, index) {}
  std::string ZeroSymbol() const override { return "С"; }
  std::string OneSymbol() const override { return "П"; }
};

// ---- POS%d: the number at a position, candidates 1..36, graph.
std::pair<int, int> NoIndex(const GameConfig&) { return {1, 0}; }

// FivePositions supplies the indexes, giving one POS method per position.
const StatClassInfo kPosVal{"TstPosVal", "POS%d", "Число в %d позиции тиража", "POSx", 0, kFeatS | kFeatN, true, true,
                            true, true, true, &FivePositions, &MakeStat<class TstPosVal>};
class TstPosVal final : public family::SingleGraphStat<&PositionOf, family::MatchRule::Word1> {
 public:
  TstPosVal(const TStatList& r, int index) : SingleGraphStat(r, kPosVal, index) {}
  // Every number from 1 to kNumbers is offered as a candidate, whichever position the method
  // reads.
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    family::AddCandidates(Work, values, 1, kNumbers);
  }
};

// ---- POE%d: an extra ball of other games; its empty range yields no method.
const StatClassInfo kPosExt{"TstPosExt", "POE%d", "Extra (Bonus, Star...) - число (!без фильтра!)", "POSx", 0, 0,
                            true, true, true, true, true, &NoIndex, nullptr};

}  // namespace

// Adds the classes in this order; kPosExt is included even though its range is empty.
void RegisterNumberFamily(StatClassTable& table) {
  for (const StatClassInfo* c : {&kValues, &kDigits, &kEvenCount, &kEvenValues, &kSmallCount, &kSmallValues,
                                 &kPrimeCount, &kPrimeValues, &kPosVal, &kPosExt})
    table.push_back(c);
}

}  // namespace px
