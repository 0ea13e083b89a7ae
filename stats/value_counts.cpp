/*
 * Counts occurrences per 64-bit key. The header sends small keys to flat arrays and the rest here
 * to a linear-probing table that doubles once it is more than half full. Merge and Sorted walk all
 * three stores. Sorted rebuilds each array index into its packed key, so every counted key comes
 * out in one ascending list.
 */
#include "stats/value_counts.h"

#include <algorithm>

namespace px {

namespace {
// Keys often differ only in their top 16 bits, and a product's low bits depend only on the key's
// low bits, so the shifts fold the high bits down into the bits the mask keeps.
size_t Hash(uint64_t key) {
  const uint64_t h = key * 0x9E3779B97F4A7C15ull;
  return size_t(h ^ (h >> 29) ^ (h >> 47));
}
}  // namespace

ValueCounts::ValueCounts()
    : direct_(kDirect, 0), seen_(kDirect, 0), pairs_(256 * 16, 0), pairSeen_(256 * 16, 0), slots_(64) {}

void ValueCounts::AddHashed(uint64_t key, int32_t n) {
  const size_t mask = slots_.size() - 1;
  for (size_t s = Hash(key) & mask;; s = (s + 1) & mask) {
    Slot& slot = slots_[s];
    if (!slot.used) {
      slot = Slot{key, n, true};
      // With 64 slots, the 33rd key gives 66 > 64 and the table doubles to 128.
      if (++used_ * 2 > slots_.size()) Grow();
      return;
    }
    if (slot.key == key) {
      slot.count += n;
      return;
    }
  }
}

void ValueCounts::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.used) continue;
    size_t s = Hash(slot.key) & mask;
    while (slots_[s].used) s = (s + 1) & mask;
    slots_[s] = slot;
  }
}

void ValueCounts::AddAll(const TStatDrawArray& values) {
  for (const StatValue& v : values) Add(v.Key(), v.Count);
}

void ValueCounts::Merge(const ValueCounts& other) {
  for (uint32_t k = 0; k < kDirect; ++k)
    if (other.seen_[k]) AddKey1(uint16_t(k), other.direct_[k]);
  for (size_t at = 0; at < pairs_.size(); ++at)
    if (other.pairSeen_[at]) {
      pairs_[at] += other.pairs_[at];
      pairSeen_[at] = 1;
    }
  for (const Slot& slot : other.slots_)
    if (slot.used) Add(slot.key, slot.count);
}

std::vector<std::pair<uint64_t, int32_t>> ValueCounts::Sorted() const {
  std::vector<std::pair<uint64_t, int32_t>> out;
  for (uint32_t k = 0; k < kDirect; ++k)
    if (seen_[k]) out.emplace_back(uint64_t(k) << 48, direct_[k]);
  for (size_t at = 0; at < pairs_.size(); ++at)
    if (pairSeen_[at]) out.emplace_back((uint64_t(at >> 4) << 48) | (uint64_t(at & 15) << 32), pairs_[at]);
  for (const Slot& slot : slots_)
    if (slot.used) out.emplace_back(slot.key, slot.count);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace px
