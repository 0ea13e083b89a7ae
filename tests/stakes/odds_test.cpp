/*
 * Checks the odds of a stake against a brute-force walk over all 376,992 draws of five from 1..36.
 * Enumerate visits every draw, counts each line's matches, and tallies each outcome to the number
 * of draws that give it. An outcome is the number of played numbers drawn plus how many lines have
 * 0..5 matches. ExpectMatches then compares every OddsRow, the total winnings, the count of prize
 * draws and the rounded expectations and return percentage against that tally. Hand-worked tables
 * for five and six numbers fix the text that OddsTable produces. The prize table is read from the
 * demo config, and the first test ties it to the constants the enumeration uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/text.h"
#include "stakes/odds.h"
#include "stakes/systems.h"
#include "support/temp_dir.h"
#include "support/paths.h"

namespace px {
namespace {

using Row = std::vector<std::string>;
using LineCounts = std::array<int64_t, 6>;
// (drawn numbers among those played, lines with 0..5 matches) -> draws.
using Tally = std::map<std::pair<int, LineCounts>, int64_t>;

// C(36,5): the number of distinct draws, which every tally must add up to.
constexpr int64_t kDraws = 376992;
// So 50 * kUnit is what OddsTable prints as 50.00.
constexpr int64_t kUnit = 10000;  // money units per amount

// The demonstration prize table, read as the program reads it.
TConfigData DemoConfig() {
  // The real file system is used, so these tests depend on the demo config file being present.
  GameConfig config;
  LoadGameConfig(Env::Real(), px::test::DemoDir() + "demo_config.ini", config);
  return config.data;
}

// Its prizes by matches, written out by hand.
constexpr std::array<int64_t, 6> kDemoPrize = {0, 0, 50 * kUnit, 500 * kUnit, 10000 * kUnit, 1000000 * kUnit};
// The price of one line; a stake of k numbers costs C(k,5) of these.
constexpr int64_t kDemoCost = 50 * kUnit;

// Number n takes bit n, so numbers 1..36 fit in a 64-bit mask and bit 0 is never set.
uint64_t Bit(int n) { return uint64_t(1) << n; }

// Every draw of 1..36, its lines' matches counted one line at a time. Draws
// that meet the played numbers alike share the count.
Tally Enumerate(const std::vector<uint64_t>& lines, uint64_t played) {
  // Outcomes ordered by hits and then by line counts; each key becomes one row of the odds.
  Tally tally;
  // Lines use only played numbers, so draws that meet the played set the same way give every line
  // the same matches. For five numbers this means at most 32 distinct meetings get their counts
  // computed, and all other draws reuse them.
  std::map<uint64_t, LineCounts> byMeeting;
  // Five nested loops with increasing bounds list each five-number draw exactly once.
  for (int a = 1; a <= 36; ++a)
    for (int b = a + 1; b <= 36; ++b)
      for (int c = b + 1; c <= 36; ++c)
        for (int d = c + 1; d <= 36; ++d)
          for (int e = d + 1; e <= 36; ++e) {
            const uint64_t draw = Bit(a) | Bit(b) | Bit(c) | Bit(d) | Bit(e);
            const uint64_t meeting = draw & played;
            auto it = byMeeting.find(meeting);
            if (it == byMeeting.end()) {
              LineCounts counts{};
              // The popcount of line & draw is that line's matches, 0..5, which indexes the
              // counts.
              for (uint64_t line : lines) ++counts[size_t(__builtin_popcountll(line & draw))];
              it = byMeeting.emplace(meeting, counts).first;
            }
            // The hit count is kept apart from the line counts because a system can give one hit
            // count several different line outcomes.
            ++tally[{__builtin_popcountll(meeting), it->second}];
          }
  return tally;
}

// The stake {1..k}: every five of its numbers is a line.
std::vector<uint64_t> StakeLines(int k) {
  std::vector<uint64_t> lines;
  // Stepping by 2 keeps bit 0 clear, so the masks run over subsets of {1..k}. Only the five-bit
  // masks are kept: one line for k = 5, six for k = 6.
  for (uint64_t mask = 0; mask < Bit(k + 1); mask += 2)
    if (__builtin_popcountll(mask) == 5) lines.push_back(mask);
  return lines;
}

// Bit(k+1) - 1 sets bits 0..k, and subtracting 2 clears bit 0. For example, k = 5 gives 0b111110.
uint64_t FirstNumbers(int k) { return Bit(k + 1) - 2; }

// Rounds num/den to the nearest integer, with halves away from zero, for den > 0. Division
// truncates toward zero, so a remainder of at least half of den moves q one step outward. For
// example, -99/2 gives q = -49, r = 1, 2 >= 2, so q = -50.
__int128 RoundHalfAway(__int128 num, __int128 den) {
  __int128 q = num / den, r = num % den;
  if (r < 0) r = -r;
  if (2 * r >= den) q += num < 0 ? -1 : 1;
  return q;
}

// Sums prize times line count over the matches. Six lines with 2, 4, 0, ... matches pay 2·10000 +
// 4·500 = 22000 amounts.
int64_t Winnings(const LineCounts& lines) {
  int64_t total = 0;
  for (size_t i = 0; i < lines.size(); ++i) total += lines[i] * kDemoPrize[i];
  return total;
}

// Every figure of `odds` against the enumeration, in whole numbers.
void ExpectMatches(const StakeOdds& odds, const Tally& tally, int64_t lines) {
  EXPECT_EQ(odds.lines, lines);
  EXPECT_EQ(odds.cost, lines * kDemoCost);
  // One row per outcome, so a missing or split outcome shows up here before any row is compared.
  ASSERT_EQ(odds.rows.size(), tally.size());
  int64_t draws = 0, prizeDraws = 0;
  __int128 sum = 0;
  for (const auto& [key, count] : tally) {
    draws += count;
    sum += __int128(count) * Winnings(key.second);
    if (Winnings(key.second) > 0) prizeDraws += count;
  }
  // Guards the enumeration itself: each draw must be counted exactly once.
  ASSERT_EQ(draws, kDraws);
  for (size_t i = 0; i < odds.rows.size(); ++i) {
    const OddsRow& r = odds.rows[i];
    const auto it = tally.find({r.hits, r.lines});
    ASSERT_NE(it, tally.end()) << "row " << i << " hits " << r.hits;
    EXPECT_EQ(r.draws, it->second) << "row " << i;
    EXPECT_EQ(r.winnings, Winnings(r.lines)) << "row " << i;
    if (i > 0) {
      // By hits, then the row with more lines of more matches first.
      const OddsRow& p = odds.rows[i - 1];
      // Counts are reversed so that comparing arrays looks at five-match lines first.
      const LineCounts a{p.lines[5], p.lines[4], p.lines[3], p.lines[2], p.lines[1], p.lines[0]};
      const LineCounts b{r.lines[5], r.lines[4], r.lines[3], r.lines[2], r.lines[1], r.lines[0]};
      EXPECT_TRUE(p.hits < r.hits || (p.hits == r.hits && a > b)) << "row " << i;
    }
  }
  // Compared with == because __int128 has no printer for EXPECT_EQ.
  EXPECT_TRUE(odds.winningsSum == sum);
  EXPECT_EQ(odds.prizeDraws, prizeDraws);
  EXPECT_EQ(odds.ExpectedWinnings(), int64_t(RoundHalfAway(sum, kDraws)));
  EXPECT_EQ(odds.ExpectedProfit(), int64_t(RoundHalfAway(sum - __int128(lines * kDemoCost) * kDraws, kDraws)));
  // The return in hundredths of a percent is sum / (cost · draws) · 10000. For the single stake,
  // 7,122,500 of winnings over 50 · 376,992 of cost is 0.37786, which prints as 37.79.
  const int64_t hundredths = int64_t(RoundHalfAway(sum * 10000, __int128(lines * kDemoCost) * kDraws));
  EXPECT_EQ(odds.ReturnPercentText(), Fmt("%lld.%02lld", (long long)(hundredths / 100), (long long)(hundredths % 100)));
}

// The enumerated tests use kDemoPrize and kDemoCost, so they only check the program's table if
// that table equals these constants.
TEST(Odds, DemoTableIsTheOneWorkedBelow) {
  const TConfigData config = DemoConfig();
  EXPECT_EQ(config.Cost, kDemoCost);
  for (int m = 0; m <= 5; ++m) EXPECT_EQ(LinePrize(config, m), kDemoPrize[size_t(m)]) << m;
}

TEST(Odds, SimpleStakeByHand) {
  const StakeOdds odds = ExtendedStakeOdds(DemoConfig(), 5);
  // Draws with j of the five: C(5,j)·C(31,5-j); prizes 50, 500, 10000, 1000000
  // for 2..5; the sum over draws 7,122,500, so 18.89298... a draw.
  const std::vector<Row> expected = {
      {"0", "0", "0", "0", "0", "0", "1", "169911", "0.4507018717", "0.00", "-50.00", "", ""},
      {"1", "0", "0", "0", "0", "1", "0", "157325", "0.4173165478", "0.00", "-50.00", "", ""},
      {"2", "0", "0", "0", "1", "0", "0", "44950", "0.1192332994", "50.00", "0.00", "", ""},
      {"3", "0", "0", "1", "0", "0", "0", "4650", "0.0123344792", "500.00", "450.00", "", ""},
      {"4", "0", "1", "0", "0", "0", "0", "155", "0.0004111493", "10000.00", "9950.00", "", ""},
      {"5", "1", "0", "0", "0", "0", "0", "1", "0.0000026526", "1000000.00", "999950.00", "", ""},
      {"Итого", "", "", "", "", "", "", "376992", "1.0000000000", "18.89", "-31.11", "37.79", "13.198158"},
  };
  EXPECT_EQ(OddsTable(odds), expected);
  EXPECT_EQ(OddsTitles().size(), expected.front().size());
  EXPECT_EQ(odds.ExpectedWinnings(), 188930);  // 18.89298 rounded to the unit
  // The expected winnings of 188,930 minus the cost of 500,000.
  EXPECT_EQ(odds.ExpectedProfit(), -311070);
  // Draws with two or more matches; only these pay under the demo table.
  EXPECT_EQ(odds.prizeDraws, 44950 + 4650 + 155 + 1);
}

TEST(Odds, SixNumbersByHand) {
  // Six numbers hold C(6,5) = 6 lines, which is why the cost is 300.
  const StakeOdds odds = ExtendedStakeOdds(DemoConfig(), 6);
  // j of the six drawn: C(6,j)·C(30,5-j) draws, C(j,i)·C(6-j,5-i) lines with i.
  const std::vector<Row> expected = {
      {"0", "0", "0", "0", "0", "0", "6", "142506", "0.3780080214", "0.00", "-300.00", "", ""},
      {"1", "0", "0", "0", "0", "5", "1", "164430", "0.4361631016", "0.00", "-300.00", "", ""},
      {"2", "0", "0", "0", "4", "2", "0", "60900", "0.1615418895", "200.00", "-100.00", "", ""},
      {"3", "0", "0", "3", "3", "0", "0", "8700", "0.0230774128", "1650.00", "1350.00", "", ""},
      {"4", "0", "2", "4", "0", "0", "0", "450", "0.0011936593", "22000.00", "21700.00", "", ""},
      {"5", "1", "5", "0", "0", "0", "0", "6", "0.0000159155", "1050000.00", "1049700.00", "", ""},
      {"Итого", "", "", "", "", "", "", "376992", "1.0000000000", "113.36", "-186.64", "37.79", "18.582888"},
  };
  EXPECT_EQ(OddsTable(odds), expected);
  EXPECT_EQ(odds.cost, 300 * kUnit);
}

// k = 12 gives C(12,5) = 792 lines, the largest stake this test enumerates.
TEST(Odds, EveryStakeSizeAgainstAllDraws) {
  const TConfigData config = DemoConfig();
  for (int k = 5; k <= 12; ++k) {
    SCOPED_TRACE(k);
    const std::vector<uint64_t> lines = StakeLines(k);
    ExpectMatches(ExtendedStakeOdds(config, k), Enumerate(lines, FirstNumbers(k)), int64_t(lines.size()));
  }
}

TEST(Odds, StakeSizeOutsideFiveToTwelveIsRefused) {
  // Both bounds are checked, one number outside each end of 5..12.
  EXPECT_THROW(ExtendedStakeOdds(DemoConfig(), 4), Error);
  EXPECT_THROW(ExtendedStakeOdds(DemoConfig(), 13), Error);
}

TEST(Odds, DemoSystemAgainstAllDraws) {
  const std::string path = px::test::DemoDir() + "demo_system_10.txt";
  // The system file is stored in cp1251 and is converted before parsing, the same way the program
  // loads it.
  const std::vector<SystemLine> system =
      ParseSystemText(Cp1251ToUtf8(test::ReadBytes(path)), 10, "demo_system_10");
  ASSERT_EQ(system.size(), 8u);
  std::vector<uint64_t> lines;
  for (const SystemLine& line : system) {
    uint64_t mask = 0;
    // Each SystemLine lists the numbers of one line; they are turned into the same bit masks that
    // Enumerate expects.
    for (uint8_t p : line) mask |= Bit(p);
    lines.push_back(mask);
  }
  const Tally tally = Enumerate(lines, FirstNumbers(10));
  const StakeOdds odds = SystemOdds(DemoConfig(), system, 10);
  EXPECT_EQ(odds.numbers, 10);
  ExpectMatches(odds, tally, 8);
  // Some hit counts split into several outcomes, as a system's do.
  EXPECT_GT(odds.rows.size(), 6u);
  const auto table = OddsTable(odds);
  ASSERT_EQ(table.size(), odds.rows.size() + 1);
  EXPECT_EQ(table.back()[0], "Итого");
  EXPECT_EQ(table.back()[7], "376992");
}

TEST(Odds, ExpectedProfitOfStakesIsTheExactExpectationTimesTheirNumber) {
  const TConfigData config = DemoConfig();
  const Tally tally = Enumerate(StakeLines(5), FirstNumbers(5));
  __int128 profit = 0;  // of one stake, over all draws
  // The total profit of one stake over all draws, kept exact, so that n stakes expect round(profit
  // · n / draws).
  for (const auto& [key, count] : tally) profit += __int128(count) * (Winnings(key.second) - kDemoCost);
  // The values include 0, a count equal to kDraws, and one large enough that profit · n needs
  // __int128.
  for (int64_t n : {0LL, 1LL, 2LL, 3LL, 7LL, 1000LL, 376992LL, 123456789LL})
    EXPECT_EQ(ExpectedProfitOf(config, n), int64_t(RoundHalfAway(profit * n, kDraws))) << n;
  // Not n times the rounded expectation: the rounding comes last.
  EXPECT_NE(ExpectedProfitOf(config, 1000), 1000 * ExpectedProfitOf(config, 1));
}

TEST(Odds, ExpectedProfitRoundsHalvesAwayFromZero) {
  // Only five matches pay, 188,496 units: half a unit a draw.
  TConfigData config;
  config.Cost = 0;
  // 188,496 is half of 376,992, and only the single draw with five matches pays. So one stake
  // expects exactly 0.5.
  config.Profits = {{5, 188496}};
  EXPECT_EQ(ExpectedProfitOf(config, 1), 1);
  // 3 · 0.5 = 1.5 rounds away from zero to 2, while 4 · 0.5 = 2 needs no rounding.
  EXPECT_EQ(ExpectedProfitOf(config, 3), 2);
  EXPECT_EQ(ExpectedProfitOf(config, 4), 2);
  // Costing a unit, the stake loses half a unit a draw.
  config.Cost = 1;
  EXPECT_EQ(ExpectedProfitOf(config, 1), -1);
  // -1.5 rounds away from zero to -2. The StakeOdds path below must round -0.5 the same way.
  EXPECT_EQ(ExpectedProfitOf(config, 3), -2);
  EXPECT_EQ(ExtendedStakeOdds(config, 5).ExpectedProfit(), -1);
}

}  // namespace
}  // namespace px
