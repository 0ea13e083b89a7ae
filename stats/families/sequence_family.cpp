// Group 6, "seq": runs of consecutive numbers inside one draw.
#include <algorithm>

#include "stats/families/families.h"
#include "stats/families/family_core.h"

namespace px {

namespace {

using family::MatchRule;

// Lengths of the runs joined by rises of exactly one, from position 1 on;
// they add up to 5.
struct Runs {
  // n is the number of runs; only length[0..n-1] are meaningful.
  int n = 0;
  std::array<int, 5> length{};
};
// Neighbours that rise by exactly one join a run, and any other gap starts a new one. A draw of
// five numbers has at most five runs, so the array suffices. Example {3,4,5,12,13} gives n = 2
// with lengths 3 and 2.
Runs RunsOf(const Combination& c) {
  Runs r;
  r.length[0] = 1;
  r.n = 1;
  for (int i = 1; i < kDrawSize; ++i) {
    if (int(c[size_t(i)]) - int(c[size_t(i - 1)]) == 1)
      ++r.length[size_t(r.n - 1)];
    else
      r.length[size_t(r.n++)] = 1;
  }
  return r;
}

// Counts the runs of two or more numbers: 2 for {3,4,5,12,13} and 0 for {1,3,5,7,9}.
int32_t LongRuns(const TCustomStat&, const Combination& c) {
  const Runs r = RunsOf(c);
  return int32_t(std::count_if(r.length.begin(), r.length.begin() + r.n, [](int l) { return l >= 2; }));
}
int32_t LongestRun(const TCustomStat&, const Combination& c) {
  const Runs r = RunsOf(c);
  // The result is at least 1, since n is never 0; it is 3 for {3,4,5,12,13}.
  return *std::max_element(r.length.begin(), r.length.begin() + r.n);
}

// The graphs count a fall by one as a step too: the stretches of such steps,
// and the longest in numbers (0 when there is no step at all).
struct Stretches {
  int count = 0;
  int longest = 0;
};
// Uses abs, so a fall by one continues a stretch as well. Example {5,4,3,10,20} gives count 1; it
// has two steps, and current + 1 turns them into longest 3.
Stretches StretchesOf(const Combination& c) {
  Stretches s;
  int current = 0;  // steps in the current stretch
  for (int i = 1; i < kDrawSize; ++i) {
    if (std::abs(int(c[size_t(i)]) - int(c[size_t(i - 1)])) == 1) {
      if (current == 0) ++s.count;
      ++current;
      s.longest = std::max(s.longest, current + 1);
    } else {
      // Resetting makes the next step open a new stretch.
      current = 0;
    }
  }
  return s;
}

// ---- SEQL: each run's length.
const StatClassInfo kSequenceLen{.className = "TstSequenceLen", .codeFormat = "SEQL",
                                 .titleFormat = "Длина последовательности в тираже", .helpCodeFormat = nullptr,
                                 .group = 6, .features = kFeatS | kFeatN, .create = &MakeStat<class TstSequenceLen>};
class TstSequenceLen final : public TCustomNumbersStat {
 public:
  TstSequenceLen(const TStatList& r, int index) : TCustomNumbersStat(r, kSequenceLen, index) {}
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    // Candidates cover every possible run length, 1 to 5.
    family::AddCandidates(Work, values, 1, 5);
  }
  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    const Runs r = RunsOf(CurrentDraw.numbers);
    // Records one value per run, so equal lengths are added more than once. Example {1,2,10,11,30}
    // records 2, 2 and 1.
    for (int i = 0; i < r.n; ++i) family::AddInt(Work, values, r.length[size_t(i)], true);
  }
  void CollectCombinationValues(const Combination& c, TStatDrawArray& values) override {
    TCustomStat::CollectCombinationValues(c, values);
    const Runs r = RunsOf(c);
    for (int i = 0; i < r.n; ++i) family::AddInt(Work, values, r.length[size_t(i)], false);
  }
  void CountCombinationValues(const Combination* combs, size_t n, ValueCounts& counts) override {
    for (size_t i = 0; i < n; ++i) {
      const Runs r = RunsOf(combs[i]);
      for (int j = 0; j < r.n; ++j) counts.AddInt(r.length[size_t(j)]);
    }
  }
  bool MatchesCombination(const Combination& c, const TStatDrawArray& selected, int, bool, FilterMode) override {
    const Runs r = RunsOf(c);
    // A combination matches when any of its run lengths is selected.
    for (int i = 0; i < r.n; ++i)
      if (HasWordKey(selected, 1, uint16_t(r.length[size_t(i)]))) return true;
    return false;
  }
  void MatchBatch(const Combination* combs, size_t n, const TStatDrawArray& selected, int lastIndex, bool sorted,
                  FilterMode mode, uint8_t* out) override {
    MatchEach(*this, combs, n, selected, lastIndex, sorted, mode, out);
  }
};

// ---- SEQS, LENS: one value each; their graphs also count falls.
template <family::ValueFn Fn, int Lo, int Hi>
class RunStat : public family::SingleValueStat<TCustomGraphStat, Fn, MatchRule::Word1, true> {
 public:
  using family::SingleValueStat<TCustomGraphStat, Fn, MatchRule::Word1, true>::SingleValueStat;
  void CollectCandidates(int lastIndex, TStatDrawArray& values) override {
    TCustomStat::CollectCandidates(lastIndex, values);
    // Lo..Hi is 0..2 for SEQS, since five numbers hold at most two runs of two or more, and 1..5
    // for LENS.
    family::AddCandidates(this->Work, values, Lo, Hi);
  }
};

const StatClassInfo kSequenceCnt{.className = "TstSequenceCnt", .codeFormat = "SEQS",
                                 .titleFormat = "Количество последовательностей в тираже", .helpCodeFormat = nullptr,
                                 .group = 6, .features = kFeatS | kFeatN, .isGraph = true,
                                 .create = &MakeStat<class TstSequenceCnt>};
class TstSequenceCnt final : public RunStat<&LongRuns, 0, 2> {
 public:
  TstSequenceCnt(const TStatList& r, int index) : RunStat(r, kSequenceCnt, index) {}
  // The graph counts stretches that include falls, not LongRuns, so it can differ from the
  // recorded value for a draw in its drawn order.
  int32_t GraphValue(const Combination& c, int, int, bool) override { return StretchesOf(c).count; }
};

const StatClassInfo kSequenceLenMax{.className = "TstSequenceLenMax", .codeFormat = "LENS",
                                    .titleFormat = "Макс. длина последовательности в тираже",
                                    .helpCodeFormat = nullptr, .group = 6, .features = kFeatS | kFeatN,
                                    .isGraph = true, .create = &MakeStat<class TstSequenceLenMax>};
class TstSequenceLenMax final : public RunStat<&LongestRun, 1, 5> {
 public:
  TstSequenceLenMax(const TStatList& r, int index) : RunStat(r, kSequenceLenMax, index) {}
  // Gives 0 when there is no step, whereas LongestRun is never below 1.
  int32_t GraphValue(const Combination& c, int, int, bool) override { return StretchesOf(c).longest; }
};

}  // namespace

void RegisterSequenceFamily(StatClassTable& table) {
  for (const StatClassInfo* c : {&kSequenceLen, &kSequenceCnt, &kSequenceLenMax}) table.push_back(c);
}

}  // namespace px
