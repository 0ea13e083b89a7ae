// Group 7, "rep": numbers of a draw that come back from the draws before it —
// from the draw d back, shifted by s (with the wrap at 36), from both of the
// two draws before, or from the one before but not the one before that — and
// how many of them a draw has.
#include <algorithm>

#include "stats/families/families.h"
#include "stats/families/family_core.h"

namespace px {

namespace {

using family::DrawSet;
using family::InSet;
using family::NumberSet64;
using family::SetSize;

// Where the repeats of draw a come from: T(a), the numbers that count as
// repeated when draw a has them.
enum class Source {
  Back,       // draw a - d, shifted by s
  BothTwo,    // in draw a - 1 and in draw a - 2
  OnlyLast,   // in draw a - 1, not in draw a - 2
};

// From is a template constant, so each instantiation keeps one branch of the switch. BothTwo and
// OnlyLast ignore S and D, which is why they are registered with 0, 0. Example: draw a - 1 =
// {3,8,15,20,31} and draw a - 2 = {8,9,20,25,33}; BothTwo gives {8,20} and OnlyLast gives
// {3,15,31}.
template <Source From, int S, int D>
NumberSet64 Repeatable(const TCustomStat& stat, int a) {
  switch (From) {
    case Source::Back: return DrawSet(stat, a - D, S);
    case Source::BothTwo: return DrawSet(stat, a - 1) & DrawSet(stat, a - 2);
    case Source::OnlyLast: return DrawSet(stat, a - 1) & ~DrawSet(stat, a - 2);
  }
  // Reached only if From holds none of the three enumerators; the empty set then means no number
  // counts as repeated.
  return 0;
}

// ---- the repeated numbers themselves: only numbers of the reference draw
// (shifted by s) count, and they are the candidates.
template <Source From, int S, int D>
class RepeatValuesStat : public family::AnyNumberStat<TCustomValuesStat> {
 public:
  // The class info is passed in, so one template serves every registered variant of the family.
  RepeatValuesStat(const TStatList& r, const StatClassInfo& info, int index) : AnyNumberStat(r, info, index) {}

  // The candidates are the reference draw's numbers after the shift S, one per number. When there
  // is no reference draw, only the base candidates remain. Example with S = 1: a reference number
  // 5 offers 6.
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    if (!HasDraw(lastIndex)) return;
    for (uint8_t n : ReadDraw(lastIndex, false).numbers) {
      // Bytes outside 1..kNumbers are skipped, so Shifted only ever sees valid numbers.
      if (n < 1 || n > kNumbers) continue;
      Work.Key1 = uint16_t(family::Shifted(n, S));
      AddValue(values, Work, false);
    }
  }
  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    // A number is recorded only if it is in the current draw, in T(index), and among the reference
    // draw's numbers shifted by S, so draw values stay within the candidates. Example
    // ShiftValues<0,1>: the draw is {2,7,11,19,30}, the draw before holds 7 and 19, and the
    // reference holds 7 but not 19; only 7 is recorded.
    const NumberSet64 repeated =
        family::SetOf(CurrentDraw.numbers) & Repeatable<From, S, D>(*this, index) & DrawSet(*this, lastIndex, S);
    // Walking x upward adds the values in ascending order.
    for (int x = 1; x <= kNumbers; ++x) {
      if (!InSet(repeated, x)) continue;
      Work.Key1 = uint16_t(x);
      AddValue(values, Work, true);
    }
  }

 protected:
  // The selection, taken from the candidates, carries the meaning: no draw is read.
  bool NumberChosen(const TStatDrawArray& selected, uint8_t n) const override { return HasWordKey(selected, 1, n); }
};

// ---- how many numbers of a draw are repeats; a combination is judged as the
// draw after the reference draw.
template <Source From, int S, int D>
class RepeatCountStat : public TCustomNumbersStat {
 public:
  RepeatCountStat(const TStatList& r, const StatClassInfo& info, int index) : TCustomNumbersStat(r, info, index) {}

  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    // The candidates are every count from 1 to kDrawSize.
    family::AddCandidates(Work, values, 1, kDrawSize);
  }
  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    // One value per draw: the size of draw ∩ T(index). Two numbers back from the draw before give
    // 2, and a draw with no repeat gives 0.
    family::AddInt(Work, values, SetSize(family::SetOf(CurrentDraw.numbers) & Repeatable<From, S, D>(*this, index)),
                   true);
  }
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int lastIndex, bool,
                          FilterMode) override {
    // The combination is judged as draw lastIndex + 1, so T is built from the reference draw and
    // the draws before it. It matches when its repeat count is a selected key.
    return HasWordKey(selected, 1, uint16_t(SetSize(family::SetOf(c) & Repeatable<From, S, D>(*this, lastIndex + 1))));
  }
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int lastIndex, bool, FilterMode,
                  uint8_t* out) override {
    // T(lastIndex + 1) is the same for every combination of the batch, so it is computed once.
    const NumberSet64 repeatable = Repeatable<From, S, D>(*this, lastIndex + 1);
    std::array<uint8_t, kDrawSize + 1> chosen{};
    // The selection is turned into a table indexed by count 0..kDrawSize, so each combination
    // costs one lookup. The intersection with a combination never exceeds kDrawSize numbers, so
    // the index stays in range.
    for (int k = 0; k <= kDrawSize; ++k) chosen[size_t(k)] = HasWordKey(selected, 1, uint16_t(k)) ? 1 : 0;
    for (size_t i = 0; i < n; ++i) out[i] = chosen[size_t(SetSize(family::SetOf(combs[i]) & repeatable))];
  }
};

// These aliases fix Source::Back: S is the shift and D is how many draws back the reference lies.
template <int S, int D>
using ShiftValues = RepeatValuesStat<Source::Back, S, D>;
template <int S, int D>
using ShiftCount = RepeatCountStat<Source::Back, S, D>;

// Fills the fields every class of the family shares: group 7, features kFeatD and no help code.
constexpr StatClassInfo RepeatClass(const char* className, const char* code, const char* title,
                                    std::unique_ptr<TCustomStat> (*create)(const TStatList&, int)) {
  return StatClassInfo{.className = className, .codeFormat = code, .titleFormat = title, .helpCodeFormat = nullptr,
                       .group = 7, .features = kFeatD, .create = create};
}

extern const StatClassInfo kRepValues2, kRepValues3, kRepValues2B3, kRepValues2over1, kRepValues2over2, kRepValues2over3, kRepValues2P1,
    kRepValues2N1, kRepValues2P2, kRepValues2N2, kRepCount2, kRepCount3, kRepCount2B3, kRepCount2over1,
    kRepCount2over2, kRepCount2over3, kRepCount2P1, kRepCount2N1, kRepCount2P2, kRepCount2N2;
// Each constant passes its own address to MakeStatWith, because the create signature carries no
// info while the constructor needs one. D = 1 and S = 0 give plain repeats from the draw before.
const StatClassInfo kRepValues2 = RepeatClass("TstRepValues2", "RPV2", "Повторяющиеся числа в 2-х тиражах подряд",
                                          &MakeStatWith<ShiftValues<0, 1>, &kRepValues2>);
const StatClassInfo kRepValues3 = RepeatClass("TstRepValues3", "RPV3", "Повторяющиеся числа в 3-х тиражах подряд",
                                          &MakeStatWith<RepeatValuesStat<Source::BothTwo, 0, 0>, &kRepValues3>);
const StatClassInfo kRepValues2B3 = RepeatClass("TstRepValues2B3", "PRL2", "Повторяющиеся числа не более чем в 2-х тиражах",
                                          &MakeStatWith<RepeatValuesStat<Source::OnlyLast, 0, 0>, &kRepValues2B3>);
// D = 2, 3 and 4 compare with the draw two, three and four back, without a shift.
const StatClassInfo kRepValues2over1 = RepeatClass("TstRepValues2over1", "PRV2O1", "Повторяющиеся числа в 2-х тиражах через 1 тираж(а)",
                                          &MakeStatWith<ShiftValues<0, 2>, &kRepValues2over1>);
const StatClassInfo kRepValues2over2 = RepeatClass("TstRepValues2over2", "PRV2O2", "Повторяющиеся числа в 2-х тиражах через 2 тираж(а)",
                                          &MakeStatWith<ShiftValues<0, 3>, &kRepValues2over2>);
const StatClassInfo kRepValues2over3 = RepeatClass("TstRepValues2over3", "PRV2O3", "Повторяющиеся числа в 2-х тиражах через 3 тираж(а)",
                                          &MakeStatWith<ShiftValues<0, 4>, &kRepValues2over3>);
// D = 1 with S = +1, -1, +2 or -2: the draw before's numbers are shifted, with the wrap at the end
// of the range.
const StatClassInfo kRepValues2P1 = RepeatClass("TstRepValues2P1", "PRV+1", "Данные предыдущего тиража + 1",
                                          &MakeStatWith<ShiftValues<1, 1>, &kRepValues2P1>);
const StatClassInfo kRepValues2N1 = RepeatClass("TstRepValues2N1", "PRV-1", "Данные предыдущего тиража - 1",
                                          &MakeStatWith<ShiftValues<-1, 1>, &kRepValues2N1>);
const StatClassInfo kRepValues2P2 = RepeatClass("TstRepValues2P2", "PRV+2", "Данные предыдущего тиража + 2",
                                          &MakeStatWith<ShiftValues<2, 1>, &kRepValues2P2>);
const StatClassInfo kRepValues2N2 = RepeatClass("TstRepValues2N2", "PRV-2", "Данные предыдущего тиража - 2",
                                          &MakeStatWith<ShiftValues<-2, 1>, &kRepValues2N2>);
const StatClassInfo kRepCount2 = RepeatClass("TstRepCount2", "RPC2", "Количество повторов в 2-х тиражах подряд",
                                          &MakeStatWith<ShiftCount<0, 1>, &kRepCount2>);
const StatClassInfo kRepCount3 = RepeatClass("TstRepCount3", "RPC3", "Количество повторов в 3-х тиражах подряд",
                                          &MakeStatWith<RepeatCountStat<Source::BothTwo, 0, 0>, &kRepCount3>);
const StatClassInfo kRepCount2B3 = RepeatClass("TstRepCount2B3", "PRB2", "Количество повторов не более чем в 2-х тиражах",
                                          &MakeStatWith<RepeatCountStat<Source::OnlyLast, 0, 0>, &kRepCount2B3>);
const StatClassInfo kRepCount2over1 = RepeatClass("TstRepCount2over1", "RPO1", "Количество повторов в 2-х тиражах через 1 тираж(а)",
                                          &MakeStatWith<ShiftCount<0, 2>, &kRepCount2over1>);
const StatClassInfo kRepCount2over2 = RepeatClass("TstRepCount2over2", "PRC2O2", "Количество повторов в 2-х тиражах через 2 тираж(а)",
                                          &MakeStatWith<ShiftCount<0, 3>, &kRepCount2over2>);
const StatClassInfo kRepCount2over3 = RepeatClass("TstRepCount2over3", "PRC2O3", "Количество повторов в 2-х тиражах через 3 тираж(а)",
                                          &MakeStatWith<ShiftCount<0, 4>, &kRepCount2over3>);
const StatClassInfo kRepCount2P1 = RepeatClass("TstRepCount2P1", "PRC+1", "Количество совпадений \"значений + 1\"",
                                          &MakeStatWith<ShiftCount<1, 1>, &kRepCount2P1>);
const StatClassInfo kRepCount2N1 = RepeatClass("TstRepCount2N1", "PRC-1", "Количество совпадений \"значений - 1\"",
                                          &MakeStatWith<ShiftCount<-1, 1>, &kRepCount2N1>);
const StatClassInfo kRepCount2P2 = RepeatClass("TstRepCount2P2", "PRC+2", "Количество совпадений \"значений + 2\"",
                                          &MakeStatWith<ShiftCount<2, 1>, &kRepCount2P2>);
const StatClassInfo kRepCount2N2 = RepeatClass("TstRepCount2N2", "PRC-2", "Количество совпадений \"значений - 2\"",
                                          &MakeStatWith<ShiftCount<-2, 1>, &kRepCount2N2>);

}  // namespace

// The table receives the twenty infos in the order listed here.
void RegisterRepeatFamily(StatClassTable& table) {
  for (const StatClassInfo* c :
       {&kRepValues2, &kRepValues3, &kRepValues2B3, &kRepValues2over1, &kRepValues2over2, &kRepValues2over3,
        &kRepValues2P1, &kRepValues2N1, &kRepValues2P2, &kRepValues2N2, &kRepCount2, &kRepCount3, &kRepCount2B3,
        &kRepCount2over1, &kRepCount2over2, &kRepCount2over3, &kRepCount2P1, &kRepCount2N1, &kRepCount2P2,
        &kRepCount2N2})
    table.push_back(c);
}

}  // namespace px
