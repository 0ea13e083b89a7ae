// Exact odds of a stake against the configured prize table. Every one of the
// 376,992 possible draws is counted once, so each figure is a whole number of
// draws, or of money units (amount x 10000) summed over draws: nothing is
// rounded until a figure is shown.
//
// A stake of k numbers plays its C(k,5) lines; a draw with j of its numbers
// gives C(j,i)·C(k-j,5-i) lines with i matches, and each line wins the prize
// of its matches. A number system plays its lines over k numbers; which of
// them a draw meets decides how many lines match how much.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "stakes/systems.h"

namespace px {

// The prize of one line with m matches: the first entry of the table for m,
// 0 when there is none.
Currency LinePrize(const TConfigData& config, int m);
// What a stake of n numbers (5..12) wins when m of its numbers were drawn:
// every line pays the prize of its own matches. Saturates instead of wrapping.
Currency StakeWinnings(const TConfigData& config, int n, int m);

// One outcome of a draw for the stake.
struct OddsRow {
  int hits = 0;                    // drawn numbers among the stake's
  std::array<int64_t, 6> lines{};  // lines with 0..5 matches
  int64_t draws = 0;               // of the 376,992 draws, those giving this
  Currency winnings = 0;           // what the stake wins on such a draw
};

struct StakeOdds {
  int numbers = 5;      // numbers the stake or the system covers
  int64_t lines = 1;    // lines paid for
  Currency cost = 0;    // lines x the stake cost
  // By hits, then by most lines with most matches.
  std::vector<OddsRow> rows;
  // Sum over all draws of the winnings, in money units.
  __int128 winningsSum = 0;
  int64_t prizeDraws = 0;  // draws on which the stake wins anything

  // Per draw, rounded half away from zero to the money unit.
  Currency ExpectedWinnings() const;
  Currency ExpectedProfit() const;
  // Expected winnings as a percentage of the cost, "%.2f"; empty for a free stake.
  std::string ReturnPercentText() const;
  // The chance of any prize, "%.6f" %.
  std::string PrizeChanceText() const;
};

// k = 5 is the simple stake; 6..12 an extended one. Throws Error outside 5..12.
StakeOdds ExtendedStakeOdds(const TConfigData& config, int k);
// Throws Error as CheckSystem does for a system that is not one.
StakeOdds SystemOdds(const TConfigData& config, const std::vector<SystemLine>& lines, int k);

// The exact expected profit of this many simple stakes, rounded half away
// from zero to the money unit.
Currency ExpectedProfitOf(const TConfigData& config, int64_t simpleStakes);

// Units over 376,992 draws as money per draw, rounded half away from zero.
Currency PerDraw(__int128 units);
// num / den rounded half away from zero.
__int128 RoundedQuotient(__int128 num, __int128 den);
// The nearest money amount a 64-bit unit count holds.
Currency ClampedCurrency(__int128 units);
// count / 376,992 as "%.10f".
std::string DrawShareText(int64_t draws);

// The odds as the tool prints them and the window shows them: a title row,
// one row per outcome, then the total row.
std::vector<std::string> OddsTitles();
std::vector<std::vector<std::string>> OddsTable(const StakeOdds& odds);

}  // namespace px
