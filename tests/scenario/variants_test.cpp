/*
 * Tests for turning a scenario line into filter variants, and for the helpers that label, describe
 * and judge them. A line is parsed against a filled stat registry, its filters are prepared, and
 * GenerateVariants expands each filter's windows and condition values into the cross product of
 * parts. The generated variants are rendered back to text, to stake comments and to options
 * descriptions. Stake comments are then parsed back into their fields. The last two tests check
 * row conditions and stop rules against one fixed StatRow built by Row.
 */
#include "scenario/variants.h"

#include <gtest/gtest.h>

#include <new>

#include "core/errors.h"
#include "stats/stat_list.h"
#include "stats/stat_table.h"
#include "support/draws.h"

namespace px {
namespace {

// Runs the full pipeline with no progress callback, so every variant is generated; a bad
// descriptor throws out of ParseLine or PrepareFilters before any generation.
LineVariants Generate(const std::string& text, const TStatList& registry) {
  LineVariants lv;
  lv.filters = PrepareFilters(ParseLine(text, registry));
  GenerateVariants(lv, nullptr);
  return lv;
}

// Keeps generation order, so the tests can check which part varies fastest.
std::vector<std::string> Texts(const LineVariants& lv) {
  std::vector<std::string> out;
  for (const TFilterVar& v : lv.variants) out.push_back(VariantText(lv, v));
  return out;
}

TEST(ScenarioVariants, WindowsAndThresholdValuesCombineInOrder) {
  TStatList registry;
  registry.Fill();
  // NUMS:10-30;10 gives windows 10, 20, 30 and CMV:1-3;1 gives thresholds 1, 2, 3, so 3 × 3 = 9
  // variants, with the threshold varying fastest inside each window.
  const LineVariants lv = Generate("FULL:0#EXT|TSD1#NUMS:10-30;10#CMV:1-3;1#SF:1| | | | | | |", registry);
  EXPECT_EQ(Texts(lv), (std::vector<std::string>{
                           "TSD#NUMS:10#CMV:1#SF:1", "TSD#NUMS:10#CMV:2#SF:1", "TSD#NUMS:10#CMV:3#SF:1",
                           "TSD#NUMS:20#CMV:1#SF:1", "TSD#NUMS:20#CMV:2#SF:1", "TSD#NUMS:20#CMV:3#SF:1",
                           "TSD#NUMS:30#CMV:1#SF:1", "TSD#NUMS:30#CMV:2#SF:1", "TSD#NUMS:30#CMV:3#SF:1"}));
  // Variant 4 is window index 4 / 3 = 1 (NUMS:20) and threshold index 4 % 3 = 1, hence "2".
  EXPECT_EQ(PartConditionValue(lv.filters[0], lv.variants[4].parts[0]), "2");

  // A list mode makes one part per window; its value is the list written out.
  const LineVariants list = Generate("FULL:0#EXT|BMF2#NUMS:5,7#CDV:1-5;2#ST:3| | | | | | |", registry);
  // Windows 5 and 7 give two variants; the CDV list adds no factor.
  ASSERT_EQ(list.variants.size(), 2u);
  // The range 1-5 with step 2 expands to 1, 3 and 5.
  EXPECT_EQ(PartConditionValue(list.filters[0], list.variants[0].parts[0]), "1,3,5");
  // The value text keeps the range form as written, unlike the expanded condition value.
  EXPECT_EQ(PartValueText(list.filters[0], list.variants[1].parts[0]), "1-5;2");
  // The second variant takes the second window, 7.
  EXPECT_EQ(VariantText(list, list.variants[1]), "BMF#NUMS:7#CDV:1-5;2#ST:3");

  // Two filters: the last one varies fastest; empty fields are left out.
  const LineVariants two =
      Generate("FULL:0#EXT|TSD1#NUMS:10,20#LNO:#SF:1| |TSF1#EVEN:5#WMV:1,2#SZ:1| | | | |", registry);
  // Two windows × one EVEN value × two WMV values = 4.
  EXPECT_EQ(VariantCount(two.filters), 4u);
  EXPECT_EQ(Texts(two), (std::vector<std::string>{
                            "TSD#NUMS:10#LNO:#SF:1 + TSF#EVEN:5#WMV:1#SZ:1", "TSD#NUMS:10#LNO:#SF:1 + TSF#EVEN:5#WMV:2#SZ:1",
                            "TSD#NUMS:20#LNO:#SF:1 + TSF#EVEN:5#WMV:1#SZ:1",
                            "TSD#NUMS:20#LNO:#SF:1 + TSF#EVEN:5#WMV:2#SZ:1"}));

  // Weights are shown when the filter overrides them.
  const LineVariants weighted = Generate("FULL:0#EXT|TSD1#NUMS:10#LNO:#SF:1#1.5:-1:0.25:1:0| | | | | | |", registry);
  // The weight suffix after SF:1 is copied into the variant text unchanged.
  EXPECT_EQ(Texts(weighted), std::vector<std::string>{"TSD#NUMS:10#LNO:#SF:1#1.5:-1:0.25:1:0"});
  // No filters, no variants.
  EXPECT_TRUE(Generate("FULL:0#EXT| | | | | | | |", registry).variants.empty());
}

TEST(ScenarioVariants, BadDescriptorsAndTooManyVariantsFail) {
  TStatList registry;
  registry.Fill();
  // An empty window list makes the descriptor invalid, and the error names the descriptor as
  // given.
  EXPECT_EQ(test::ErrorText([&] { Generate("FULL:0#EXT|TSD1#NUMS:#LNO:#SF:1| | | | | | |", registry); }),
            "Некорректное описание фильтра: TSD1#NUMS:#LNO:#SF:1!");
  // A non-numeric condition value is rejected the same way.
  EXPECT_EQ(test::ErrorText([&] { Generate("FULL:0#EXT|TSD1#NUMS:10#CMV:x#SF:1| | | | | | |", registry); }),
            "Некорректное описание фильтра: TSD1#NUMS:10#CMV:x#SF:1!");
  // Mode 0 needs no values.
  EXPECT_EQ(Generate("FULL:0#EXT|TSD1#NUMS:10#LNO:#SF:1| | | | | | |", registry).variants.size(), 1u);

  // Three filters with 1000 windows each give 1000³ = 1,000,000,000 variants.
  LineVariants huge;
  huge.filters = PrepareFilters(ParseLine(
      "FULL:0#EXT|TSD1#NUMS:1-1000;1#LNO:#SF:1|TSD1#NUMS:1-1000;1#LNO:#SF:1|TSD1#NUMS:1-1000;1#LNO:#SF:1| | | | |",
      registry));
  EXPECT_EQ(VariantCount(huge.filters), 1000000000u);
  // Generating all of them is expected to run out of memory and let std::bad_alloc escape.
  EXPECT_THROW(GenerateVariants(huge, nullptr), std::bad_alloc);

  // Progress every 1000 variants; false stops the generation there.
  LineVariants many;
  // 50 × 100 = 5000 possible variants, more than the callback allows.
  many.filters = PrepareFilters(ParseLine("FULL:0#EXT|TSD1#NUMS:1-50;1#LNO:#SF:1|TSD1#NUMS:1-100;1#LNO:#SF:1| | | | | |",
                                          registry));
  std::vector<size_t> seen;
  GenerateVariants(many, [&](size_t n) {
    seen.push_back(n);
    // Returns false first at n = 3000, so generation stops with the 3000 variants made so far
    // kept.
    return n < 3000;
  });
  EXPECT_EQ(seen, (std::vector<size_t>{1000, 2000, 3000}));
  EXPECT_EQ(many.variants.size(), 3000u);
}

TEST(ScenarioVariants, StakeCommentsAndOptions) {
  ScenarioOptions o;
  o.listSource = uint8_t(ListSource::Exclude);
  o.excludeDraws = 3;
  o.stakeMode = uint8_t(StakeMode::Random);
  o.clearStakes = true;
  // Exclude with 3 draws gives "EXCL:3" and Random gives "RAND"; clearStakes adds nothing to the
  // text.
  EXPECT_EQ(OptionsDescription(o), "EXCL:3#RAND");
  // Line number as two digits, variant as three, then the comment, " @ " and the description.
  EXPECT_EQ(StakeComment(3, 12, "weekly", OptionsDescription(o) + " + TSD#NUMS:10#CMV:2#SF:1"),
            "03.012: weekly @ EXCL:3#RAND + TSD#NUMS:10#CMV:2#SF:1");
  o = ScenarioOptions{};
  o.newOnly = true;
  // Default options read "FULL#EXT"; newOnly appends "#NEX".
  EXPECT_EQ(OptionsDescription(o), "FULL#EXT#NEX");
  // An empty comment leaves a single space before "@".
  EXPECT_EQ(StakeComment(2, 0, "", OptionsDescription(o)), "02.000: @ FULL#EXT#NEX");

  // 255 letters at most, counted as letters so a Cyrillic one is never cut in two.
  const std::string longComment(300, 'x');
  // The 8-character prefix "01.001: " leaves 247 comment characters, and the description is cut
  // off entirely.
  EXPECT_EQ(StakeComment(1, 1, longComment, "FULL#EXT"), ("01.001: " + longComment).substr(0, 255));
  std::string cyr;
  for (int i = 0; i < 300; ++i) cyr += "ж";
  const std::string cut = StakeComment(1, 1, cyr, "FULL#EXT");
  // "ж" takes two bytes in UTF-8, so 247 letters are 494 bytes.
  EXPECT_EQ(cut, "01.001: " + cyr.substr(0, 2 * (255 - 8)));

  // Read back: the parts as written, a " @ " in the comment kept in it.
  auto parts = ParseStakeComment(StakeComment(3, 12, " a @ b ", "EXCL:3#RAND + TSD#NUMS:10"));
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->line, 3);
  EXPECT_EQ(parts->variant, 12);
  EXPECT_EQ(parts->comment, "a @ b");
  EXPECT_EQ(parts->description, "EXCL:3#RAND + TSD#NUMS:10");
  // Line and variant fields are not fixed width: three and four digits parse.
  parts = ParseStakeComment("102.1000: @ FULL");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->line, 102);
  EXPECT_EQ(parts->variant, 1000);
  EXPECT_EQ(parts->comment, "");
  // Rejected: missing parts, missing ":" or " @ ", empty or non-digit numbers, and an 11-digit
  // line number.
  for (const char* bad : {"", "01", "01.", "01.000", "01.000 @ FULL", ".000: @ FULL", "01.: @ FULL", "01.000: x",
                          "x1.000: @ FULL", "01.000 x: @ FULL", "99999999999.000: @ FULL"})
    EXPECT_FALSE(ParseStakeComment(bad)) << bad;
  // The cut comment has no " @ ", so the helper rejects it.
  EXPECT_FALSE(ParseStakeComment(cut));  // cut before its description
}

// Count as given, "Кол-во в %" 1,50000, no comparison, depth 4 (40,00 %),
// weight 2,25, periods 2, 3,5000 and 9; the caption "7" is worth 7.
StatRow Row(const StatCell& count, long double countPct = 1.5, long double weight = 2.25) {
  StatRow r;
  // ValueInList matches against this caption value, 7.
  r.SetCaption("7");
  r.numValue = 7;
  r.cells[kColCount] = count;
  // Stored with five decimals and a comma separator, so list tests must compare it as a number.
  r.cells[kColCountPct] = StatCell::Fixed(countPct, 5, ',');
  r.cells[kColDepth] = StatCell::Whole(4);
  r.cells[kColDepthPct] = StatCell::Fixed(40, 2, ',');
  r.cells[kColWeight] = StatCell::Fixed(weight, 2, ',');
  r.cells[kColPeriodMin] = StatCell::Whole(2);
  r.cells[kColPeriod] = StatCell::Fixed(3.5, 4, ',');
  r.cells[kColPeriodMax] = StatCell::Whole(9);
  return r;
}

TEST(ScenarioVariants, RowConditions) {
  const StatRow r = Row(StatCell::Whole(12));
  EXPECT_TRUE(RowCondition(ConditionMode::CountAtLeast, "12").Holds(r));   // count >= 12
  EXPECT_FALSE(RowCondition(ConditionMode::CountAtLeast, "13").Holds(r));
  EXPECT_TRUE(RowCondition(ConditionMode::CountAtMost, "12").Holds(r));   // 12 >= count
  EXPECT_FALSE(RowCondition(ConditionMode::CountAtMost, "11").Holds(r));
  EXPECT_TRUE(RowCondition(ConditionMode::CountPctAtLeast, "1").Holds(r));    // count % >= 1
  EXPECT_FALSE(RowCondition(ConditionMode::CountPctAtMost, "1").Holds(r));   // count % <= 1
  EXPECT_TRUE(RowCondition(ConditionMode::CountInList, "3,12,40").Holds(r));
  EXPECT_FALSE(RowCondition(ConditionMode::CountInList, "3,40").Holds(r));
  // The ';'-separated list uses a decimal point, yet still matches the comma cell 1,50000.
  EXPECT_TRUE(RowCondition(ConditionMode::CountPctInList, "1.5;2").Holds(r));  // decimals compare as numbers
  EXPECT_TRUE(RowCondition(ConditionMode::DepthAtLeast, "4").Holds(r));     // depth
  EXPECT_TRUE(RowCondition(ConditionMode::DepthPctAtMost, "40").Holds(r));    // depth % <= 40
  // A deviation without the comparison is no number: the defaults decide.
  EXPECT_TRUE(RowCondition(ConditionMode::DeviationAtLeast, "0").Holds(r));     // int("-", 0) >= 0
  EXPECT_TRUE(RowCondition(ConditionMode::DeviationAtMost, "65535").Holds(r)); // 65535 >= int("-", 65535)
  EXPECT_FALSE(RowCondition(ConditionMode::DeviationAtMost, "65534").Holds(r));
  EXPECT_THROW(RowCondition(ConditionMode::DeviationInList, "1,2").Holds(r), Error);  // "-" in a list test
  EXPECT_TRUE(RowCondition(ConditionMode::WeightAtLeast, "2").Holds(r));
  // Weight 2.25 is above 2.
  EXPECT_FALSE(RowCondition(ConditionMode::WeightAtMost, "2").Holds(r));
  EXPECT_TRUE(RowCondition(ConditionMode::PeriodMinAtLeast, "2").Holds(r));
  EXPECT_TRUE(RowCondition(ConditionMode::PeriodMinAtMost, "2").Holds(r));
  EXPECT_TRUE(RowCondition(ConditionMode::PeriodMinInList, "5,2").Holds(r));
  EXPECT_TRUE(RowCondition(ConditionMode::PeriodAtMost, "4").Holds(r));    // period 3.5 <= 4
  EXPECT_TRUE(RowCondition(ConditionMode::PeriodMaxAtLeast, "9").Holds(r));
  EXPECT_FALSE(RowCondition(ConditionMode::PeriodMaxAtMost, "8").Holds(r));
  // 7 is in the list.
  EXPECT_TRUE(RowCondition(ConditionMode::ValueInList, "1,7").Holds(r));
  EXPECT_FALSE(RowCondition(ConditionMode::ValueInList, "1,8").Holds(r));
  // 1 is no match, so reading goes on to "x", which is no number.
  EXPECT_THROW(RowCondition(ConditionMode::ValueInList, "1,x").Holds(r), Error);
  EXPECT_TRUE(RowCondition(ConditionMode::ValueInList, "7,x").Holds(r));  // the list is read in order up to a match
  EXPECT_TRUE(RowCondition(ConditionMode::None, "").Holds(r));
  // A mode value outside the enum holds, like None.
  EXPECT_TRUE(RowCondition(ConditionMode(40), "").Holds(r));
}

TEST(ScenarioVariants, StopConditions) {
  // These fields are compared against the threshold s passed to StopBeforeRow.
  WalkState w;
  w.step = 2;
  w.count = 10;
  w.distinct = 9;
  w.maxStake = 10;
  // Count 12, count % 3.25.
  const StatRow r = Row(StatCell::Whole(12), 3.25);
  EXPECT_FALSE(StopBeforeRow(StopMode::AllRows, 1, false, false, w, r));
  // With count 10 it stops at s = 10 but not at s = 9.
  EXPECT_TRUE(StopBeforeRow(StopMode::Combinations, 10, false, false, w, r));
  EXPECT_FALSE(StopBeforeRow(StopMode::Combinations, 10, true, false, w, r));   // multiple selection ignores SC
  EXPECT_FALSE(StopBeforeRow(StopMode::Combinations, 9, false, false, w, r));
  // Distinct 9 against s: stops at 9, not at 8.
  EXPECT_TRUE(StopBeforeRow(StopMode::Numbers, 9, false, false, w, r));    // d <= s
  EXPECT_FALSE(StopBeforeRow(StopMode::Numbers, 8, false, false, w, r));
  // s = 20 exceeds maxStake 10, so distinct 9 is checked against 10 instead.
  EXPECT_TRUE(StopBeforeRow(StopMode::Numbers, 20, false, false, w, r));   // s beyond MaxStake: d <= m
  EXPECT_FALSE(StopBeforeRow(StopMode::Numbers, 3, false, false, WalkState{0, 10, 11, 10}, r));
  EXPECT_TRUE(StopBeforeRow(StopMode::Numbers, 3, false, false, WalkState{0, 1, 30, 10}, r));  // one left
  EXPECT_FALSE(StopBeforeRow(StopMode::UntilEmpty, 1, false, false, w, r));   // SZ acts after a step
  EXPECT_TRUE(StopBeforeRow(StopMode::Steps, 2, true, false, w, r));
  EXPECT_FALSE(StopBeforeRow(StopMode::Steps, 3, true, false, w, r));
  // Row count 12 stops top-down at s = 12 but not at 11.
  EXPECT_TRUE(StopBeforeRow(StopMode::Count, 12, false, false, w, r));   // top-down: count <= s
  EXPECT_FALSE(StopBeforeRow(StopMode::Count, 11, false, false, w, r));
  EXPECT_TRUE(StopBeforeRow(StopMode::Count, 11, false, true, w, r));    // bottom-up: count >= s
  // Count % 3.25 ≥ 3 stops bottom-up; top-down needs 3.25 ≤ 3 and goes on.
  EXPECT_TRUE(StopBeforeRow(StopMode::CountPct, 3, false, true, w, r));
  EXPECT_FALSE(StopBeforeRow(StopMode::CountPct, 3, false, false, w, r));
  // An empty count cell reads as 0, and 0 ≤ 0 stops.
  EXPECT_TRUE(StopBeforeRow(StopMode::Count, 0, false, false, w, Row(StatCell{})));  // "-" reads 0
}

}  // namespace
}  // namespace px
