#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "core/errors.h"
#include "stakes/system_build.h"
#include "stakes/wheel_search.h"

namespace px::test {
namespace {

std::vector<SystemLine> LinesOf(const std::vector<WheelMask>& masks) {
  std::vector<SystemLine> lines;
  for (WheelMask m : masks) lines.push_back(LineOfMask(m));
  return lines;
}

TEST(WheelDesigns, EveryShippedDesignHoldsItsGuaranteeByTheExactCheckAndMeetsTheKnownRecords) {
  const WheelDesigns& shipped = ShippedWheelDesigns();
  for (int k = 6; k <= 20; ++k)
    for (WheelGuarantee g : {WheelGuarantee{2, 2}, {3, 3}, {4, 4}, {2, 3}, {3, 4}, {3, 5}, {4, 5}, {2, 5}})
      EXPECT_TRUE(shipped.count({k, g.t, g.m})) << k << " " << g.t << ":" << g.m;
  for (const auto& [key, masks] : shipped) {
    const auto [k, t, m] = key;
    const WheelGuarantee g{t, m};
    // Two checks that share no code: the bit-sliced system check and the plain walk over every m-subset.
    EXPECT_TRUE(WheelHolds(LinesOf(masks), k, g)) << k << " " << t << ":" << m;
    EXPECT_TRUE(WheelCovers(k, t, m, masks)) << k << " " << t << ":" << m;
    EXPECT_GE(int(masks.size()), WheelLowerBound(k, t, m)) << k << " " << t << ":" << m;
    EXPECT_EQ(std::set<WheelMask>(masks.begin(), masks.end()).size(), masks.size()) << k << " " << t << ":" << m;
  }
  // The sizes of the best published designs: the Steiner system S(4,5,11) among them.
  const std::vector<std::tuple<int, int, int, size_t>> records = {
      {6, 4, 4, 5},   {7, 4, 4, 9},   {8, 4, 4, 20},  {9, 4, 4, 30},  {10, 4, 4, 51}, {11, 4, 4, 66},
      {12, 4, 4, 113}, {10, 4, 5, 14}, {11, 3, 3, 20}, {10, 2, 2, 6}};
  for (const auto& [k, t, m, most] : records) {
    const Wheel w = BuildWheel(k, {t, m});
    EXPECT_TRUE(w.shipped);
    EXPECT_LE(w.lines.size(), most) << k << " " << t << ":" << m;
  }
}

TEST(WheelDesigns, TheTextRoundTripsAndABrokenDesignIsLeftOutWholeNotInPart) {
  const std::vector<WheelMask> lines = {0x1f, 0x3e0, 0x10f};
  const std::string text = WheelDesignText(16, {2, 3}, lines);
  EXPECT_EQ(text.substr(0, 7), "16 2 3\n");
  const WheelDesigns back = ParseWheelDesigns("# a comment\n" + text);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back.at({16, 2, 3}), lines);

  const std::string good = "6 2 2\n01234\n12345\n";
  for (const char* broken :
       {"6 2 2\n0123\n", "6 2 2\n01236\n", "6 2 2\n01123\n", "6 2 2\n0123Z\n", "6 2 2\n012345\n",
        "6 9 2\n01234\n", "40 2 2\n01234\n", "6 2 2\n"}) {
    const WheelDesigns d = ParseWheelDesigns(std::string(broken) + "7 3 3 # next\n01234\n");
    EXPECT_FALSE(d.count({6, 2, 2})) << broken;
    EXPECT_TRUE(d.count({7, 3, 3})) << broken;
  }
  // A second design of the same key does not replace or extend the first.
  const WheelDesigns twice = ParseWheelDesigns(good + "6 2 2\n01235\n");
  ASSERT_TRUE(twice.count({6, 2, 2}));
  EXPECT_EQ(twice.at({6, 2, 2}).size(), 2u);
  EXPECT_TRUE(ParseWheelDesigns(std::string("\0\xff\n6 2", 6)).empty());
}

TEST(WheelSearch, BoundsSeedsLimitsAndLargeNumbers) {
  // Schönheim for t = m, the count of m-subsets over the most one line serves for t < m.
  EXPECT_EQ(WheelLowerBound(11, 4, 4), 66);
  EXPECT_EQ(WheelLowerBound(10, 2, 2), 6);
  EXPECT_EQ(WheelLowerBound(12, 4, 4), 113);
  EXPECT_EQ(WheelLowerBound(10, 4, 5), 10);
  EXPECT_EQ(WheelLowerBound(36, 1, 1), 8);
  EXPECT_THROW(WheelLowerBound(5, 2, 2), Error);
  EXPECT_THROW(WheelLowerBound(10, 3, 2), Error);

  // The same seed and number of moves: the same wheel, whatever the machine; never larger than the start.
  WheelSearchOptions o;
  o.seconds = 0;
  o.moves = 200000;
  o.seed = 5;
  const std::vector<WheelMask> start = StartingCover(15, 3, 3, 5);
  ASSERT_TRUE(WheelCovers(15, 3, 3, start));
  const std::vector<WheelMask> a = SearchWheel(15, 3, 3, start, o), b = SearchWheel(15, 3, 3, start, o);
  EXPECT_EQ(a, b);
  EXPECT_LT(a.size(), start.size());
  EXPECT_TRUE(WheelCovers(15, 3, 3, a));
  o.seed = 6;
  EXPECT_TRUE(WheelCovers(15, 3, 3, SearchWheel(15, 3, 3, start, o)));

  // The progress is told, and false stops the search.
  int told = 0;
  o.moves = 0;
  o.seconds = 30;
  o.progress = [&](const WheelProgress& p) {
    EXPECT_GE(p.best, p.bound);
    return ++told < 3;
  };
  const auto began = std::chrono::steady_clock::now();
  EXPECT_TRUE(WheelCovers(15, 3, 3, SearchWheel(15, 3, 3, start, o)));
  EXPECT_EQ(told, 3);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));

  // Every number count of a system is built, however large: here within a second of search.
  for (auto [k, t, m] : {std::tuple{36, 3, 5}, {36, 4, 4}, {30, 2, 5}, {36, 1, 1}, {21, 5, 5}}) {
    WheelBuildOptions build;
    build.search.seconds = 1;
    const auto from = std::chrono::steady_clock::now();
    const Wheel w = BuildWheel(k, {t, m}, build);
    EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::seconds(20)) << k;
    EXPECT_TRUE(WheelCovers(k, t, m, [&] {
      std::vector<WheelMask> masks;
      for (const SystemLine& line : w.lines) masks.push_back(MaskOfLine(line));
      return masks;
    }())) << k;
    EXPECT_GE(int(w.lines.size()), w.bound);
  }
  // All five of five: nothing but every line.
  EXPECT_EQ(BuildWheel(21, {5, 5}).lines.size(), 20349u);
  // A cover missing a subset is refused as a start.
  EXPECT_THROW(SearchWheel(10, 2, 2, {0x1f}, {}), Error);
  EXPECT_FALSE(WheelCovers(10, 2, 2, {0x1f}));
  EXPECT_FALSE(WheelCovers(10, 2, 2, {0x3f, 0x3e0}));  // six positions
}

}  // namespace
}  // namespace px::test
