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

constexpr int64_t Choose(int n, int k) {
  if (k < 0 || n < k) return 0;
  int64_t c = 1;
  for (int j = 0; j < k; ++j) c = c * (n - j) / (j + 1);
  return c;
}

constexpr RankTerms MakeTerms() {
  RankTerms t{};
  for (int j = 0; j < kDrawSize; ++j)
    for (int x = 1; x <= kNumbers; ++x) {
      // The mirror of the number in position j stands in position 4 - j.
      const int32_t colex = int32_t(Choose(kNumbers - x, kDrawSize - j));
      t[size_t(j)][size_t(x)] = (j == 0 ? kCapacity - 1 : 0) - colex;
    }
  return t;
}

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

const RankTerms kRankTerms = MakeTerms();

CombinationValues::CombinationValues(std::vector<int32_t> values) {
  if (std::all_of(values.begin(), values.end(), [](int32_t v) { return v >= 0 && v <= 255; }))
    narrow_.assign(values.begin(), values.end());
  else
    wide_ = std::move(values);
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
  auto values = std::make_shared<std::vector<int32_t>>(all.size());
  auto fill = [&](size_t from, size_t to) {
    // The full set is in that order: its place is its rank.
    for (size_t i = from; i < to; ++i) (*values)[i] = valueOf(all[i]);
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
  auto made = std::make_shared<const CombinationValues>(std::move(*values));
  std::lock_guard lock(cache.mutex);
  cache.entries.emplace_front(key, made);
  if (cache.entries.size() > kKept) cache.entries.pop_back();
  return made;
}

}  // namespace px
