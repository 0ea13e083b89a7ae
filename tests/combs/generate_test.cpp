/*
 * Checks how GenerateSet fills a CombinationSet in each mode, and how UserNumbersProblem screens
 * the user's numbers before generating. Modes 0 and 5 give the full set, 1 keeps combinations
 * holding the given number, 2 keeps those built only from the given numbers, 3 keeps those
 * avoiding them, and 4 reads combination lines from a file. The Generated helper runs one
 * generation with the third argument set and returns the resulting count. It passes the status to
 * a recording host if one is given, or else fails the test on error. The last test contrasts the
 * two values of that third argument: cleared, only the list changes; set, undo, the log and the
 * cache are dropped while the cache keys stay, and status texts are posted.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "combs/combination_set.h"
#include "core/env.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "support/draws.h"

namespace px {
namespace {

using test::C;

// The count generated; a failure is told to the host, or fails the test without one.
int Generated(CombinationSet& set, int mode, const std::string& parameters, Host* host = nullptr) {
  // The true third argument is the same setting the last test shows clearing undo, the log and the
  // cache, and posting status texts.
  const Status status = GenerateSet(set, Env::Real(), true, mode, parameters);
  if (host)
    Report(*host, status);
  else
    EXPECT_TRUE(status.ok()) << status.ErrorText();
  // The count is read back even after a failure, so a refused generation can be checked to leave
  // 0.
  return set.Count();
}

// Only the first Count() entries of the working buffer are tested, read straight from its data
// pointer.
bool All(const CombinationSet& set, bool (*test)(const Combination&)) {
  return std::all_of(set.Working().Data(), set.Working().Data() + set.Count(), test);
}

TEST(Generate, Modes) {
  CombinationSet set;
  set.Init(kCapacity);
  // Mode 0 ignores the numbers and yields all C(36,5) = 376992 combinations, which fills the set
  // to kCapacity.
  ASSERT_EQ(Generated(set, 0, "7"), kCapacity);
  const auto list = set.ToVector();
  EXPECT_EQ(list.front(), C(1, 2, 3, 4, 5));
  // The order is lexicographic: indices 0..31 are 1,2,3,4,x for x = 5..36, so index 32 is the
  // first with 5 in fourth place.
  EXPECT_EQ(list[32], C(1, 2, 3, 5, 6));
  EXPECT_EQ(list.back(), C(32, 33, 34, 35, 36));
  // Strictly ascending, so every member occurs once.
  EXPECT_EQ(std::adjacent_find(list.begin(), list.end(), std::greater_equal<>()), list.end());
  // Every member is a valid draw, already stored sorted.
  EXPECT_TRUE(All(set, [](const Combination& c) { return IsValidDrawNumbers(c) && c == Sorted(c); }));
  EXPECT_EQ(Generated(set, 5, ""), kCapacity);

  // Combinations that hold 1 choose their other four numbers from 35: C(35,4) = 52360.
  EXPECT_EQ(Generated(set, 1, "1"), 52360);
  // Each of the 52360 holds the 1.
  EXPECT_TRUE(All(set, [](const Combination& c) { return Contains(1, c); }));
  // 300 is out of range, -4 is negative and x is no number, so all three are dropped and the count
  // equals a plain "1".
  EXPECT_EQ(Generated(set, 1, "1;300;-4;x"), 52360);
  // Excluding 1 and 2 leaves 34 numbers: C(34,5) = 278256.
  EXPECT_EQ(Generated(set, 3, "1;2"), 278256);
  EXPECT_TRUE(All(set, [](const Combination& c) { return !Contains(1, c) && !Contains(2, c); }));
  // Blanks around words are trimmed and the comma separates like the semicolon, giving six numbers
  // and C(6,5) = 6 combinations.
  EXPECT_EQ(Generated(set, 2, " 3; 9,14 ;20;27;33"), 6);
  EXPECT_TRUE(All(set, [](const Combination& c) {
    return std::all_of(c.begin(), c.end(), [](int v) { return v == 3 || v == 9 || v == 14 || v == 20 || v == 27 || v == 33; });
  }));
  // Four numbers cannot fill five places, so mode 2 generates nothing.
  EXPECT_EQ(Generated(set, 2, "1;2;3;4"), 0);
  // Blanks do not separate: one word that is no number, only 0 in the set.
  EXPECT_EQ(Generated(set, 1, "1 2 3"), 0);
  // Excluding only 0 removes nothing, so the full set remains.
  EXPECT_EQ(Generated(set, 3, "1 2 3"), kCapacity);

  // What the dialog refuses before generating: a list nobody asked for.
  EXPECT_EQ(UserNumbersProblem(1, ""), "Укажите свои числа от 1 до 36 через точку с запятой, например: 3;7;12;25;33");
  // Blanks and separators alone count as an empty list, so mode 3 gets the same message as mode 1
  // with nothing typed.
  EXPECT_EQ(UserNumbersProblem(3, " ; ,"), UserNumbersProblem(1, ""));
  EXPECT_EQ(UserNumbersProblem(1, "1 2 3"),
            "\"1 2 3\" - не число от 1 до 36. Укажите свои числа через точку с запятой, например: 3;7;12;25;33");
  EXPECT_EQ(UserNumbersProblem(1, "5;37"),
            "\"37\" - не число от 1 до 36. Укажите свои числа через точку с запятой, например: 3;7;12;25;33");
  // The repeated 4 is counted once, so the message reports 4 distinct numbers.
  EXPECT_EQ(UserNumbersProblem(2, "1;2;3;4;4"),
            "Комбинации только из указанных чисел требуют не меньше 5 разных чисел, указано: 4");
  // Five distinct numbers, spaces and a comma included, are enough for mode 2.
  EXPECT_FALSE(UserNumbersProblem(2, " 3; 9,14 ;20;27"));
  EXPECT_FALSE(UserNumbersProblem(1, "36"));
  EXPECT_FALSE(UserNumbersProblem(0, ""));  // the full set takes no numbers
  EXPECT_FALSE(UserNumbersProblem(4, ""));  // a file: its reader tells what is wrong

}

TEST(Generate, FromFile) {
  test::TempDir dir;
  test::RecordingHost host;
  CombinationSet set(&host);
  // The file holds CRLF lines, and each is kept as written. The reversed order and the repeated
  // line both survive, and the non-numeric line is dropped, so four remain.
  test::WriteBytes(dir.File("my.lcv"), "5;4;3;2;1\r\n1;2;3;4;5\r\n5;4;3;2;1\r\nкомментарий\r\n36;1;2;3;4\r\n");
  EXPECT_EQ(Generated(set, 4, dir.File("my.lcv"), &host), 4);
  EXPECT_EQ(set.ToVector(), (std::vector<Combination>{C(5, 4, 3, 2, 1), C(1, 2, 3, 4, 5), C(5, 4, 3, 2, 1),
                                                      C(36, 1, 2, 3, 4)}));
  EXPECT_TRUE(host.errors.empty());
  const std::string missing = dir.File("missing.lcv");
  // A missing file yields 0 and exactly one error.
  EXPECT_EQ(Generated(set, 4, missing, &host), 0);
  ASSERT_EQ(host.errors.size(), 1u);
  // The error text must begin with the read-failure message naming the path, followed by two
  // carriage returns.
  EXPECT_EQ(host.errors[0].rfind("Ошибка чтения файла \"" + missing + "\"!\r\r", 0), 0u) << host.errors[0];
}

TEST(Generate, ProgressDropsUndoLogAndCache) {
  test::RecordingHost host;
  CombinationSet set(&host);
  set.Init(kCapacity);
  // With the third argument cleared, a list of combinations holding 7 is built first; then a cache
  // is saved with keys 2 and 3 and two rows are deleted, which gives undo and one log entry.
  Report(host, GenerateSet(set, Env::Real(), false, 1, "7"));
  Report(host, set.SaveCache(2, 3));
  set.DeleteRows({0, 1});
  // Reset clears what the host has recorded, so only the statuses posted from here on are checked.
  host.Reset();
  // Regenerating with the argument cleared leaves the undo, the log entry and the cache in place.
  Report(host, GenerateSet(set, Env::Real(), false, 0, ""));  // only the list changes
  EXPECT_EQ(set.Count(), kCapacity);
  EXPECT_TRUE(set.CanUndo());
  EXPECT_EQ(set.Log().size(), 1u);
  EXPECT_GT(set.Cache().Count(), 0);
  EXPECT_TRUE(host.statuses.empty());

  // With the argument set, mode 3 excluding 7 leaves C(35,5) = 324632 combinations.
  Report(host, GenerateSet(set, Env::Real(), true, 3, "7"));
  EXPECT_EQ(set.Count(), 324632);
  EXPECT_FALSE(set.CanUndo());
  EXPECT_TRUE(set.Log().empty());
  EXPECT_EQ(set.Cache().Count(), 0);
  // The cache is emptied but its keys stay: offset 2 and exclude 3 read back as 2 * 10 + 3 = 23.
  EXPECT_EQ(set.CacheOffsetKey() * 10 + set.CacheExcludeKey(), 23);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Генерация возможных комбинаций...", ""}));
}

}  // namespace
}  // namespace px
