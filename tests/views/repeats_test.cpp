/*
 * Checks AnalyzeRepeats, which takes the newest `length` draws of an archive and compares each
 * with up to `depth` draws before it. The earlier draws are grouped by how many numbers they share
 * with the later one. Each group becomes a row holding the later draw, a count and a text list of
 * draw numbers. The table also gives Top, the largest match count, and the analysed index range
 * from Newest to Oldest, while RepeatChart turns the rows into one line per match count. A
 * brute-force Reference rebuilds the rows from the plain rules so a generated archive can be
 * checked against it.
 */
#include "views/repeats.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "core/archive.h"
#include "core/arith.h"
#include "core/text.h"
#include "support/draws.h"

namespace px {
namespace {

using RepeatPoints = std::vector<std::pair<int32_t, int32_t>>;

// Draws numbered from 501 on, so a draw number never equals an array index.
class Repeats : public ::testing::Test {
 protected:
  // Each draw is numbered 501 plus the count before it, so the first is 501 and the next 502.
  void Add(Combination c) { archive.Append(test::Draw(501 + archive.Count(), c)); }
  int32_t NumberAt(int index) const { return archive.At(index).number; }
  DrawArchive archive;
};

// A RepeatRow flattened together with its DrawsText, so that whole tables compare with one ==.
struct Row {
  int32_t draw;
  int matches;
  int32_t count;
  std::string list;
  bool operator==(const Row&) const = default;
};
std::vector<Row> RowsOf(const RepeatsTable& t) {
  std::vector<Row> rows;
  for (const RepeatRow& r : t.Rows()) rows.push_back(Row{r.draw, r.matches, r.count, t.DrawsText(r)});
  return rows;
}

// The rows by the plain rules, a text per row, MatchCount on the drawn numbers.
std::vector<Row> Reference(const DrawArchive& archive, int length, int depth) {
  // a is the newest index. Draws are taken newest first, for up to length draws, and each is
  // compared with up to depth earlier draws, nearest first. Draws sharing nothing are skipped. A
  // match count this draw has already met adds to that row; otherwise it opens a new row, so rows
  // follow the order in which the nearest draws met each count. For 504 against 503, 502 and 501,
  // which share 1, 2 and 2 numbers, that gives rows 1:"503" and 2:"502 501".
  std::vector<Row> rows;
  const int a = archive.Count() - 1;
  for (int p = a; p >= std::max(0, a - length + 1); --p) {
    const size_t start = rows.size();
    for (int k = p - 1; k >= std::max(0, p - depth); --k) {
      const int m = MatchCount(archive.At(p).numbers, archive.At(k).numbers);
      if (m == 0) continue;
      bool found = false;
      for (size_t i = start; i < rows.size(); ++i)
        if (rows[i].matches == m) {
          ++rows[i].count;
          rows[i].list.push_back(' ');
          rows[i].list.append(std::to_string(archive.At(k).number));
          found = true;
        }
      if (!found) rows.push_back(Row{archive.At(p).number, m, 1, std::to_string(archive.At(k).number)});
    }
  }
  return rows;
}

TEST_F(Repeats, ADrawGetsARowPerNumberOfSharedNumbersInTheOrderTheNearestMetIt) {
  // Oldest first: three draws sharing 2 numbers with the last, and ten
  // sharing 1, the nearest of them sharing 1.
  Add({1, 2, 6, 7, 8});
  Add({3, 4, 9, 10, 11});
  Add({1, 5, 12, 13, 14});
  // 1 + i % 5 picks one of 1 to 5 and every other value lies above 5, so each of these ten draws
  // shares exactly one number with the last draw.
  for (int i = 0; i < 10; ++i) Add({Combination::value_type(1 + i % 5), uint8_t(6 + i), uint8_t(17 + i), 36, 35});
  Add({1, 2, 3, 4, 5});
  const int newest = archive.Count() - 1;

  // The last draw sits at index 13, so depth 13 reaches every earlier draw; the row for one match
  // comes first because the nearest draw shares one number.
  const RepeatsTable t = AnalyzeRepeats(archive, 1, 13);
  ASSERT_EQ(t.Size(), 2u);
  std::vector<int32_t> near, far;
  for (int k = newest - 1; k >= 3; --k) near.push_back(NumberAt(k));
  for (int k = 2; k >= 0; --k) far.push_back(NumberAt(k));
  const std::string ones = IntListText(near, " "), twos = IntListText(far, " ");
  EXPECT_EQ(RowsOf(t), (std::vector<Row>{{NumberAt(newest), 1, 10, ones}, {NumberAt(newest), 2, 3, twos}}));
  EXPECT_EQ(t.Top(), 2);
  const auto listed = t.DrawsOf(t.Rows()[0]);
  EXPECT_EQ(std::vector<int32_t>(listed.begin(), listed.end()), near);

  // A shallower look meets only the ten; one draw deeper adds a draw to the twos.
  EXPECT_EQ(RowsOf(AnalyzeRepeats(archive, 1, 10)), (std::vector<Row>{{NumberAt(newest), 1, 10, ones}}));
  // Depth 11 reaches index 2, the nearest of the three draws sharing two numbers, so the row for
  // two matches holds only that draw.
  const RepeatsTable eleven = AnalyzeRepeats(archive, 1, 11);
  ASSERT_EQ(eleven.Size(), 2u);
  EXPECT_EQ(eleven.Rows()[1].count, 1);
  EXPECT_EQ(eleven.DrawsText(eleven.Rows()[1]), std::to_string(NumberAt(2)));
}

TEST_F(Repeats, ADepthBeyondTheArchiveComparesTheOldestDrawsWithEveryDrawBeforeThem) {
  Add({1, 2, 3, 4, 5});
  Add({1, 2, 3, 4, 6});
  Add({1, 7, 8, 9, 10});
  Add({1, 2, 11, 12, 13});
  // From the newest draw, depth 3 already reaches index 0, so every larger depth up to INT_MAX
  // must give the same rows.
  for (int depth : {3, 1000, INT_MAX}) {
    const RepeatsTable t = AnalyzeRepeats(archive, INT_MAX, depth);
    EXPECT_EQ(t.Newest(), 3);
    EXPECT_EQ(t.Oldest(), 0);
    // The oldest draw has nothing before it, so no row.
    EXPECT_EQ(RowsOf(t), (std::vector<Row>{{504, 1, 1, "503"},
                                           {504, 2, 2, "502 501"},
                                           {503, 1, 2, "502 501"},
                                           {502, 4, 1, "501"}}))
        << depth;
    EXPECT_EQ(t.Top(), 4);
  }
  // A window of two draws, one draw deep.
  EXPECT_EQ(RowsOf(AnalyzeRepeats(archive, 2, 1)), (std::vector<Row>{{504, 1, 1, "503"}, {503, 1, 1, "502"}}));
  // Below 1 counts as 1.
  EXPECT_EQ(RowsOf(AnalyzeRepeats(archive, 0, -5)), (std::vector<Row>{{504, 1, 1, "503"}}));
}

TEST_F(Repeats, MatchesThePlainRulesOnAGeneratedArchive) {
  // A 64-bit linear congruential step seeded with 7 gives the same 400 draws on every run; each
  // draw takes five distinct numbers from 1 to 36, drawing again on a repeat.
  uint64_t state = 7;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return int((state >> 33) % 36) + 1;
  };
  for (int i = 0; i < 400; ++i) {
    Combination c{};
    for (int k = 0; k < 5; ++k) {
      int n;
      do n = next();
      while (Contains(n, c));
      c[size_t(k)] = uint8_t(n);
    }
    Add(c);
  }
  // The pairs cover a length and depth of 1, lengths and depths beyond the 400 draws, and depth
  // both below and above length.
  for (auto [length, depth] : {std::pair{1, 1}, {50, 30}, {120, 400}, {400, 7}, {1000, 1000}}) {
    const RepeatsTable t = AnalyzeRepeats(archive, length, depth);
    EXPECT_EQ(RowsOf(t), Reference(archive, length, depth)) << length << " " << depth;
    int top = 0;
    for (const RepeatRow& r : t.Rows()) top = std::max(top, r.matches);
    EXPECT_EQ(t.Top(), top);
  }
}

// Each call passes the running count and a total equal to the number of draws analysed: 4 for a
// length of 4, and 6 when INT_MAX is cut down to the archive.
TEST_F(Repeats, ProgressComesOncePerAnalysedDraw) {
  for (int i = 0; i < 6; ++i) Add({uint8_t(1 + i), uint8_t(10 + i), 20, 30, 36});
  std::vector<std::pair<int, int>> steps;
  AnalyzeRepeats(archive, 4, 100, [&](int done, int total) { steps.emplace_back(done, total); });
  EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  steps.clear();
  AnalyzeRepeats(archive, INT_MAX, 1, [&](int done, int total) { steps.emplace_back(done, total); });
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps.back(), (std::pair<int, int>{6, 6}));

  // An empty archive: nothing analysed, no step, no line.
  DrawArchive empty;
  steps.clear();
  const RepeatsTable none = AnalyzeRepeats(empty, 100, 100, [&](int done, int total) { steps.emplace_back(done, total); });
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_EQ(none.Top(), 0);
  // An empty archive gives an index range whose newest index lies below its oldest.
  EXPECT_LT(none.Newest(), none.Oldest());
  EXPECT_TRUE(RepeatChart(none).empty());
}

TEST_F(Repeats, TheChartHasALinePerNumberOfSharedNumbersUpToTheMostOldestDrawFirst) {
  // No two draws share more than two numbers.
  Add({1, 2, 3, 4, 5});
  Add({1, 2, 6, 7, 8});
  Add({3, 6, 9, 10, 11});
  Add({1, 9, 12, 13, 14});
  const RepeatsTable t = AnalyzeRepeats(archive, 100, 100);
  ASSERT_EQ(t.Top(), 2);
  // Lines run from 1 to Top, and each point pairs a draw number with the count in that draw's row
  // for the line.
  const std::vector<RepeatSeries> lines = RepeatChart(t);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].matches, 1);
  EXPECT_EQ(lines[1].matches, 2);
  EXPECT_EQ(RepeatSeriesTitle(lines[0].matches), "Совпадений: 1");
  EXPECT_EQ(RepeatSeriesTitle(lines[1].matches), "Совпадений: 2");
  // 504 shares 1 with 503, 502 and 501; 503 shares 1 with 502 and 501; 502
  // shares 2 with 501. Rows read last to first put the oldest draw first.
  EXPECT_EQ(lines[0].points, (RepeatPoints{{503, 2}, {504, 3}}));
  EXPECT_EQ(lines[1].points, (RepeatPoints{{502, 1}}));

  // A line between is drawn even when no row has its number.
  DrawArchive gap;
  // These two draws share three numbers, so Top is 3 and the lines for 1 and 2 exist but stay
  // empty.
  gap.Append(test::Draw(1, {1, 2, 3, 4, 5}));
  gap.Append(test::Draw(2, {1, 2, 3, 7, 8}));
  const std::vector<RepeatSeries> three = RepeatChart(AnalyzeRepeats(gap, 100, 100));
  ASSERT_EQ(three.size(), 3u);
  EXPECT_TRUE(three[0].points.empty());
  EXPECT_TRUE(three[1].points.empty());
  EXPECT_EQ(three[2].points, (RepeatPoints{{2, 1}}));
}

TEST_F(Repeats, MissingNumbersOfADamagedRecordMatchNothing) {
  // Both records hold zeros, yet only the shared 1 counts, which gives a single row with one
  // match.
  Add({1, 2, 0, 0, 0});
  Add({1, 0, 0, 40, 0});
  const RepeatsTable t = AnalyzeRepeats(archive, 100, 100);
  EXPECT_EQ(RowsOf(t), (std::vector<Row>{{502, 1, 1, "501"}}));
  EXPECT_EQ(RepeatColumnTitles(), (std::vector<std::string>{"Тираж", "Совпадений", "Кол-во повторов", "Список тиражей"}));
}

}  // namespace
}  // namespace px
