/*
 * Tests three things. CombinationRank gives a combination's place in the full set and refuses
 * malformed combinations. CachedCombinationValues computes one value per combination only once for
 * a key, even when two threads ask at the same time. ValueCounts merges and sorts counts for keys
 * that take different internal tables.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "combs/combination_set.h"
#include "stats/combination_values.h"
#include "stats/value_counts.h"

namespace px {
namespace {

TEST(CombinationValues, TheRankIsThePlaceInTheFullSetAndAnythingElseIsRefused) {
  const auto& all = FullSet();
  // The place in the full set, whose order every filtered list keeps.
  for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(CombinationRank(all[i]), int(i)) << CombinationText(all[i]);
  // In order: falling, repeated, zero, above 36, far above 36; each one is refused with -1.
  for (const Combination& bad : {Combination{2, 1, 3, 4, 5}, Combination{1, 1, 3, 4, 5}, Combination{0, 1, 3, 4, 5},
                                 Combination{1, 2, 3, 4, 37}, Combination{1, 2, 3, 4, 255}})
    EXPECT_EQ(CombinationRank(bad), -1) << CombinationText(bad);
}

TEST(CombinationValues, AreMadeOncePerKeyAlsoWhenAskedFromTwoThreads) {
  std::atomic<int> calls{0};
  auto sum = [&](const Combination& c) {
    ++calls;
    return int32_t(c[0] + c[1] + c[2] + c[3] + c[4]);
  };
  std::shared_ptr<const CombinationValues> a, b;
  std::thread other([&] { a = CachedCombinationValues("test sum", sum); });
  b = CachedCombinationValues("test sum", sum);
  other.join();
  EXPECT_EQ(a, b);
  // One call per combination proves the two threads did not both fill the table.
  EXPECT_EQ(calls.load(), kCapacity);
  // 32 + 33 + 34 + 35 + 36 = 170.
  EXPECT_EQ((*a)[size_t(CombinationRank({32, 33, 34, 35, 36}))], 170);
  EXPECT_EQ((*a)[size_t(CombinationRank({1, 2, 3, 4, 5}))], 15);
  // Another key is other values.
  const auto twice = CachedCombinationValues("test sum twice", [&](const Combination& c) { return 2 * sum(c); });
  EXPECT_EQ((*twice)[size_t(CombinationRank({1, 2, 3, 4, 5}))], 30);
}

TEST(ValueCounts, CountEveryKeyOnceInKeyOrderWhateverTableItTakes) {
  ValueCounts a, b;
  a.AddKey1(7);
  a.AddInt(-1);          // Key1 0xFFFF, Key2 0xFFFF: hashed
  a.AddInt(70000);       // past Key1
  a.Add(uint64_t(5) << 48, 0);  // counted at zero is still a value
  const uint64_t pair = (uint64_t(7) << 48) | (uint64_t(3) << 32);  // (feature, count): a table of its own
  a.Add(pair);
  b.Add(pair, 4);
  b.AddKey1(7, 2);
  b.AddKey1(5000);
  for (int i = 0; i < 1000; ++i) b.Add((uint64_t(3) << 48) | uint64_t(i));  // grows the table
  a.Merge(b);
  const auto sorted = a.Sorted();
  // a has 5 keys; b adds 5000 << 48 and its 1000 grown keys, while its pair and Key1 7 repeat: 5 +
  // 1 + 1000.
  ASSERT_EQ(sorted.size(), 1006u);
  for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LT(sorted[i - 1].first, sorted[i].first);
  auto count = [&](uint64_t key) {
    for (const auto& [k, n] : sorted)
      if (k == key) return n;
    return -1;
  };
  // One from a plus two from b.
  EXPECT_EQ(count(uint64_t(7) << 48), 3);
  // 1 from a plus 4 from b.
  EXPECT_EQ(count(pair), 5);
  EXPECT_EQ(count(uint64_t(5) << 48), 0);
  EXPECT_EQ(count(0xFFFFFFFF00000000ull), 1);
  StatValue big;
  big.SetInt12(70000);
  EXPECT_EQ(count(big.Key()), 1);
  EXPECT_EQ(count(uint64_t(5000) << 48), 1);
}

}  // namespace
}  // namespace px
