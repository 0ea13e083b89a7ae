// How often each value occurs over many combinations, by key: what a
// full-set distribution adds up. Small Key1-only keys and small (Key1, Key2)
// pairs take direct tables, the rest an open-addressing table; a key counted
// is kept even at count 0.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "stats/stat_value.h"

namespace px {

class ValueCounts {
 public:
  ValueCounts();

  void AddKey1(uint16_t key1, int32_t n = 1) {
    if (key1 < kDirect) {
      direct_[key1] += n;
      seen_[key1] = 1;
    } else {
      Add(uint64_t(key1) << 48, n);
    }
  }
  // Key1 and Key2 read as one integer, as StatValue::SetInt12 writes it.
  void AddInt(int32_t v, int32_t n = 1) {
    const uint32_t u = uint32_t(v);
    if (u < kDirect)
      AddKey1(uint16_t(u), n);
    else
      Add((uint64_t(u & 0xFFFF) << 48) | (uint64_t(u >> 16) << 32), n);
  }
  void Add(uint64_t key, int32_t n = 1) {
    // (Key1, Key2) with small words, the usual (feature, count): a direct table too.
    if ((key & 0xFFFFFFFFull) == 0) {
      const uint32_t k1 = uint32_t(key >> 48), k2 = uint32_t(key >> 32) & 0xFFFF;
      if (k2 == 0 && k1 < kDirect) return AddKey1(uint16_t(k1), n);
      if (k1 < 256 && k2 < 16) {
        const size_t at = (k1 << 4) | k2;
        pairs_[at] += n;
        pairSeen_[at] = 1;
        return;
      }
    }
    AddHashed(key, n);
  }
  // Every entry of a list with its Count.
  void AddAll(const TStatDrawArray& values);
  void Merge(const ValueCounts& other);

  // (key, count) of every key counted, ascending by key.
  std::vector<std::pair<uint64_t, int32_t>> Sorted() const;

 private:
  static constexpr uint32_t kDirect = 4096;
  struct Slot {
    uint64_t key = 0;
    int32_t count = 0;
    bool used = false;
  };
  void Grow();
  void AddHashed(uint64_t key, int32_t n);

  std::vector<int32_t> direct_;
  std::vector<uint8_t> seen_;
  std::vector<int32_t> pairs_;  // by Key1 * 16 + Key2, Key2 >= 1
  std::vector<uint8_t> pairSeen_;
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace px
