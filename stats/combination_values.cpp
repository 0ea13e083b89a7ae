#include "stats/combination_values.h"

#include <algorithm>
#include <array>
#include <exception>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "combs/combination_set.h"

namespace px {

namespace {

// kBinomial[i][n] = C(n - 1, i + 1): the colex weight of n in position i.
constexpr std::array<std::array<int32_t, 256>, kDrawSize> MakeWeights() {
  std::array<std::array<int32_t, 256>, kDrawSize> w{};
  for (int i = 0; i < kDrawSize; ++i)
    for (int n = 1; n <= kNumbers; ++n) {
      int64_t c = 1;
      const int k = i + 1, m = n - 1;
      if (m < k) {
        c = 0;
      } else {
        for (int j = 0; j < k; ++j) c = c * (m - j) / (j + 1);
      }
      w[size_t(i)][size_t(n)] = int32_t(c);
    }
  return w;
}
constexpr auto kWeights = MakeWeights();

// Enough for a scenario that walks a dozen such methods, about 1.5 MB each.
constexpr size_t kKept = 16;

struct Cache {
  std::mutex building;  // one set of values is made at a time, never twice
  std::mutex mutex;
  std::list<std::pair<std::string, std::shared_ptr<const CombinationValues>>> entries;  // most recent first
};
Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

int CombinationRank(const Combination& c) {
  if (!IsAscending(c)) return -1;
  return kWeights[0][c[0]] + kWeights[1][c[1]] + kWeights[2][c[2]] + kWeights[3][c[3]] + kWeights[4][c[4]];
}

std::shared_ptr<const CombinationValues> CachedCombinationValues(
    const std::string& key, const std::function<int32_t(const Combination&)>& valueOf) {
  Cache& cache = TheCache();
  auto find = [&]() -> std::shared_ptr<const CombinationValues> {
    std::lock_guard lock(cache.mutex);
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
      if (it->first == key) {
        cache.entries.splice(cache.entries.begin(), cache.entries, it);
        return it->second;
      }
    return nullptr;
  };
  if (auto found = find()) return found;
  std::lock_guard building(cache.building);
  if (auto found = find()) return found;
  const CombStorage& all = FullSet();
  auto values = std::make_shared<CombinationValues>(all.size());
  auto fill = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) (*values)[size_t(CombinationRank(all[i]))] = valueOf(all[i]);
  };
  std::exception_ptr failure;
  std::thread helper([&] {
    try {
      fill(all.size() / 2, all.size());
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    fill(0, all.size() / 2);
  } catch (...) {
    helper.join();
    throw;
  }
  helper.join();
  if (failure) std::rethrow_exception(failure);
  std::lock_guard lock(cache.mutex);
  cache.entries.emplace_front(key, values);
  if (cache.entries.size() > kKept) cache.entries.pop_back();
  return values;
}

}  // namespace px
