/*
 * Computes exactly what a system of lines over positions 1..k guarantees. CheckSystem first
 * validates the lines. Walk then visits every subset of up to five positions depth-first and keeps
 * each line's overlap with the current subset as a 3-bit counter sliced into bit planes. At each
 * subset, Count records how many lines share exactly j positions and the best j. CheckSystem
 * weights each subset size s by the C(kNumbers - k, 5 - s) draws that meet the k numbers in just
 * that subset. From this it fills bestDraws, pairs and the per-m guarantees, which
 * SystemTotalProfit and MoneyText128 turn into money.
 */
#include "stakes/system_check.h"

#include <algorithm>

#include "core/arith.h"
#include "core/errors.h"
#include "core/text.h"
#include "stakes/stake_store.h"

namespace px {

namespace {

constexpr int kDepth = kDrawSize;

// The walk over subsets of up to five positions. Level d holds, per line,
// the overlap of the line with the subset's first d positions as three bit
// planes (1, 2, 4); an overlap never exceeds 5.
class Walk {
 public:
  // Line i sets bit i % 64 of word i / 64 in the mask of each of its positions. Level 0's planes
  // stay zero: every line overlaps the empty subset by 0.
  Walk(const std::vector<SystemLine>& lines, int k, SystemCheck& out, SystemOutcomes* outcomes)
      : k_(k), n_(lines.size()), words_((lines.size() + 63) / 64), out_(out), outcomes_(outcomes) {
    masks_.assign(size_t(k) * words_, 0);
    for (size_t i = 0; i < n_; ++i)
      for (uint8_t p : lines[i]) masks_[size_t(p - 1) * words_ + i / 64] |= uint64_t(1) << (i % 64);
    planes_.assign(size_t(kDepth + 1) * 3 * words_, 0);
  }

  void Run() { Visit(0, 0); }

  // [s][j]: (subset of s positions, line) pairs sharing j.
  std::array<std::array<int64_t, 6>, 6> pairsBySize{};

 private:
  uint64_t* Plane(int depth, int bit) { return &planes_[(size_t(depth) * 3 + size_t(bit)) * words_]; }

  // Positions are added in ascending order from `next`, so each subset is visited exactly once and
  // `depth` is its size. Count also runs for the empty subset.
  void Visit(int depth, int next) {
    Count(depth);
    if (depth == kDepth) return;
    const uint64_t* c0 = Plane(depth, 0);
    const uint64_t* c1 = Plane(depth, 1);
    const uint64_t* c2 = Plane(depth, 2);
    uint64_t* d0 = Plane(depth + 1, 0);
    uint64_t* d1 = Plane(depth + 1, 1);
    uint64_t* d2 = Plane(depth + 1, 2);
    for (int x = next; x < k_; ++x) {
      const uint64_t* p = &masks_[size_t(x) * words_];
      // Adds the position's bit to each line's 3-bit counter with ripple carry. An overlap of 3
      // (c0 = c1 = 1) plus a hit gives 0, 0, 1, which is 4. Bit 2 is ORed because an overlap never
      // exceeds 5, so it cannot carry out. Each sibling overwrites level depth + 1 from the
      // unchanged level depth, so one buffer per level suffices.
      for (size_t w = 0; w < words_; ++w) {
        const uint64_t carry0 = c0[w] & p[w];
        const uint64_t carry1 = c1[w] & carry0;
        d0[w] = c0[w] ^ p[w];
        d1[w] = c1[w] ^ carry0;
        d2[w] = c2[w] | carry1;
      }
      Visit(depth + 1, x + 1);
    }
  }

  // How many lines share at least j positions with the subset, j = 1..5;
  // the best line is the largest j that some line reaches.
  void Count(int depth) {
    const uint64_t* c0 = Plane(depth, 0);
    const uint64_t* c1 = Plane(depth, 1);
    const uint64_t* c2 = Plane(depth, 2);
    std::array<int64_t, 7> atLeast{};
    atLeast[0] = int64_t(n_);
    for (size_t w = 0; w < words_; ++w) {
      const uint64_t ge2 = c1[w] | c2[w];
      atLeast[1] += PopCount(ge2 | c0[w]);
      atLeast[2] += PopCount(ge2);
      // Three or more means bit 2 is set, or both low bits are set (exactly 3). Five is 4 + 1, so
      // bits 2 and 0. Padding bits past the last line are zero in every plane and count nothing.
      atLeast[3] += PopCount(c2[w] | (c1[w] & c0[w]));
      atLeast[4] += PopCount(c2[w]);
      atLeast[5] += PopCount(c2[w] & c0[w]);
    }
    int best = 0;
    std::array<int64_t, 6> exactly{};
    for (int j = 0; j <= kDepth; ++j) {
      // atLeast[6] stays 0, so exactly[5] is atLeast[5].
      exactly[size_t(j)] = atLeast[size_t(j)] - atLeast[size_t(j) + 1];
      pairsBySize[size_t(depth)][size_t(j)] += exactly[size_t(j)];
      if (atLeast[size_t(j)] > 0) best = j;
    }
    ++out_.bestBySize[size_t(depth)][size_t(best)];
    if (outcomes_) ++(*outcomes_)[{depth, exactly}];
  }

  int k_;
  size_t n_, words_;
  SystemCheck& out_;
  SystemOutcomes* outcomes_;
  std::vector<uint64_t> masks_;   // per position: the lines that hold it
  std::vector<uint64_t> planes_;  // per level: three planes of `words_`
};

}  // namespace

// Each step's product is divisible by i, so the division is exact. For Choose(5, 2): 1 * 4 / 1 =
// 4, then 4 * 5 / 2 = 10.
int64_t Choose(int n, int r) {
  if (r < 0 || n < 0 || r > n) return 0;
  int64_t c = 1;
  for (int i = 1; i <= r; ++i) c = c * (n - r + i) / i;
  return c;
}

SystemCheck CheckSystem(const std::vector<SystemLine>& lines, int k, SystemOutcomes* outcomes) {
  if (k < kDrawSize || k > kNumbers) throw Error(Fmt("Некорректное количество чисел системы: %d!", k));
  if (lines.empty()) throw Error("Система не содержит ни одной комбинации!");
  // Each entry must be in 1..k and must not appear earlier in its line; the error names row i + 1.
  for (size_t i = 0; i < lines.size(); ++i) {
    const SystemLine& line = lines[i];
    for (size_t j = 0; j < line.size(); ++j) {
      const bool repeated = std::find(line.begin(), line.begin() + std::ptrdiff_t(j), line[j]) !=
                            line.begin() + std::ptrdiff_t(j);
      if (line[j] < 1 || line[j] > k || repeated)
        throw Error(Fmt("Некорректная комбинация системы в строке %d!", int(i) + 1));
    }
  }
  SystemCheck check;
  check.k = k;
  check.lines = int64_t(lines.size());
  Walk walk(lines, k, check, outcomes);
  walk.Run();

  for (int s = 0; s <= kDrawSize; ++s) {
    // Draws that meet the k numbers in exactly these s.
    const int64_t draws = Choose(kNumbers - k, kDrawSize - s);
    for (int j = 0; j <= kDrawSize; ++j) {
      check.bestDraws[size_t(j)] += draws * check.bestBySize[size_t(s)][size_t(j)];
      check.pairs[size_t(j)] += draws * walk.pairsBySize[size_t(s)][size_t(j)];
    }
  }
  for (int m = 2; m <= kDrawSize; ++m) {
    SystemGuarantee& g = check.guarantees[size_t(m - 2)];
    g.m = m;
    g.subsets = Choose(k, m);
    const auto& hist = check.bestBySize[size_t(m)];
    while (g.t < kDrawSize && hist[size_t(g.t)] == 0) ++g.t;
    for (int j = g.t + 1; j <= kDrawSize; ++j) g.reaching += hist[size_t(j)];
  }
  return check;
}

__int128 SystemTotalProfit(const SystemCheck& check, const TConfigData& config) {
  __int128 total = 0;
  // Each (draw, line) pair is a single five-number stake with j matches.
  for (int j = 0; j <= kDrawSize; ++j) total += __int128(check.pairs[size_t(j)]) * StakeProfit(config, kDrawSize, j);
  return total;
}

std::string MoneyText128(__int128 units) {
  const bool negative = units < 0;
  // Negating units + 1 and adding 1 back avoids overflow at the most negative value.
  unsigned __int128 a = negative ? static_cast<unsigned __int128>(-(units + 1)) + 1 : static_cast<unsigned __int128>(units);
  unsigned __int128 whole = a / 10000;
  // Rounding is half up on the absolute value. 12345 units gives 1 and (2345 + 50) / 100 = 23,
  // that is "1.23"; 9950 units gives 100 cents, which carries to "1.00".
  int cents = int((a % 10000 + 50) / 100);
  if (cents == 100) {
    ++whole;
    cents = 0;
  }
  std::string digits;
  do {
    digits.insert(digits.begin(), char('0' + int(whole % 10)));
    whole /= 10;
  } while (whole > 0);
  // No minus sign is written when the amount rounds to "0.00": -49 units gives "0.00".
  return (negative && (digits != "0" || cents != 0) ? "-" : "") + digits + Fmt(".%02d", cents);
}

std::string GuaranteeSummary(const SystemCheck& check) {
  std::string text;
  for (const SystemGuarantee& g : check.guarantees) text += Fmt(text.empty() ? "%d:%d" : " %d:%d", g.m, g.t);
  return text;
}

}  // namespace px
