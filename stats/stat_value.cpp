/*
 * Implements the index and lookup tables of TStatDrawArray and the linear searches behind the Has
 * helpers. A list is searched in place until it passes kLinear entries. From then on, keys with
 * only Key1 set below kDirect keep their first position + 1 in a direct table, and all other keys
 * go to a power-of-two open-addressing table with linear probing. Any append or clear drops the
 * PrepareLookups tables.
 */
#include "stats/stat_value.h"

#include <algorithm>
#include <cstdlib>

namespace px {

namespace {
// Values with only Key1 set and small enough take the direct table.
constexpr uint64_t kLowKeys = 0x0000FFFFFFFFFFFFull;
// Key1 5 alone gives slot 5; Key1 2000, or any nonzero lower word, falls to the hash table.
inline bool DirectSlot(uint64_t key, uint32_t limit, uint32_t& slot) {
  if ((key & kLowKeys) != 0) return false;
  slot = uint32_t(key >> 48);
  return slot < limit;
}
}  // namespace

int TStatDrawArray::FindSlow(uint64_t key) const {
  if (!indexed_) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].Key() == key) return int(i);
    return -1;
  }
  uint32_t slot;
  // An empty direct slot holds 0, giving -1.
  if (DirectSlot(key, kDirect, slot)) return direct_[slot] - 1;
  if (slots_.empty()) return -1;
  const size_t mask = slots_.size() - 1;
  for (size_t s = Hash(key) & mask;; s = (s + 1) & mask) {
    int32_t p = slots_[s];
    if (p == 0) return -1;
    if (items_[size_t(p - 1)].Key() == key) return p - 1;
  }
}

void TStatDrawArray::Rehash(size_t slots) {
  // The mask needs a power-of-two size. For equal keys only the first position is stored, so Find
  // returns the earliest entry.
  slots_.assign(slots, 0);
  const size_t mask = slots - 1;
  for (size_t i = 0; i < items_.size(); ++i) {
    uint64_t key = items_[i].Key();
    uint32_t direct;
    if (DirectSlot(key, kDirect, direct)) continue;
    size_t s = Hash(key) & mask;
    bool known = false;
    while (slots_[s] != 0 && !known) {
      known = items_[size_t(slots_[s] - 1)].Key() == key;
      s = (s + 1) & mask;
    }
    if (!known) slots_[s] = int32_t(i + 1);
  }
}

void TStatDrawArray::PrepareLookups() {
  auto l = std::make_shared<Lookups>();
  for (auto& w : l->words) w.assign(1024, 0);
  for (auto& h : l->halves) h.assign(1024, 0);
  auto set = [](uint64_t* bits, size_t b) { bits[b >> 6] |= uint64_t(1) << (b & 63); };
  for (const StatValue& v : items_) {
    const uint16_t words[4] = {v.Key1, v.Key2, v.Key3, v.Key4};
    for (size_t i = 0; i < 4; ++i) {
      set(l->words[i].data(), words[i]);
      set(l->bytes[2 * i].data(), words[i] & 0xFF);
      set(l->bytes[2 * i + 1].data(), words[i] >> 8);
    }
    set(l->halves[0].data(), v.Key1);
    set(l->halves[1].data(), v.Key3);
    set(l->keys.data(), Lookups::KeyBit(v.Key()));
  }
  lookups_ = std::move(l);
}

void TStatDrawArray::Append(const StatValue& v) {
  lookups_.reset();
  items_.push_back(v);
  if (!indexed_) {
    // Short lists are searched in place; an index pays off only for longer ones.
    if (items_.size() <= kLinear) return;
    // The ninth entry builds the index over all items at once.
    indexed_ = true;
    direct_.assign(kDirect, 0);
    hashed_ = 0;
    for (size_t i = 0; i < items_.size(); ++i) IndexItem(i);
    return;
  }
  IndexItem(items_.size() - 1);
}

void TStatDrawArray::IndexItem(size_t i) {
  const uint64_t key = items_[i].Key();
  const int32_t pos = int32_t(i + 1);
  uint32_t slot;
  if (DirectSlot(key, kDirect, slot)) {
    // With equal keys the first entry is the one a search must find.
    if (direct_[slot] == 0) direct_[slot] = pos;
    return;
  }
  ++hashed_;
  // With 64 slots, the 33rd hashed key rehashes to 128. Rehash places the new item too, hence the
  // return.
  if (slots_.empty() || hashed_ * 2 > slots_.size()) {
    Rehash(std::max<size_t>(64, slots_.size() * 2));
    return;
  }
  const size_t mask = slots_.size() - 1;
  size_t s = Hash(key) & mask;
  while (slots_[s] != 0) {
    if (items_[size_t(slots_[s] - 1)].Key() == key) return;
    s = (s + 1) & mask;
  }
  slots_[s] = pos;
}

void TStatDrawArray::Clear() {
  lookups_.reset();
  items_.clear();
  indexed_ = false;
  direct_.clear();
  slots_.clear();
  hashed_ = 0;
}

void TStatDrawArray::SortByKey() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const StatValue& a, const StatValue& b) { return a.Key() < b.Key(); });
  std::vector<StatValue> items;
  items.swap(items_);
  // The sort moves positions, so the index is rebuilt by appending every value again.
  Clear();
  items_.reserve(items.size());
  for (const StatValue& v : items) Append(v);
}

void TStatDrawArray::AppendNew(const StatValue& v) {
  StatValue copy = v;
  copy.Norm = 0;
  Append(copy);
}

void CountAdd(TStatSimpleArray& list, int32_t key, int32_t delta) {
  for (SimpleEntry& e : list)
    if (e.Key == key) {
      // A new key is stored with delta as given, even zero or negative.
      if (delta > 0) e.Count += delta;
      return;
    }
  list.push_back(SimpleEntry{key, delta});
}

bool HasWordKeyIn(const TStatDrawArray& list, int word, uint16_t w) {
  for (const StatValue& v : list) {
    uint16_t k = word == 1 ? v.Key1 : word == 2 ? v.Key2 : word == 3 ? v.Key3 : v.Key4;
    if (k == w) return true;
  }
  return false;
}

bool HasByteKeyIn(const TStatDrawArray& list, int byte, uint8_t b) {
  // Bytes count from 1, low before high: byte 4 is word 2 with shift 8, matching the bytes tables.
  const int word = (byte - 1) / 2 + 1;
  const int shift = ((byte - 1) % 2) * 8;
  for (const StatValue& v : list) {
    uint16_t k = word == 1 ? v.Key1 : word == 2 ? v.Key2 : word == 3 ? v.Key3 : v.Key4;
    if (uint8_t(k >> shift) == b) return true;
  }
  return false;
}

bool HasKey1or3In(const TStatDrawArray& list, int which, int32_t v) {
  for (const StatValue& e : list)
    if ((which == 1 ? e.Int12() : e.Int34()) == v) return true;
  return false;
}

}  // namespace px
