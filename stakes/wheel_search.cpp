/*
 * Shrinks a cover of m-subsets by five-point lines through simulated annealing, and builds, checks
 * and bounds such covers. A Cover indexes every m-subset by its colex rank, counts how many lines
 * serve it, and keeps the unserved ranks in a list with each rank's slot, so a random unserved
 * subset is picked at once and one serve or unserve costs constant time. StartingCover adds greedy
 * random lines until that list is empty. SearchWheel needs such a cover, drops a line, then shifts
 * single points of lines until the list empties again, keeping each complete cover it reaches.
 */
#include "stakes/wheel_search.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"

namespace px {
namespace {

constexpr int kMaxPoints = 36;

struct Binomials {
  // Pascal's rule over n up to 36 and r up to 6; row 0 is 1 then zeros, so c[5][2] is 10.
  std::array<std::array<int64_t, 7>, kMaxPoints + 1> c{};
  constexpr Binomials() {
    for (int n = 0; n <= kMaxPoints; ++n) {
      c[size_t(n)][0] = 1;
      for (int r = 1; r <= 6; ++r) c[size_t(n)][size_t(r)] = n == 0 ? 0 : c[size_t(n - 1)][size_t(r - 1)] + c[size_t(n - 1)][size_t(r)];
    }
  }
};
constexpr Binomials kBinomials;
inline int64_t SmallChoose(int n, int r) { return n < 0 || r < 0 || r > 6 ? 0 : kBinomials.c[size_t(n)][size_t(r)]; }

// A small, fast generator whose sequence is the same everywhere (splitmix64).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // The top 32 bits times n, shifted down by 32, land in 0..n-1 without a modulo.
  uint32_t Below(uint32_t n) { return uint32_t((Next() >> 32) * n >> 32); }
  double Unit() { return double(Next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

// Writes the set bits lowest first, so 0b10110 gives 1, 2, 4; out needs room for every set bit.
int PointsOf(WheelMask mask, int* out) {
  int n = 0;
  while (mask) {
    out[n++] = __builtin_ctzll(mask);
    mask &= mask - 1;
  }
  return n;
}

// Calls f(mask) for every r-subset of the n points.
template <class F>
void ForSubsets(const int* points, int n, int r, WheelMask base, F&& f) {
  if (r > n) return;
  if (r == 0) {
    f(base);
    return;
  }
  int idx[6];
  for (int i = 0; i < r; ++i) idx[i] = i;
  for (;;) {
    WheelMask mask = base;
    for (int i = 0; i < r; ++i) mask |= WheelMask(1) << points[idx[i]];
    f(mask);
    int i = r - 1;
    while (i >= 0 && idx[i] == n - r + i) --i;
    if (i < 0) return;
    ++idx[i];
    for (int j = i + 1; j < r; ++j) idx[j] = idx[j - 1] + 1;
  }
}

// The m-subsets of the k positions, each with how many lines serve it, and
// the list of those no line serves.
class Cover {
 public:
  // where_[r] is r's slot in open_ and is read only while r is open; every subset starts unserved.
  Cover(int k, int t, int m) : k_(k), t_(t), m_(m), count_(size_t(SmallChoose(k, m)), 0), where_(count_.size(), 0) {
    open_.reserve(count_.size());
    for (uint32_t r = 0; r < count_.size(); ++r) {
      where_[r] = int32_t(r);
      open_.push_back(r);
    }
  }

  int64_t Uncovered() const { return int64_t(open_.size()); }
  uint32_t OpenAt(size_t i) const { return open_[i]; }
  // Colex inverse of Rank: for m 2, rank 4 takes p 3 (C(3,2) = 3 fits), leaving 1, then p 1,
  // giving positions {1,3}; Rank of {1,3} is C(1,1) + C(3,2) = 4.
  WheelMask Unrank(uint32_t rank) const {
    WheelMask mask = 0;
    for (int i = m_; i >= 1; --i) {
      int p = i - 1;
      while (SmallChoose(p + 1, i) <= rank) ++p;
      rank -= uint32_t(SmallChoose(p, i));
      mask |= WheelMask(1) << p;
    }
    return mask;
  }
  uint32_t Rank(WheelMask mask) const {
    uint32_t r = 0;
    for (int i = 1; mask; ++i) {
      r += uint32_t(kBinomials.c[size_t(__builtin_ctzll(mask))][size_t(i)]);
      mask &= mask - 1;
    }
    return r;
  }

  // Every m-subset the line serves.
  template <class F>
  void ForServed(WheelMask line, F&& f) const {
    int in[5], out[kMaxPoints];
    PointsOf(line, in);
    const int outside = PointsOf(~line & All(), out);
    // j is the subset's exact overlap with the line, so every subset sharing at least t points
    // comes up once and only once.
    for (int j = t_; j <= std::min(m_, 5); ++j)
      ForSubsets(in, 5, j, 0, [&](WheelMask a) { ForSubsets(out, outside, m_ - j, a, [&](WheelMask s) { f(Rank(s)); }); });
  }
  // The m-subsets the line stops serving when x leaves it for y (lost), or
  // starts serving (gained).
  template <class F>
  void ForShift(WheelMask line, int x, int y, bool lost, F&& f) const {
    // Needs x in the line and y outside it. Lost subsets hold x, exactly t - 1 of the other four
    // points and not y, so they drop from t shared points to t - 1; gained ones mirror this with
    // y. Subsets holding both x and y keep their count.
    int rest[5], others[kMaxPoints];
    const int nRest = PointsOf(line & ~(WheelMask(1) << x), rest);
    const int nOthers = PointsOf(~line & ~(WheelMask(1) << y) & All(), others);
    const WheelMask base = WheelMask(1) << (lost ? x : y);
    ForSubsets(rest, nRest, t_ - 1, base,
               [&](WheelMask a) { ForSubsets(others, nOthers, m_ - t_, a, [&](WheelMask s) { f(Rank(s)); }); });
  }

  void Add(WheelMask line) {
    ForServed(line, [&](uint32_t r) { Serve(r); });
  }
  void Remove(WheelMask line) {
    ForServed(line, [&](uint32_t r) { Unserve(r); });
  }
  // On 0 to 1 the last open rank moves into r's slot, so open_ stays dense.
  void Serve(uint32_t r) {
    if (count_[r]++ == 0) {
      const uint32_t last = open_.back();
      where_[last] = where_[r];
      open_[size_t(where_[r])] = last;
      open_.pop_back();
    }
  }
  void Unserve(uint32_t r) {
    if (--count_[r] == 0) {
      where_[r] = int32_t(open_.size());
      open_.push_back(r);
    }
  }
  uint32_t Count(uint32_t r) const { return count_[r]; }
  WheelMask All() const { return (WheelMask(1) << k_) - 1; }

 private:
  int k_, t_, m_;
  std::vector<uint32_t> count_;
  std::vector<int32_t> where_;
  std::vector<uint32_t> open_;
};

// m of at most 5 also keeps ForSubsets within its six indices.
void CheckArguments(int k, int t, int m) {
  if (k < 6 || k > kMaxPoints || m < 1 || m > 5 || t < 1 || t > m) throw Error("Неверные параметры колеса");
}

// A random point of the mask.
int PickPoint(WheelMask mask, Random& random) {
  int points[kMaxPoints];
  const int n = PointsOf(mask, points);
  // The mask must hold at least one point.
  return points[random.Below(uint32_t(n))];
}

}  // namespace

int WheelLowerBound(int k, int t, int m) {
  CheckArguments(k, t, m);
  // For k 6, t = m = 2: inner is ceil(5 / 4) = 2, then ceil(6 * 2 / 5) = 3.
  if (t == m) {
    // Schönheim: L(v, 5, t) = ceil(v / 5 * L(v - 1, 4, t - 1)), down to t = 1.
    auto schoenheim = [](auto&& self, int v, int kk, int tt) -> int64_t {
      if (tt == 0) return 1;
      const int64_t inner = self(self, v - 1, kk - 1, tt - 1);
      return (int64_t(v) * inner + kk - 1) / kk;
    };
    return int(schoenheim(schoenheim, k, 5, t));
  }
  int64_t most = 0;
  // most counts the subsets one line serves. For k 10, t 2, m 3 it is 10 * 5 + 10 * 1 = 60, and
  // the bound is ceil(120 / 60) = 2.
  for (int j = t; j <= std::min(m, 5); ++j) most += SmallChoose(5, j) * SmallChoose(k - 5, m - j);
  return int((SmallChoose(k, m) + most - 1) / most);
}

bool WheelCovers(int k, int t, int m, const std::vector<WheelMask>& lines) {
  CheckArguments(k, t, m);
  for (WheelMask line : lines)
    if (PopCount(line) != 5 || (line >> k) != 0) return false;
  int points[kMaxPoints];
  for (int p = 0; p < k; ++p) points[p] = p;
  bool all = true;
  // Once one subset is unserved, the rest are still enumerated but skipped.
  ForSubsets(points, k, m, 0, [&](WheelMask s) {
    if (!all) return;
    bool served = false;
    for (WheelMask line : lines)
      if (PopCount(line & s) >= t) {
        served = true;
        break;
      }
    all = served;
  });
  return all;
}

std::vector<WheelMask> StartingCover(int k, int t, int m, uint64_t seed) {
  CheckArguments(k, t, m);
  Cover cover(k, t, m);
  Random random(seed);
  std::vector<WheelMask> lines;
  const WheelMask all = cover.All();
  while (cover.Uncovered() > 0) {
    const WheelMask target = cover.Unrank(cover.OpenAt(random.Below(uint32_t(cover.Uncovered()))));
    WheelMask best = 0;
    int64_t bestGain = -1;
    // Each candidate takes t points of the target, so even the best serves the target and every
    // round shrinks the open list, which ends the loop.
    for (int attempt = 0; attempt < 16; ++attempt) {
      // t of its points, the rest from anywhere.
      WheelMask line = 0;
      while (PopCount(line) < t) line |= WheelMask(1) << PickPoint(target & ~line, random);
      while (PopCount(line) < 5) line |= WheelMask(1) << PickPoint(all & ~line, random);
      int64_t gain = 0;
      cover.ForServed(line, [&](uint32_t r) { gain += cover.Count(r) == 0; });
      if (gain > bestGain) bestGain = gain, best = line;
    }
    cover.Add(best);
    lines.push_back(best);
  }
  return lines;
}

std::vector<WheelMask> SearchWheel(int k, int t, int m, std::vector<WheelMask> start, const WheelSearchOptions& options) {
  CheckArguments(k, t, m);
  const int bound = WheelLowerBound(k, t, m);
  Cover cover(k, t, m);
  for (WheelMask line : start) {
    if (PopCount(line) != 5 || (line >> k) != 0) throw Error("Начальные комбинации колеса не дают гарантии");
    cover.Add(line);
  }
  if (cover.Uncovered() > 0) throw Error("Начальные комбинации колеса не дают гарантии");
  std::vector<WheelMask> best = start;
  // A start already at the bound cannot be beaten.
  if (int(best.size()) <= bound) return best;

  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  Clock::time_point reported = began;
  Random random(options.seed);
  std::vector<WheelMask> lines = std::move(start);

  WheelProgress progress;
  progress.bound = bound;
  progress.best = int(best.size());

  // The line whose loss leaves the fewest m-subsets unserved; any line where counting them all costs too much.
  int64_t served = 0;
  // Every five-point line serves the same number of m-subsets, so the first line's count times the
  // line count prices a full scan in dropOne.
  cover.ForServed(lines.front(), [&](uint32_t) { ++served; });
  // Drops the line serving the fewest subsets alone (count 1), or a random one when that scan
  // would pass 20 million subsets; the last line fills the gap.
  auto dropOne = [&] {
    size_t drop = random.Below(uint32_t(lines.size()));
    if (served * int64_t(lines.size()) <= 20'000'000) {
      int64_t fewest = -1;
      for (size_t i = 0; i < lines.size(); ++i) {
        int64_t alone = 0;
        cover.ForServed(lines[i], [&](uint32_t r) { alone += cover.Count(r) == 1; });
        if (fewest < 0 || alone < fewest) fewest = alone, drop = i;
      }
    }
    cover.Remove(lines[drop]);
    lines[drop] = lines.back();
    lines.pop_back();
  };
  dropOne();

  // Hot enough to climb out of a dip of a few subsets, cooled in steps, warmed again when frozen.
  constexpr double kHot = 0.6, kCold = 0.08, kCooling = 0.97;
  const int64_t epoch = std::max<int64_t>(2000, int64_t(lines.size()) * 20);
  double temperature = kHot;
  int64_t inEpoch = 0;
  std::vector<uint32_t> changed;
  for (int64_t move = 0;; ++move) {
    // Each complete cover is kept, then made one line short and the heat restored.
    if (cover.Uncovered() == 0) {
      best = lines;
      progress.best = int(best.size());
      if (int(lines.size()) <= bound) break;
      dropOne();
      temperature = kHot;
      inEpoch = 0;
      continue;  // the dropped line may have been needless
    }
    // The clock is read every 256 moves; progress is reported at most every 100 ms, and on the
    // stopping pass.
    if ((move & 255) == 0) {
      const Clock::time_point now = Clock::now();
      const double seconds = std::chrono::duration<double>(now - began).count();
      const bool timeUp = options.seconds > 0 && seconds >= options.seconds;
      const bool movesUp = options.moves > 0 && move >= options.moves;
      if (options.progress && (now - reported >= std::chrono::milliseconds(100) || timeUp || movesUp)) {
        reported = now;
        progress.lines = int(lines.size());
        progress.uncovered = cover.Uncovered();
        progress.moves = move;
        progress.seconds = seconds;
        if (!options.progress(progress)) break;
      }
      if (timeUp || movesUp) break;
    }
    // From 0.6, cooling by 0.97 falls below 0.08 on the 67th epoch, and the heat goes back to 0.6.
    if (++inEpoch >= epoch) {
      inEpoch = 0;
      temperature *= kCooling;
      if (temperature < kCold) temperature = kHot;
    }

    // An unserved subset, and a line one point short of serving it (the nearest, if none is).
    const WheelMask target = cover.Unrank(cover.OpenAt(random.Below(uint32_t(cover.Uncovered()))));
    size_t chosen = 0;
    int nearest = -1, ties = 0;
    const bool all = lines.size() <= 256;
    const size_t probes = all ? lines.size() : 1024;
    // With up to 256 lines all are scanned, keeping the largest overlap and breaking ties
    // uniformly by reservoir choice; more lines get 1024 random probes that stop at the first one
    // point short.
    for (size_t p = 0; p < probes; ++p) {
      // Probed at random, the first line one point short is as good a pick as any.
      const size_t i = all ? p : random.Below(uint32_t(lines.size()));
      const int shared = PopCount(lines[i] & target);
      if (!all && shared == t - 1) {
        chosen = i;
        break;
      }
      if (shared > nearest) {
        nearest = shared, chosen = i, ties = 1;
      } else if (shared == nearest && random.Below(uint32_t(++ties)) == 0) {
        chosen = i;
      }
    }
    const WheelMask line = lines[chosen];
    // No line serves the target, so the line shares fewer than t of its points: both masks are
    // nonempty.
    const int x = PickPoint(line & ~target, random);
    const int y = PickPoint(target & ~line, random);

    // delta is subsets left unserved minus subsets newly served. A loss is taken with probability
    // exp(-delta / T); delta 1 at T 0.6 passes about one time in five.
    int64_t delta = 0;
    cover.ForShift(line, x, y, true, [&](uint32_t r) { delta += cover.Count(r) == 1; });
    cover.ForShift(line, x, y, false, [&](uint32_t r) { delta -= cover.Count(r) == 0; });
    if (delta > 0 && random.Unit() >= std::exp(-double(delta) / temperature)) continue;
    // Lost subsets hold x and not y, gained ones the reverse, so the two passes touch different
    // ranks.
    cover.ForShift(line, x, y, true, [&](uint32_t r) { cover.Unserve(r); });
    cover.ForShift(line, x, y, false, [&](uint32_t r) { cover.Serve(r); });
    lines[chosen] = (line & ~(WheelMask(1) << x)) | (WheelMask(1) << y);
  }
  // The lines may stop incomplete when the time, move limit or progress call ends the search, so
  // the last complete cover is returned.
  return best;
}

}  // namespace px
