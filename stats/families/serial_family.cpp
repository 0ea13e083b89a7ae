// Group 8, "ser": series of a number, a channel or a segment — how many
// draws in a row it was present (groups) or absent (pauses). Only values of
// the reference draw are recorded; the run state lives in the computation's
// State block, so every computation starts its series afresh.
#include <algorithm>

#include "core/text.h"
#include "stats/families/families.h"
#include "stats/families/feature_stats.h"

namespace px {

namespace {

using family::FeatureFn;
using family::FeatureMap;
using family::FeatureStat;

template <FeatureFn Features, bool Groups>
class SerialStat : public family::AnyNumberStat<FeatureStat<TCustomStat, Features>> {
  using Base = family::AnyNumberStat<FeatureStat<TCustomStat, Features>>;

 public:
  SerialStat(const TStatList& r, const StatClassInfo& info, int index) : Base(r, info, index) {
    // Features outside lo_..hi_ get no run slot and are never recorded.
    std::tie(lo_, hi_) = family::FeatureRange(this->map_);
    // The run state holds the features 1..36 only.
    lo_ = std::max(lo_, 1);
    // st is indexed by v - 1, and FeatureSet keeps only bits 1..kNumbers, so the range is clamped
    // to match both.
    hi_ = std::min(hi_, kNumbers);
  }

  std::string ValueText(const StatValue& v) const override { return family::SeriesText(this->map_, v); }

  void CollectDrawValues(int index, int lastIndex, TLastValueArray& lv, StatState& st, TStatDrawArray& values,
                         bool sorted) override {
    TCustomStat::CollectDrawValues(index, lastIndex, lv, st, values, sorted);
    const uint64_t present = FeatureSet(this->CurrentDraw.numbers);
    const uint64_t reference = FeatureSet(this->ReadDraw(lastIndex, false).numbers);
    for (int v = lo_; v <= hi_; ++v) {
      auto& run = st[size_t(v - 1)];  // length, draw number of its last draw, that draw's age
      const bool found = (present >> v) & 1;
      const bool inReference = (reference >> v) & 1;
      // For groups a present feature extends the run; for pauses an absent one does.
      if (found == Groups) {
        ++run[0];
        run[1] = this->CurrentDraw.number;
        // The age counts from the reference draw: it is 1 when index == lastIndex.
        run[2] = lastIndex - index + 1;
        // At the reference draw a still-open run ends there, so it is recorded if the feature is
        // in the reference draw.
        if (index == lastIndex && inReference) Add(values, v, run);
      } else {
        // A run broken here is recorded if it had any length and the feature is in the reference
        // draw, then reset. Example for groups: feature 7 is present at indexes 10 and 11 and
        // absent at 12, with lastIndex 20 and 7 in the reference. At 12 it records length 2, the
        // draw number at 11 and age 10.
        if (run[0] > 0 && inReference) Add(values, v, run);
        run = {0, 0, 0};
      }
    }
  }

 protected:
  bool NumberChosen(const TStatDrawArray& selected, uint8_t n) const override {
    const int f = this->map_.Of(n);
    // A number whose feature is 0 is never chosen.
    return f != 0 && HasWordKey(selected, 1, uint16_t(f));
  }

 private:
  uint64_t FeatureSet(const Combination& c) const {
    uint64_t set = 0;
    for (uint8_t n : c)
      if (const int f = this->map_.Of(n); f >= 1 && f <= kNumbers) set |= uint64_t(1) << f;
    return set;
  }
  // The series ending with its last draw: that draw's number and age.
  void Add(TStatDrawArray& values, int v, const std::array<int32_t, 3>& run) {
    StatValue w = this->Work;
    w.Key1 = uint16_t(v);
    // The length is clamped to fit Key2's 16 bits.
    w.Key2 = uint16_t(std::clamp(run[0], 0, 0xFFFF));
    w.LastDraw = w.PrevDraw = run[1];
    w.Depth = run[2];
    AddValue(values, w, true);
  }

  int lo_ = 1, hi_ = 0;
};

constexpr StatClassInfo SerialClass(const char* className, const char* code, const char* title,
                                    std::unique_ptr<TCustomStat> (*create)(const TStatList&, int)) {
  // The values are not numeric; ValueText shows them through SeriesText. usesDrawState marks that
  // the family keeps run state in st.
  return StatClassInfo{.className = className, .codeFormat = code, .titleFormat = title, .helpCodeFormat = nullptr,
                       .group = 8, .features = kFeatD, .numericValues = false, .create = create,
                       .usesDrawState = true};
}

using family::ChannelFeatures;
using family::NumberFeatures;
using family::SegmentFeatures;
extern const StatClassInfo kNumGroups, kNumPauses, kChnGroups, kChnPauses, kSgmGroups, kSgmPauses;
const StatClassInfo kNumGroups = SerialClass("TstNumGroups", "GRPV", "Повторы чисел в нескольких тиражах подряд",
                                             &MakeStatWith<SerialStat<&NumberFeatures, true>, &kNumGroups>);
const StatClassInfo kNumPauses = SerialClass("TstNumPauses", "GRPP", "Интервалы между повторениями чисел",
                                             &MakeStatWith<SerialStat<&NumberFeatures, false>, &kNumPauses>);
const StatClassInfo kChnGroups = SerialClass("TstChnGroups", "GRCV", "Повторы каналов в нескольких тиражах подряд",
                                             &MakeStatWith<SerialStat<&ChannelFeatures, true>, &kChnGroups>);
const StatClassInfo kChnPauses = SerialClass("TstChnPauses", "GRCP", "Интервалы между повторениями каналов",
                                             &MakeStatWith<SerialStat<&ChannelFeatures, false>, &kChnPauses>);
const StatClassInfo kSgmGroups = SerialClass("TstSgmGroups", "GRSV", "Повторы сегментов в нескольких тиражах подряд",
                                             &MakeStatWith<SerialStat<&SegmentFeatures, true>, &kSgmGroups>);
const StatClassInfo kSgmPauses = SerialClass("TstSgmPauses", "GRSP", "Интервалы между повторениями сегментов",
                                             &MakeStatWith<SerialStat<&SegmentFeatures, false>, &kSgmPauses>);

}  // namespace

void RegisterSerialFamily(StatClassTable& table) {
  // The table receives the six infos in the order listed.
  for (const StatClassInfo* c : {&kNumGroups, &kNumPauses, &kChnGroups, &kChnPauses, &kSgmGroups, &kSgmPauses})
    table.push_back(c);
}

}  // namespace px
