#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/arith.h"
#include "stakes/baseline.h"
#include "stakes/odds.h"

namespace px {
namespace {

TConfigData DemoPrizes() {
  TConfigData c;
  c.Cost = 500000;
  c.Profits = {{0, 0}, {1, 0}, {2, 500000}, {3, 5000000}, {4, 100000000}, {5, 10000000000}};
  return c;
}

double Uniform(void* state) {
  return std::uniform_real_distribution<double>(0, 1)(*static_cast<std::mt19937_64*>(state));
}

long double Pmf(int64_t population, int64_t successes, int64_t draws, int64_t x) {
  auto logChoose = [](int64_t n, int64_t k) {
    return std::lgammal((long double)n + 1) - std::lgammal((long double)k + 1) - std::lgammal((long double)(n - k) + 1);
  };
  if (x < 0 || x > successes || draws - x > population - successes || draws - x < 0) return 0;
  return std::exp(logChoose(successes, x) + logChoose(population - successes, draws - x) - logChoose(population, draws));
}

// Every value's frequency within five standard deviations of its chance,
// for shapes from a single draw to a nearly exhausted population.
TEST(BaselineSampling, HypergeometricValuesFollowTheirExactLaw) {
  std::mt19937_64 rng(12345);
  struct Shape {
    int64_t population, successes, draws;
  };
  for (const Shape s : {Shape{50, 10, 20}, Shape{376992, 44950, 300}, Shape{376992, 155, 20000}, Shape{40, 35, 38},
                        Shape{1000, 1, 999}}) {
    SCOPED_TRACE(::testing::Message() << s.population << " " << s.successes << " " << s.draws);
    constexpr int kSamples = 100000;
    std::vector<int64_t> seen(size_t(s.successes + 1), 0);
    for (int i = 0; i < kSamples; ++i) {
      const int64_t x = SampleHypergeometric(s.population, s.successes, s.draws, &Uniform, &rng);
      ASSERT_GE(x, std::max<int64_t>(0, s.draws - (s.population - s.successes)));
      ASSERT_LE(x, std::min(s.successes, s.draws));
      ++seen[size_t(x)];
    }
    for (int64_t x = 0; x <= s.successes; ++x) {
      const long double p = Pmf(s.population, s.successes, s.draws, x);
      const long double expected = p * kSamples, sd = std::sqrt(kSamples * p * (1 - p));
      EXPECT_LE(std::fabs((long double)seen[size_t(x)] - expected), 5 * sd + 1) << "x = " << x;
    }
  }
  // The ends of the law leave no choice.
  EXPECT_EQ(SampleHypergeometric(100, 30, 0, &Uniform, &rng), 0);
  EXPECT_EQ(SampleHypergeometric(100, 0, 50, &Uniform, &rng), 0);
  EXPECT_EQ(SampleHypergeometric(100, 30, 100, &Uniform, &rng), 30);
  EXPECT_EQ(SampleHypergeometric(100, 100, 7, &Uniform, &rng), 7);
  EXPECT_EQ(SampleHypergeometric(10, 8, 9, &Uniform, &rng) >= 7, true);
}

TEST(BaselinePortfolios, TheSameSeedGivesTheSamePortfoliosAtAnyThreadCount) {
  const TConfigData c = DemoPrizes();
  const std::vector<int64_t> perDraw{1, 56, 300, 0, 5, 2000};
  const auto one = RandomPortfolioProfits(c, perDraw, 300, 99, 4, 1);
  EXPECT_EQ(RandomPortfolioProfits(c, perDraw, 300, 99, 4, 2), one);
  EXPECT_EQ(RandomPortfolioProfits(c, perDraw, 300, 99, 4, 7), one);
  EXPECT_NE(RandomPortfolioProfits(c, perDraw, 300, 100, 4, 2), one);
  // Another line of the same run draws its own portfolios.
  EXPECT_NE(RandomPortfolioProfits(c, perDraw, 300, 99, 5, 2), one);
  // Portfolio r does not depend on how many are asked for.
  const auto fewer = RandomPortfolioProfits(c, perDraw, 100, 99, 4, 3);
  EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), one.begin()));
  EXPECT_TRUE(RandomPortfolioProfits(c, perDraw, 0, 99, 4).empty());
}

// Every combination at a draw is no longer random: each portfolio is the
// whole set, once per round, and the rest at random.
TEST(BaselinePortfolios, StakingEveryCombinationLeavesNothingToChance) {
  const TConfigData c = DemoPrizes();
  const StakeOdds simple = ExtendedStakeOdds(c, 5);
  const __int128 round = simple.winningsSum - __int128(c.Cost) * kCapacity;
  for (Currency profit : RandomPortfolioProfits(c, {kCapacity, kCapacity}, 50, 1, 1))
    EXPECT_EQ(__int128(profit), 2 * round);
  // Two rounds and one more stake: the rounds' profit plus one random stake.
  for (Currency profit : RandomPortfolioProfits(c, {2 * int64_t(kCapacity) + 1}, 200, 3, 1)) {
    const Currency single = Currency(__int128(profit) - 2 * round);
    bool known = false;
    for (const OddsRow& row : simple.rows) known = known || single == row.winnings - c.Cost;
    EXPECT_TRUE(known) << single;
  }
}

// The exact variance of one portfolio's profit: n different stakes of N are
// a sample without replacement, so the prize variance shrinks by (N-n)/(N-1).
long double PortfolioVariance(const TConfigData& c, const std::vector<int64_t>& perDraw) {
  long double mean = 0, square = 0;
  for (int j = 0; j <= kDrawSize; ++j) {
    const long double share = (long double)(Binomial(5, j) * Binomial(31, 5 - j)) / kCapacity;
    const long double prize = (long double)LinePrize(c, j);
    mean += share * prize;
    square += share * prize * prize;
  }
  long double variance = 0;
  for (int64_t n : perDraw) variance += n * (square - mean * mean) * (kCapacity - n) / (kCapacity - 1);
  return variance;
}

// The mean of many portfolios lies within four standard errors of the exact
// expectation, for small portfolios drawn stake by stake and large ones
// drawn class by class.
TEST(BaselinePortfolios, TheMeanApproachesTheExactExpectation) {
  const TConfigData c = DemoPrizes();
  for (int64_t n : {int64_t(1), int64_t(56), int64_t(5000)}) {
    SCOPED_TRACE(n);
    const std::vector<int64_t> perDraw(40, n);
    constexpr int kPortfolios = 2000;
    const auto profits = RandomPortfolioProfits(c, perDraw, kPortfolios, 7, 1);
    long double sum = 0;
    for (Currency p : profits) sum += p;
    const long double mean = sum / kPortfolios;
    const long double se = std::sqrt(PortfolioVariance(c, perDraw) / kPortfolios);
    const long double exact = (long double)ExpectedProfitOf(c, n * 40);
    EXPECT_LE(std::fabs(mean - exact), 4 * se + 1) << "mean " << (double)mean << " exact " << (double)exact;
  }
}

}  // namespace
}  // namespace px
