/*
 * Computes exact stake odds by grouping all kCapacity draws by outcome. ExtendedStakeOdds and
 * SystemOdds each build one OddsRow per outcome. A row holds how many draws give that outcome and
 * how many lines then match 0..5. WinningsOf prices a row's lines. Finish sorts the rows and
 * accumulates two totals: the money-unit winnings over all draws and the count of winning draws.
 * Expected figures, percentages and the printed table are derived from those totals, and
 * RoundedQuotient rounds only at the end.
 */
#include "stakes/odds.h"

#include <algorithm>
#include <map>

#include "core/arith.h"
#include "core/errors.h"
#include "core/text.h"
#include "stakes/system_check.h"

namespace px {

namespace {

Currency WinningsOf(const TConfigData& config, const std::array<int64_t, 6>& lines) {
  Currency total = 0;
  for (int i = 0; i <= kDrawSize; ++i)
    total = SaturatingAdd(total, SaturatingMul(lines[size_t(i)], LinePrize(config, i)));
  return total;
}

void Finish(StakeOdds& odds) {
  // Rows come by hits ascending. Within equal hits, line counts are compared from index 5 down
  // with greater, so more 5-match lines, then more 4-match lines, come first.
  std::sort(odds.rows.begin(), odds.rows.end(), [](const OddsRow& a, const OddsRow& b) {
    if (a.hits != b.hits) return a.hits < b.hits;
    return std::lexicographical_compare(a.lines.rbegin(), a.lines.rend(), b.lines.rbegin(), b.lines.rend(),
                                        std::greater<>());
  });
  for (const OddsRow& r : odds.rows) {
    // __int128 because draws times winnings, summed over the rows, can exceed int64.
    odds.winningsSum += __int128(r.draws) * r.winnings;
    if (r.winnings > 0) odds.prizeDraws += r.draws;
  }
}

}  // namespace

// The magnitude is rounded as floor((2a+d)/(2d)) and the sign is restored: 7/2 gives 4, -7/2 gives
// -4, and 5/4 gives 1.
__int128 RoundedQuotient(__int128 num, __int128 den) {
  const bool negative = (num < 0) != (den < 0);
  __int128 a = num < 0 ? -num : num;
  const __int128 d = den < 0 ? -den : den;
  a = (2 * a + d) / (2 * d);
  return negative ? -a : a;
}

Currency ClampedCurrency(__int128 units) {
  if (units > INT64_MAX) return INT64_MAX;
  if (units < INT64_MIN) return INT64_MIN;
  return Currency(units);
}

// The first entry for m wins if the table repeats it.
Currency LinePrize(const TConfigData& config, int m) {
  for (const PrizeEntry& e : config.Profits)
    if (e.overlap == m) return e.profit;
  return 0;
}

Currency StakeWinnings(const TConfigData& config, int n, int m) {
  Currency total = 0;
  for (int i = 0; i <= std::min(m, kDrawSize); ++i) {
    // For n = 6 and m = 5: i = 5 gives C(5,5)·C(1,0) = 1 line, and i = 4 gives C(5,4)·C(1,1) = 5
    // lines, together C(6,5) = 6.
    const int64_t lines = Choose(m, i) * Choose(n - m, kDrawSize - i);
    if (lines > 0) total = SaturatingAdd(total, SaturatingMul(lines, LinePrize(config, i)));
  }
  return total;
}

Currency PerDraw(__int128 units) { return ClampedCurrency(RoundedQuotient(units, kCapacity)); }

Currency StakeOdds::ExpectedWinnings() const { return PerDraw(winningsSum); }

// The cost paid on every draw is subtracted from the total before the single division, so the
// result is rounded once.
Currency StakeOdds::ExpectedProfit() const { return PerDraw(winningsSum - __int128(cost) * kCapacity); }

std::string StakeOdds::ReturnPercentText() const {
  if (cost <= 0) return "";
  // Hundredths of a percent, rounded half away from zero.
  const __int128 hundredths = RoundedQuotient(winningsSum * 10000, __int128(cost) * kCapacity);
  return MoneyText128(hundredths * 100);
}

std::string StakeOdds::PrizeChanceText() const {
  return Fmt("%.6Lf", 100.0L * static_cast<long double>(prizeDraws) / kCapacity);
}

std::string DrawShareText(int64_t draws) {
  return Fmt("%.10f", static_cast<double>(static_cast<long double>(draws) / kCapacity));
}

StakeOdds ExtendedStakeOdds(const TConfigData& config, int k) {
  // Only 5..12 numbers are accepted.
  if (k < kDrawSize || k > kMaxExtendedStake) throw Error(Fmt("Некорректное количество чисел ставки: %d!", k));
  StakeOdds odds;
  odds.numbers = k;
  odds.lines = Choose(k, kDrawSize);
  odds.cost = SaturatingMul(odds.lines, config.Cost);
  for (int j = 0; j <= kDrawSize; ++j) {
    OddsRow row;
    row.hits = j;
    // C(k, j) ways to meet j of the stake's numbers, times the ways to fill the rest of the draw
    // from the numbers outside it.
    row.draws = Choose(k, j) * Choose(kNumbers - k, kDrawSize - j);
    if (row.draws == 0) continue;
    for (int i = 0; i <= kDrawSize; ++i) row.lines[size_t(i)] = Choose(j, i) * Choose(k - j, kDrawSize - i);
    row.winnings = WinningsOf(config, row.lines);
    odds.rows.push_back(row);
  }
  Finish(odds);
  return odds;
}

StakeOdds SystemOdds(const TConfigData& config, const std::vector<SystemLine>& lines, int k) {
  SystemOutcomes outcomes;
  const SystemCheck check = CheckSystem(lines, k, &outcomes);
  StakeOdds odds;
  odds.numbers = k;
  odds.lines = check.lines;
  odds.cost = SaturatingMul(odds.lines, config.Cost);
  // Each key is the hit count plus the line counts. Its subsets of the system's numbers are
  // multiplied by the ways to complete the draw outside them.
  for (const auto& [key, subsets] : outcomes) {
    OddsRow row;
    row.hits = key.first;
    row.lines = key.second;
    row.draws = subsets * Choose(kNumbers - k, kDrawSize - key.first);
    if (row.draws == 0) continue;
    row.winnings = WinningsOf(config, row.lines);
    odds.rows.push_back(row);
  }
  Finish(odds);
  return odds;
}

Currency ExpectedProfitOf(const TConfigData& config, int64_t simpleStakes) {
  // One simple stake's exact total profit over all draws is scaled by the stake count before the
  // division, so the result is rounded only once.
  const StakeOdds one = ExtendedStakeOdds(config, kDrawSize);
  return ClampedCurrency(RoundedQuotient(__int128(simpleStakes) * (one.winningsSum - __int128(one.cost) * kCapacity),
                               kCapacity));
}

std::vector<std::string> OddsTitles() {
  return {"Угадано",   "Линий с 5", "Линий с 4", "Линий с 3", "Линий с 2", "Линий с 1",    "Линий с 0",
          "Тиражей",   "Вероятность", "Выигрыш", "Прибыль",   "Возврат, %", "Шанс выигрыша, %"};
}

std::vector<std::vector<std::string>> OddsTable(const StakeOdds& odds) {
  std::vector<std::vector<std::string>> table;
  for (const OddsRow& r : odds.rows) {
    std::vector<std::string> row{std::to_string(r.hits)};
    // Line counts run from 5 matches down, in the order of the titles.
    for (int i = kDrawSize; i >= 0; --i) row.push_back(std::to_string(r.lines[size_t(i)]));
    row.push_back(std::to_string(r.draws));
    row.push_back(DrawShareText(r.draws));
    row.push_back(MoneyText128(r.winnings));
    row.push_back(MoneyText128(__int128(r.winnings) - odds.cost));
    // Return and prize chance mean something only over all draws, so outcome rows leave those
    // columns blank.
    row.push_back("");
    row.push_back("");
    table.push_back(std::move(row));
  }
  std::vector<std::string> total{"Итого"};
  for (int i = kDrawSize; i >= 0; --i) total.push_back("");
  total.push_back(std::to_string(kCapacity));
  total.push_back(DrawShareText(kCapacity));
  total.push_back(MoneyText128(odds.ExpectedWinnings()));
  total.push_back(MoneyText128(odds.ExpectedProfit()));
  total.push_back(odds.ReturnPercentText());
  total.push_back(odds.PrizeChanceText());
  table.push_back(std::move(total));
  return table;
}

}  // namespace px
