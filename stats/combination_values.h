// The value of every combination of the full set for a statistic whose value
// of a combination depends on nothing but its five numbers and the
// configuration: made once per key, kept while it is used, so that a filter
// step looks a value up instead of computing it again for each of thousands
// of steps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/arith.h"

namespace px {

// Five different numbers of 1..36 in ascending order, as the lists hold them.
inline bool IsAscending(const Combination& c) {
  return c[0] >= 1 && c[0] < c[1] && c[1] < c[2] && c[2] < c[3] && c[3] < c[4] && c[4] <= kNumbers;
}

// Position of an ascending combination of 1..36 among all of them in
// colexicographic order (0 .. 376,991); -1 for anything else (unsorted,
// repeated or out of range), which the caller then computes itself.
int CombinationRank(const Combination& c);

using CombinationValues = std::vector<int32_t>;  // by CombinationRank

// The values for `key` (which must name everything the values depend on),
// made by valueOf over the full set on first use; both cores share the
// work. The few most recently used are kept.
std::shared_ptr<const CombinationValues> CachedCombinationValues(
    const std::string& key, const std::function<int32_t(const Combination&)>& valueOf);

// A value that depends on the five numbers alone, for an ascending
// combination from values made once for the full set under `key`; computed
// for anything else.
template <int32_t (*Compute)(const Combination&)>
int32_t KeptValue(const char* key, const Combination& c) {
  static const std::shared_ptr<const CombinationValues> known = CachedCombinationValues(key, Compute);
  const int rank = CombinationRank(c);
  return rank >= 0 ? (*known)[size_t(rank)] : Compute(c);
}

}  // namespace px
