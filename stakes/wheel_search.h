// The search for small wheels: lines of five over k positions such that
// every m-subset of the positions shares at least t with some line.
//
// Simulated annealing over one position of one line at a time, as the
// covering-design literature does it: the cost is the number of m-subsets no
// line serves, each of them counted by how many lines serve it; a move takes
// an unserved subset and shifts a line next to it onto it. When the cost
// reaches zero the cover is kept and one line is dropped, and the search goes
// on with one line fewer. The same seed walks the same path: the result
// differs only by where a time limit cuts it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace px {

// A line as a mask over positions 0..k-1, bit p for position p + 1.
using WheelMask = uint64_t;

struct WheelProgress {
  int lines = 0;        // of the cover being searched for
  int best = 0;         // of the smallest cover found
  int bound = 0;        // no cover is smaller
  int64_t uncovered = 0;
  int64_t moves = 0;
  double seconds = 0;
};

struct WheelSearchOptions {
  double seconds = 30;  // stops after this long; 0: no time limit
  int64_t moves = 0;    // stops after this many moves; 0: no limit
  uint64_t seed = 1;
  // Asked about every tenth of a second; false stops the search.
  std::function<bool(const WheelProgress&)> progress;
};

// A lower bound on the lines of any such wheel: Schönheim's for t = m, the
// count of m-subsets over the most one line can serve for t < m.
int WheelLowerBound(int k, int t, int m);

// The smallest cover found, starting from `start` (a cover); never larger
// than it. k in 6..36, 1 <= t <= m <= 5.
std::vector<WheelMask> SearchWheel(int k, int t, int m, std::vector<WheelMask> start,
                                   const WheelSearchOptions& options);

// A cover to start from: the best of a few random lines through an unserved
// m-subset, added until none is left.
std::vector<WheelMask> StartingCover(int k, int t, int m, uint64_t seed);

// Whether the lines serve every m-subset, counted afresh.
bool WheelCovers(int k, int t, int m, const std::vector<WheelMask>& lines);

}  // namespace px
