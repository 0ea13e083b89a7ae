// Random portfolios of equal cost: what the same number of stakes, chosen
// at random, would have made. At each draw a portfolio holds as many
// different simple stakes as the line it is held against made there,
// uniformly from all 376,992 combinations.
//
// Only the match counts of those stakes decide their winnings, and the
// count of stakes with j matches among n different random combinations
// follows the multivariate hypergeometric law over the classes of
// C(5,j)·C(31,5-j) combinations, whatever the draw. So the counts are drawn
// from that law exactly (small portfolios one stake at a time from the
// shrinking classes, large ones class by class by inversion), and no
// combination is made. More stakes than there are combinations at one draw
// hold every combination once per full round and the rest at random.
//
// Portfolio r of a line draws from its own stream, seeded from (seed, line,
// r): the same seed gives the same portfolios at any thread count.
#pragma once

#include <cstdint>
#include <vector>

#include "core/config.h"

namespace px {

// Profits of `count` portfolios; `perDraw` holds the line's simple stakes at
// each draw. `threads` 0 uses every core.
std::vector<Currency> RandomPortfolioProfits(const TConfigData& config, const std::vector<int64_t>& perDraw,
                                             int count, uint64_t seed, int line, int threads = 0);

// One value of the hypergeometric law: successes among `draws` taken
// without replacement from `population` holding `successes`; `uniform`
// gives numbers in [0, 1). Exposed for its tests.
int64_t SampleHypergeometric(int64_t population, int64_t successes, int64_t draws, double (*uniform)(void*),
                             void* state);

}  // namespace px
