/*
 * Implements the out-of-line helpers that the statistic families share: the text forms of values,
 * counting equal items, the selection test for each MatchRule, and the batch match and filter of
 * the any-number statistics, which has an SSE2 path. It also generates the position groups that
 * tuple statistics read their keys from, and extracts the items (numbers or gaps) that those
 * groups index. Feature maps are built here from the game configuration, one per kind, by mapping
 * every number 1..kNumbers through a feature function, and they serialise into a key for cached
 * values. The functions keep no state of their own; callers own every table and buffer passed in.
 */
#include "stats/families/family_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/arith.h"
#include "core/config.h"
#include "core/text.h"

namespace px::family {

// Joins the first k keys, at most four, with ':'. Keys 5, 17, 22, 0 with k = 3 give "5:17:22"; a k
// of zero or less gives an empty string.
std::string KeysText(const StatValue& v, int k) {
  const uint16_t keys[4] = {v.Key1, v.Key2, v.Key3, v.Key4};
  std::string out;
  for (int i = 0; i < k && i < 4; ++i) {
    if (i) out += ':';
    out += std::to_string(keys[i]);
  }
  return out;
}

std::string TimesText(int a, int b) { return std::to_string(a) + " x " + std::to_string(b); }

std::string TwoDigits(int v) { return Fmt("%.2d", v); }

// The range is inclusive; lo > hi adds nothing.
void AddCandidates(StatValue& work, TStatDrawArray& values, int lo, int hi) {
  for (int v = lo; v <= hi; ++v) AddInt(work, values, v, false);
}

// Linear search over the distinct values stored so far. Once eight distinct values are held, a
// further new value is not recorded.
void Buckets::Add(int v) {
  for (int i = 0; i < n; ++i)
    if (value[size_t(i)] == v) {
      ++count[size_t(i)];
      return;
    }
  if (n < int(value.size())) {
    value[size_t(n)] = v;
    count[size_t(n)] = 1;
    ++n;
  }
}

// An empty Buckets gives 0.
int Buckets::MaxCount() const {
  int m = 0;
  for (int i = 0; i < n; ++i) m = std::max(m, count[size_t(i)]);
  return m;
}

int Buckets::CountOf(int v) const {
  for (int i = 0; i < n; ++i)
    if (value[size_t(i)] == v) return count[size_t(i)];
  return 0;
}

// Value13 rejects values outside 0..65535 before narrowing them to 16 bits. For RangeFlag, a value
// of 1 matches only when 1 is selected, and any other value matches only when 1 is not selected.
bool Chosen(const TStatDrawArray& selected, MatchRule rule, int32_t value) {
  switch (rule) {
    case MatchRule::Word1:
      return HasWordKey(selected, 1, uint16_t(value));
    case MatchRule::Value13:
      return value >= 0 && value <= 0xFFFF && HasValue13(selected, uint16_t(value), 0);
    case MatchRule::Int12:
      return HasKey1or3(selected, 1, value);
    case MatchRule::RangeFlag:
      return (value == 1) == HasValue(selected, 1, 0, 0, 0);
  }
  return false;
}

void MatchAnyNumber(const NumberTable& chosen, const Combination* combs, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) {
    const Combination c = combs[i];  // a copy: the byte stores below may alias it
    out[i] = AnyChosen(chosen, c);
  }
}

// Every entry is written at out[kept], but kept advances only when (match XOR drop) is 1. Under
// RemoveSelected, matching entries are therefore overwritten by the next entry. The return value
// is how many entries were kept, and out needs room for n entries.
size_t FilterAnyNumber(const NumberTable& chosen, const Combination* in, size_t n, Combination* out, FilterMode mode) {
  const uint8_t drop = mode == FilterMode::RemoveSelected ? 1 : 0;
  size_t kept = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // One to four numbers chosen, the usual case: sixteen combinations are
  // 80 bytes, compared with each number at once; bit 5i.. of the byte masks
  // then tells combination i.
  uint8_t v[4];
  int k = 0;
  // Collects up to four chosen numbers. k may reach 5, which stops the scan and marks "more than
  // four" so that the scalar loop takes over.
  for (int x = 0; x < 256 && k <= 4; ++x)
    if (chosen[size_t(x)]) {
      if (k < 4) v[k] = uint8_t(x);
      ++k;
    }
  if (k >= 1 && k <= 4) {
    // Unused comparands repeat v[0], so the extra compares add no new hits.
    for (int j = k; j < 4; ++j) v[j] = v[0];
    const __m128i w0 = _mm_set1_epi8(char(v[0])), w1 = _mm_set1_epi8(char(v[1]));
    const __m128i w2 = _mm_set1_epi8(char(v[2])), w3 = _mm_set1_epi8(char(v[3]));
    const auto* bytes = reinterpret_cast<const uint8_t*>(in);
    auto hits = [&](size_t at) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      const __m128i h = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, w0), _mm_cmpeq_epi8(c, w1)),
                                     _mm_or_si128(_mm_cmpeq_epi8(c, w2), _mm_cmpeq_epi8(c, w3)));
      // _mm_movemask_epi8 gives one bit per byte of the 16-byte window that equals a chosen
      // number.
      return uint64_t(uint32_t(_mm_movemask_epi8(h)));
    };
    // Apart, the output takes each entry as one 8-byte store whose last
    // three bytes the next entry overwrites; reading 8 bytes needs an entry
    // after the block, writing them a slot after the entry.
    const bool apart = out + n <= in || in + n <= out;
    // With i + 17 <= n there is always a following entry for the 8-byte read and store to land in.
    for (; apart && i + 17 <= n; i += 16) {
      const size_t at = i * sizeof(Combination);
      // The five windows cover bytes 0..79; lo holds bytes 0..63 and hi holds bytes 64..79.
      uint64_t lo = hits(at) | hits(at + 16) << 16 | hits(at + 32) << 32 | hits(at + 48) << 48;
      uint64_t hi = hits(at + 64);
      for (size_t j = 0; j < 16; ++j) {
        StoreWide(out + kept, in + i + j);
        kept += uint8_t((lo & 31) != 0) ^ drop;
        // Shifting lo by 5 frees its top five bits, which take hi's low bits at position 59 (64 -
        // 5). The next entry's five bytes then sit at bits 0..4.
        lo = lo >> 5 | hi << 59;
        hi >>= 5;
      }
    }
    // The same block test with plain 5-byte copies, for overlapping buffers and for a last block
    // that has no entry after it.
    for (; i + 16 <= n; i += 16) {
      const size_t at = i * sizeof(Combination);
      uint64_t lo = hits(at) | hits(at + 16) << 16 | hits(at + 32) << 32 | hits(at + 48) << 48;
      uint64_t hi = hits(at + 64);
      for (size_t j = 0; j < 16; ++j) {
        const Combination c = in[i + j];
        out[kept] = c;
        kept += uint8_t((lo & 31) != 0) ^ drop;
        lo = lo >> 5 | hi << 59;
        hi >>= 5;
      }
    }
  }
#endif
  // Handles the remaining entries, and all of them when more than four numbers are chosen or SSE2
  // is absent.
  for (; i < n; ++i) {
    const Combination c = in[i];
    out[kept] = c;
    kept += AnyChosen(chosen, c) ^ drop;
  }
  return kept;
}

// With All, items = 4 and k = 2 give 01, 02, 03, 12, 13, 23, while Adjacent gives 01, 12, 23. From
// is 1-based: from = 2 with k = 2 gives just 12. An invalid k, or a From run that does not fit,
// yields no groups. Unused slots stay 0.
std::vector<std::array<uint8_t, 4>> TupleGroups(int items, int k, TupleShape shape, int from) {
  std::vector<std::array<uint8_t, 4>> groups;
  if (k < 1 || k > 4 || k > items) return groups;
  switch (shape) {
    case TupleShape::All: {
      std::array<uint8_t, 4> g{};
      for (int i = 0; i < k; ++i) g[size_t(i)] = uint8_t(i);
      for (;;) {
        groups.push_back(g);
        int i = k - 1;
        while (i >= 0 && g[size_t(i)] == items - k + i) --i;
        if (i < 0) break;
        ++g[size_t(i)];
        for (int j = i + 1; j < k; ++j) g[size_t(j)] = uint8_t(g[size_t(j - 1)] + 1);
      }
      break;
    }
    case TupleShape::Adjacent:
      for (int s = 0; s + k <= items; ++s) {
        std::array<uint8_t, 4> g{};
        for (int i = 0; i < k; ++i) g[size_t(i)] = uint8_t(s + i);
        groups.push_back(g);
      }
      break;
    case TupleShape::From:
      if (from >= 1 && from - 1 + k <= items) {
        std::array<uint8_t, 4> g{};
        for (int i = 0; i < k; ++i) g[size_t(i)] = uint8_t(from - 1 + i);
        groups.push_back(g);
      }
      break;
  }
  return groups;
}

int NumberItems(const TCustomStat&, const Combination& c, std::array<uint16_t, 5>& items) {
  for (int i = 0; i < kDrawSize; ++i) items[size_t(i)] = c[size_t(i)];
  return kDrawSize;
}

int SortedNumberItems(const TCustomStat& s, const Combination& c, std::array<uint16_t, 5>& items) {
  return NumberItems(s, Sorted(c), items);
}

// The same four gaps as in the difference family, in the order of the combination.
int DifferenceItems(const TCustomStat&, const Combination& c, std::array<uint16_t, 5>& items) {
  for (int i = 0; i + 1 < kDrawSize; ++i) items[size_t(i)] = uint16_t(std::abs(int(c[size_t(i + 1)]) - int(c[size_t(i)])));
  return kDrawSize - 1;
}

namespace {
// feature(n) and across(n) for n = 1..36.
template <class Feature, class Across>
FeatureMap Mapped(FeatureKind kind, const GameConfig& config, Feature feature, Across across) {
  FeatureMap m;
  m.kind = kind;
  // Width and columns are clamped to 1..kNumbers, and only the low byte of MatrixCols is used.
  m.width = std::clamp(config.data.ChannelSize, 1, kNumbers);
  m.cols = std::clamp(config.data.MatrixCols & 0xFF, 1, kNumbers);
  m.rows = MatrixRows(m.cols);
  std::array<bool, 256> seen{};
  for (int n = 1; n <= kNumbers; ++n) {
    const int f = feature(m, n);
    m.of[size_t(n)] = uint8_t(f);
    m.across[size_t(n)] = uint8_t(across(m, n));
    // seen keeps each feature once, so order lists the distinct features in the order numbers
    // 1..kNumbers first reach them, and count is their number.
    if (!seen[size_t(f)]) {
      seen[size_t(f)] = true;
      m.order[size_t(m.count++)] = uint8_t(f);
    }
  }
  return m;
}
int NoAxis(const FeatureMap&, int) { return 0; }
int ColumnAt(const FeatureMap& m, int n) { return MatrixColumn(n, m.cols); }
int RowAt(const FeatureMap& m, int n) { return MatrixRow(n, m.cols); }
}  // namespace

// Gives 0 when the map has no features.
int FeatureMap::Largest() const {
  int largest = 0;
  for (int i = 0; i < count; ++i) largest = std::max(largest, int(order[size_t(i)]));
  return largest;
}

std::string FeatureMap::Text(int feature) const {
  if (kind != FeatureKind::Channel) return std::to_string(feature);
  // Feature 2 with width 6 gives "02 [7-12]".
  return Fmt("%.2d [%d-%d]", feature, (feature - 1) * width + 1, feature * width);
}

// Two maps give the same key only if kind, count, sizes and every number's feature and other axis
// agree.
std::string FeatureMapKey(const FeatureMap& map) {
  std::string key = Fmt("%d %d %d %d %d", int(map.kind), map.count, map.width, map.cols, map.rows);
  for (int n = 1; n <= kNumbers; ++n) key += Fmt(" %d/%d", map.of[size_t(n)], map.across[size_t(n)]);
  return key;
}

FeatureMap NumberFeatures(const GameConfig& config) {
  return Mapped(FeatureKind::Number, config, [](const FeatureMap&, int n) { return n; }, &NoAxis);
}
FeatureMap ChannelFeatures(const GameConfig& config) {
  // With width 6, numbers 1..6 are channel 1 and number 7 is channel 2.
  return Mapped(FeatureKind::Channel, config, [](const FeatureMap& m, int n) { return CeilDiv(n, m.width); }, &NoAxis);
}
FeatureMap ColumnFeatures(const GameConfig& config) { return Mapped(FeatureKind::Column, config, &ColumnAt, &RowAt); }
FeatureMap RowFeatures(const GameConfig& config) { return Mapped(FeatureKind::Row, config, &RowAt, &ColumnAt); }
FeatureMap SegmentFeatures(const GameConfig& config) {
  // The reader keeps segments 1..9; a zero that slipped in still names one.
  const auto& map = config.data.MatrixSegments;
  return Mapped(
      FeatureKind::Segment, config, [&](const FeatureMap&, int n) { return std::max<int>(1, map[size_t(n - 1)]); },
      &NoAxis);
}

std::pair<int, int> ChannelIndexes(const GameConfig& c) {
  // A width of zero or less yields the empty range {0, -1}. A width of 5 yields {1, 8}, since 36 /
  // 5 rounded up is 8.
  if (c.data.ChannelSize <= 0) return {0, -1};
  return {1, CeilDiv(kNumbers, c.data.ChannelSize)};
}

std::pair<int, int> SegmentIndexes(const GameConfig& c) {
  // The starting bounds mean that no segments give {9, 1}, and segments 2..5 give {2, 5}.
  int lo = 9, hi = 1;
  for (uint8_t s : c.data.MatrixSegments) {
    lo = std::min<int>(lo, s);
    hi = std::max<int>(hi, s);
  }
  return {lo, hi};
}

std::pair<int, int> FeatureRange(const FeatureMap& map) {
  // An empty map gives {255, 0}.
  int lo = 255, hi = 0;
  for (int i = 0; i < map.count; ++i) {
    lo = std::min<int>(lo, map.order[size_t(i)]);
    hi = std::max<int>(hi, map.order[size_t(i)]);
  }
  return {lo, hi};
}

NumberSet64 SetOf(const Combination& c, int shift) {
  NumberSet64 set = 0;
  for (uint8_t n : c)
    if (n >= 1 && n <= kNumbers) set |= NumberSet64(1) << Shifted(n, shift);
  return set;
}

NumberSet64 DrawSet(const TCustomStat& stat, int index, int shift) {
  // An index that holds no draw gives the empty set.
  return stat.HasDraw(index) ? SetOf(stat.ReadDraw(index, false).numbers, shift) : 0;
}

std::array<uint8_t, 256> ByNumber(const FeatureMap& map, const std::array<uint8_t, 256>& byFeature) {
  std::array<uint8_t, 256> byNumber{};
  // Numbers whose feature is 0 get 0, whatever byFeature[0] holds.
  for (int n = 0; n < 256; ++n) byNumber[size_t(n)] = map.Of(uint8_t(n)) == 0 ? 0 : byFeature[size_t(map.Of(uint8_t(n)))];
  return byNumber;
}

std::array<uint8_t, 256> FeatureCounts(const FeatureMap& map, const Combination& c) {
  std::array<uint8_t, 256> counts{};
  for (uint8_t n : c) ++counts[size_t(map.Of(n))];
  // Zeroed after counting so that numbers without a feature are counted nowhere.
  counts[0] = 0;  // numbers without a feature count nowhere
  return counts;
}

}  // namespace px::family
