// The value of every combination of the full set for a statistic whose value
// of a combination depends on nothing but its five numbers and the
// configuration: made once per key, kept while it is used, so that a filter
// step looks a value up instead of computing it again for each of thousands
// of steps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/arith.h"

namespace px {

// Five different numbers of 1..36 in ascending order, as the lists hold them.
inline bool IsAscending(const Combination& c) {
  // Without early exits: a list's combinations all pass.
  return (int(c[0] >= 1) & int(c[0] < c[1]) & int(c[1] < c[2]) & int(c[2] < c[3]) & int(c[3] < c[4]) &
          int(c[4] <= kNumbers)) != 0;
}

// The numbers of an ascending combination as a set, bit n for n.
inline uint64_t AscendingSet(const Combination& c) {
  return (uint64_t(1) << c[0]) | (uint64_t(1) << c[1]) | (uint64_t(1) << c[2]) | (uint64_t(1) << c[3]) |
         (uint64_t(1) << c[4]);
}

// Position of an ascending combination of 1..36 in the full set, which is
// in lexicographic order (0 .. 376,991); -1 for anything else (unsorted,
// repeated or out of range), which the caller then computes itself. Lists
// filtered from the full set keep its order, so their ranks ascend and
// values kept by rank are read front to back.
// The place is a sum of one table entry per position (kRankTerms): the
// lexicographic place of c is the last place less the colexicographic place
// of its mirror image (37 - c4, ..., 37 - c0).
using RankTerms = std::array<std::array<int32_t, 256>, kDrawSize>;
extern const RankTerms kRankTerms;
[[gnu::always_inline]] inline int CombinationRank(const Combination& c) {
  if (!IsAscending(c)) return -1;
  return kRankTerms[0][c[0]] + kRankTerms[1][c[1]] + kRankTerms[2][c[2]] + kRankTerms[3][c[3]] +
         kRankTerms[4][c[4]];
}

// Values by CombinationRank; a byte each when they all fit one, since a
// filter reads them for every combination of its list.
class CombinationValues {
 public:
  explicit CombinationValues(std::vector<int32_t> values);
  int32_t operator[](size_t rank) const { return narrow_.empty() ? wide_[rank] : narrow_[rank]; }
  // For a loop that must not read the vectors again at every store: one of
  // the two is null.
  const uint8_t* Narrow() const { return narrow_.empty() ? nullptr : narrow_.data(); }
  const int32_t* Wide() const { return narrow_.empty() ? wide_.data() : nullptr; }

 private:
  std::vector<int32_t> wide_;
  std::vector<uint8_t> narrow_;
};

// The values for `key` (which must name everything the values depend on),
// made by valueOf over the full set on first use; both cores share the
// work. The few most recently used are kept.
std::shared_ptr<const CombinationValues> CachedCombinationValues(
    const std::string& key, const std::function<int32_t(const Combination&)>& valueOf);

}  // namespace px
