/*
 * Tests that WorkerPool keeps its threads across many Run rounds, and that a CombinationSet and
 * its copy can filter at the same time. Run passes each worker index to the callback. Index 0
 * always runs on the calling thread, and higher indexes run on pool threads that persist between
 * rounds. The second test runs snapshot, filter and restore on a set and on its copy from two
 * threads at once, and expects both to end with the same full list.
 */
#include "combs/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "combs/combination_set.h"
#include "core/env.h"

namespace px {
namespace {

TEST(WorkerPool, RoundsReuseTheirThreadsAndEachWorkerRunsOncePerRound) {
  WorkerPool pool;
  std::vector<int> calls(4, 0);
  std::vector<std::thread::id> ids(4);
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 2000; ++round) {
    const int workers = round % 3 + 1;  // 1, 2, 3: rounds that need fewer threads than there are
    pool.Run(workers, [&](int w) {
      ++calls[size_t(w)];
      ids[size_t(w)] = std::this_thread::get_id();
    });
    // Worker 0 is run by the caller itself in every round.
    ASSERT_EQ(ids[0], caller);
  }
  // Of the 2000 rounds, 667 have one worker, 667 have two and 666 have three. So worker 1 runs in
  // 667 + 666 = 1333 rounds, worker 2 in 666, and index 3 never runs.
  EXPECT_EQ(calls, (std::vector<int>{2000, 1333, 666, 0}));
  // Only two threads exist, one for each worker beyond the caller, since no round needs more than
  // three.
  EXPECT_EQ(pool.Threads(), 2);
  EXPECT_NE(ids[1], caller);
  // Workers 1 and 2 last ran on different threads.
  EXPECT_NE(ids[2], ids[1]);
}

TEST(WorkerPool, ACopiedSetFiltersOnItsOwnThreads) {
  CombinationSet a;
  a.Init(kCapacity);
  EXPECT_TRUE(GenerateSet(a, Env::Real(), false, 0, "").ok());
  CombinationSet b = a;
  // The filter keeps combinations whose first number is odd, packs them to the front of out, and
  // returns how many it kept.
  auto odd = [](int, const Combination* in, size_t n, Combination* out) {
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
      if (in[i][0] % 2) out[k++] = in[i];
    return k;
  };
  std::atomic<int> done{0};
  // The copy runs its own snapshot, filter and restore cycles while the original runs the same
  // cycles below.
  std::thread other([&] {
    for (int i = 0; i < 20; ++i) {
      b.TakeSnapshot(false);
      b.FilterFromSnapshotCompact(odd, 2, false, "x", "y");
      b.RestoreSnapshot(false);
    }
    ++done;
  });
  for (int i = 0; i < 20; ++i) {
    a.SnapshotForRebuild(false);
    // SnapshotForRebuild leaves the set empty until the filter refills it from the snapshot.
    EXPECT_EQ(a.Count(), 0);
    a.FilterFromSnapshotCompact(odd, 2, false, "x", "y");
    a.RestoreSnapshot(false);
  }
  other.join();
  EXPECT_EQ(done, 1);
  // After restoring, both sets hold the full generated list, so the two runs did not disturb each
  // other.
  EXPECT_EQ(a.ToVector(), b.ToVector());
  EXPECT_EQ(a.Count(), kCapacity);
}

}  // namespace
}  // namespace px
