/*
 * Samples the profits of random portfolios of simple stakes without building any combination.
 * ClassesOf splits all kCapacity combinations into six classes by match count and attaches each
 * class's prize. SampleWinnings draws how many of n distinct random combinations fall in each
 * class. It does this either stake by stake from shrinking class sizes, or class by class through
 * SampleHypergeometric. RandomPortfolioProfits adds full rounds and sampled remainders and
 * subtracts the cost, draw by draw. It spreads portfolios over threads, each with a Stream seeded
 * for that portfolio, and writes each result to its own slot.
 */
#include "stakes/baseline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/arith.h"
#include "stakes/odds.h"
#include "stakes/system_check.h"

namespace px {

namespace {

// Advances z by a fixed increment and returns a scrambled copy; the caller's z keeps the advanced
// value for the next call.
uint64_t SplitMix(uint64_t& z) {
  z += 0x9E3779B97F4A7C15ULL;
  uint64_t x = z;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// xoshiro256**: small, fast, and the same on every platform.
class Stream {
 public:
  // The seed, then the line, then the portfolio index are mixed into z between SplitMix steps. All
  // four state words come from the result, so each (seed, line, portfolio) gets its own stream.
  Stream(uint64_t seed, int line, int64_t portfolio) {
    uint64_t z = seed;
    SplitMix(z);
    z ^= uint64_t(uint32_t(line)) * 0xD1B54A32D192ED03ULL;
    SplitMix(z);
    z ^= uint64_t(portfolio) * 0xAEF17502108EF2D9ULL;
    for (uint64_t& w : s_) w = SplitMix(z);
  }
  uint64_t Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }
  // The top 53 bits scaled by 2^-53 give a double in [0, 1) with every value exact.
  double Uniform() { return double(Next() >> 11) * 0x1.0p-53; }
  // 0..n-1.
  int64_t Below(int64_t n) { return int64_t((unsigned __int128)Next() * uint64_t(n) >> 64); }
  // Matches SampleHypergeometric's callback type; state is the Stream itself.
  static double UniformOf(void* state) { return static_cast<Stream*>(state)->Uniform(); }

 private:
  // Called only with 7 and 45; k must stay within 1..63 so that neither shift is by 64.
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::array<uint64_t, 4> s_{};
};

// log(n!) for every n a draw of stakes can reach, made once.
long double LogFactorial(int64_t n) {
  // A function-local static, so it is built once even when threads call it first together; it
  // covers 0..kCapacity.
  static const std::vector<long double> table = [] {
    std::vector<long double> t(size_t(kCapacity) + 1);
    for (size_t i = 0; i < t.size(); ++i) t[i] = std::lgammal((long double)i + 1);
    return t;
  }();
  // Any n outside the table goes straight to lgammal(n + 1).
  return n >= 0 && n < int64_t(table.size()) ? table[size_t(n)] : std::lgammal((long double)n + 1);
}

// The log of C(n, k); callers keep 0 <= k <= n.
long double LogChoose(int64_t n, int64_t k) { return LogFactorial(n) - LogFactorial(k) - LogFactorial(n - k); }

// At or below this many stakes a portfolio is drawn stake by stake.
constexpr int64_t kUrnLimit = 256;

struct Classes {
  // Combinations with 5, 4, ..., 0 matches, and the prize of each.
  std::array<int64_t, 6> size{};
  std::array<Currency, 6> prize{};
  __int128 fullRound = 0;  // what every combination together wins
};

Classes ClassesOf(const TConfigData& config) {
  Classes c;
  for (int i = 0; i < 6; ++i) {
    const int j = kDrawSize - i;
    // Class i holds the combinations matching j = 5 - i drawn numbers: class 0 holds 1
    // combination, class 1 holds C(5,4)·C(31,1) = 155, and class 5 holds C(31,5) = 169,911.
    c.size[size_t(i)] = Choose(kDrawSize, j) * Choose(kNumbers - kDrawSize, kDrawSize - j);
    c.prize[size_t(i)] = LinePrize(config, j);
    // __int128 because the prizes of all 376,992 combinations are summed.
    c.fullRound += __int128(c.size[size_t(i)]) * c.prize[size_t(i)];
  }
  return c;
}

// Winnings of n different random combinations, n < 376,992.
__int128 SampleWinnings(const Classes& c, int64_t n, Stream& rng) {
  __int128 won = 0;
  // Each pick is a position in what remains, walked through the class sizes to its class; taking
  // one from that class keeps the picks distinct.
  if (n <= kUrnLimit) {
    std::array<int64_t, 6> left = c.size;
    int64_t population = kCapacity;
    for (int64_t t = 0; t < n; ++t, --population) {
      int64_t pick = rng.Below(population);
      size_t i = 0;
      while (pick >= left[i]) pick -= left[i++];
      --left[i];
      won += c.prize[i];
    }
    return won;
  }
  int64_t population = kCapacity, left = n;
  for (size_t i = 0; i < 6 && left > 0; ++i) {
    // The count in class i is hypergeometric over the population not spent on earlier classes;
    // class 5 takes whatever is left.
    const int64_t x = i == 5 ? left : SampleHypergeometric(population, c.size[i], left, &Stream::UniformOf, &rng);
    won += __int128(x) * c.prize[i];
    population -= c.size[i];
    left -= x;
  }
  return won;
}

}  // namespace

int64_t SampleHypergeometric(int64_t population, int64_t successes, int64_t draws, double (*uniform)(void*),
                             void* state) {
  // No draws or no successes give 0; the result needs no random number here.
  if (draws <= 0 || successes <= 0) return 0;
  if (successes >= population) return draws;
  // An all-success population, or drawing everything, fixes the result without a random number.
  if (draws >= population) return successes;
  const int64_t failures = population - successes;
  // At least draws - failures successes must be drawn when draws exceed failures; this gives the
  // support's lower end.
  const int64_t low = std::max<int64_t>(0, draws - failures), high = std::min(successes, draws);
  if (low == high) return low;
  // The mode is floor((draws+1)(successes+1)/(population+2)), kept in the support; 128 bits avoid
  // overflow. For example, population 10, successes 4 and draws 3 give 20/12 = 1.
  int64_t mode = int64_t(((__int128)(draws + 1) * (successes + 1)) / (population + 2));
  mode = std::clamp(mode, low, high);
  // f(x + 1) / f(x)
  auto ratio = [&](int64_t x) -> long double {
    return (long double)(successes - x) * (long double)(draws - x) /
           ((long double)(x + 1) * (long double)(failures - draws + x + 1));
  };
  // The same three numbers come back for every portfolio of a draw: the
  // exponential, the costliest step, is worked out once per thread.
  struct Key {
    int64_t population, successes, draws;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      return size_t((uint64_t(k.population) * 0x9E3779B97F4A7C15ULL) ^ (uint64_t(k.successes) << 32) ^
                    uint64_t(k.draws) * 0xC2B2AE3D27D4EB4FULL);
    }
  };
  // Each thread has its own cache, so no locking is needed; clearing it whole at 65536 entries
  // bounds its memory.
  thread_local std::unordered_map<Key, long double, Hash> peaks;
  const Key key{population, successes, draws};
  auto found = peaks.find(key);
  if (found == peaks.end()) {
    if (peaks.size() >= 65536) peaks.clear();
    found = peaks
                .emplace(key, std::exp(LogChoose(successes, mode) + LogChoose(failures, draws - mode) -
                                       LogChoose(population, draws)))
                .first;
  }
  const long double peak = found->second;
  // Inversion: u is reduced by each probability passed until it falls below one, and that value is
  // returned.
  long double u = uniform(state);
  if (u < peak) return mode;
  u -= peak;
  // Outwards from the mode, one step each way in turn.
  int64_t lo = mode, hi = mode;
  long double plo = peak, phi = peak;
  for (;;) {
    bool moved = false;
    if (hi < high) {
      phi *= ratio(hi);
      ++hi;
      if (u < phi) return hi;
      u -= phi;
      moved = true;
    }
    if (lo > low) {
      plo /= ratio(lo - 1);
      --lo;
      if (u < plo) return lo;
      u -= plo;
      moved = true;
    }
    // What rounding left over belongs to the most likely value.
    if (!moved) return mode;
  }
}

std::vector<Currency> RandomPortfolioProfits(const TConfigData& config, const std::vector<int64_t>& perDraw,
                                             int count, uint64_t seed, int line, int threads) {
  // A negative count gives an empty result.
  std::vector<Currency> profits(size_t(std::max(count, 0)));
  if (profits.empty()) return profits;
  const Classes classes = ClassesOf(config);
  auto one = [&](int64_t r) {
    Stream rng(seed, line, r);
    __int128 profit = 0;
    for (int64_t n : perDraw) {
      if (n <= 0) continue;
      // Whole rounds each win exactly fullRound: n = 400,000 gives one round plus 23,008 sampled
      // stakes.
      profit += classes.fullRound * (n / kCapacity);
      profit += SampleWinnings(classes, n % kCapacity, rng);
      // Every stake is paid for, including those in full rounds.
      profit -= __int128(n) * config.Cost;
    }
    profits[size_t(r)] = ClampedCurrency(profit);
  };
  int workers = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
  // There are never more workers than portfolios, so each thread gets at least one.
  workers = std::min<int>(workers, count);
  if (workers <= 1) {
    for (int64_t r = 0; r < count; ++r) one(r);
    return profits;
  }
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w)
    pool.emplace_back([&, w] {
      for (int64_t r = w; r < count; r += workers) one(r);
    });
  for (std::thread& t : pool) t.join();
  return profits;
}

}  // namespace px
