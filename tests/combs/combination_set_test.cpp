/*
 * Exercises CombinationSet, a working list of five-number combinations with an undo snapshot, a
 * log of filters and a two-key cache, and the CombBuffer storage beneath it. Tests set a list
 * either by generating the full set with GenerateSet or by writing entries straight into Working
 * through Fill, then filter, exclude draws, delete rows, read files or pasted text, and check the
 * list, the log rows and the statuses a RecordingHost collects. Each FilterFromSnapshot here
 * follows a TakeSnapshot, and RestoreSnapshot returns to that copy. Buffers share storage when
 * copied and separate on the first write, so the full set, the undo copy and the cache keep their
 * contents.
 */
#include "combs/combination_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/archive.h"
#include "core/env.h"
#include "core/text.h"
#include "support/draws.h"
#include "support/report.h"
#include "support/fault_env.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace px {
namespace {

using test::Draw;
using test::ReadBytes;
using test::WriteBytes;
using Strings = std::vector<std::string>;
using List = std::vector<Combination>;

using test::C;

// Replaces the working list directly, with no snapshot, log row or status, so a test starts from
// exactly these entries, duplicates and order included.
void Fill(CombinationSet& set, const List& list) {
  set.Working().SetCount(0);
  for (const auto& c : list) set.Working().Append(c);
}

int Sum(const Combination& c) { return c[0] + c[1] + c[2] + c[3] + c[4]; }

TEST(CombinationSet, FiltersUndoAndLog) {
  test::RecordingHost host;
  CombinationSet set(&host);
  set.Init(kCapacity);
  Report(host, GenerateSet(set, Env::Real(), false, 0, ""));
  set.TakeSnapshot(true);
  EXPECT_EQ(host.statuses, (Strings{"Создание файла отката...", ""}));
  // 52360 is C(35,4): every combination holding 1 chooses its other four numbers from the
  // remaining 35.
  EXPECT_EQ(set.FilterFromSnapshot([](const Combination& c) { return Contains(1, c); }, false, "Числа", "1"), 52360);
  const List first = set.ToVector();
  EXPECT_EQ(set.Log(), (std::vector<LogRow>{{"Числа", "1", 52360, LogKind::Include}}));

  // The compacting form, in parallel parts, keeps what a plain loop keeps, in order.
  List expected;
  std::copy_if(first.begin(), first.end(), std::back_inserter(expected), [](auto& c) { return Sum(c) >= 60; });
  // Each worker gets one part of the snapshot, writes the entries it keeps to out and returns how
  // many; the parts are joined in worker order, as the comparison with copy_if shows.
  auto sumAtLeast60 = [](int, const Combination* list, size_t n, Combination* out) {
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
      if (Sum(list[i]) >= 60) out[k++] = list[i];
    return k;
  };
  // Each round restores the snapshot and drops its log row, so every worker count starts from the
  // same list and log.
  for (int workers : {1, 2, 3}) {
    set.TakeSnapshot(true);
    int kept = set.FilterFromSnapshotCompact(sumAtLeast60, workers, true, "Сумма", "15-59");
    EXPECT_EQ(set.ToVector(), expected) << workers;
    EXPECT_EQ(set.Log().back(), (LogRow{"Сумма", "15-59", kept, LogKind::Exclude}));
    set.RestoreSnapshot(false);
    set.RemoveLastLogRow();
  }
  // A failing part keeps the parts before it.
  set.TakeSnapshot(false);
  // With two workers the second part throws: the exception reaches the caller and only the first
  // half, 26180 of 52360 entries, stays.
  EXPECT_THROW(set.FilterFromSnapshotCompact(
                   [](int worker, const Combination* list, size_t n, Combination* out) -> size_t {
                     if (worker == 1) throw std::runtime_error("сбой");
                     std::copy(list, list + n, out);
                     return n;
                   },
                   2, false, "x", "y"),
               std::runtime_error);
  EXPECT_EQ(set.ToVector(), List(first.begin(), first.begin() + first.size() / 2));
  set.RestoreSnapshot(false);
  set.TakeSnapshot(true);
  set.FilterFromSnapshotCompact(sumAtLeast60, 2, true, "Сумма", "15-59");

  host.Reset();
  // The restore reports its progress then clears it, and leaves the log alone, which is why the
  // compact filter's row is removed by hand afterwards.
  set.RestoreSnapshot(true);
  set.RemoveLastLogRow();
  EXPECT_EQ(set.ToVector(), first);
  EXPECT_EQ(set.Log().size(), 1u);
  EXPECT_FALSE(set.CanUndo());
  EXPECT_EQ(host.statuses, (Strings{"Отмена изменений...", ""}));

  // A failing decider leaves what was kept so far, and the undo.
  int calls = 0;
  set.TakeSnapshot(false);
  // The decider answers true twice and throws on its third call, so exactly the first two entries
  // stay.
  auto failing = [&](const Combination&) { return ++calls < 3 ? true : throw std::runtime_error("сбой"); };
  EXPECT_THROW(set.FilterFromSnapshot(failing, false, "x", "y"), std::runtime_error);
  EXPECT_EQ(set.ToVector(), List(first.begin(), first.begin() + 2));
  EXPECT_TRUE(set.CanUndo());

  // Filtering an empty list returns 0 and adds no log row, so the single Include row remains.
  set.Working().SetCount(0);
  set.TakeSnapshot(false);
  EXPECT_EQ(set.FilterFromSnapshot([](const Combination&) { return true; }, false, "x", "y"), 0);
  EXPECT_EQ(set.Log().size(), 1u);
}

TEST(CombinationSet, ExcludingDrawsFromTheFullSetGivesWhatAskingEachEntryGives) {
  // Every entry's place is what the draws' places are computed as.
  CombinationSet full;
  full.Init(kCapacity);
  EXPECT_TRUE(GenerateSet(full, Env::Real(), false, 0, "").ok());
  // A freshly generated list is the shared full set, whose entries' places the draws' places are
  // computed from.
  ASSERT_TRUE(full.Working().IsFullSet());
  // A written copy is no longer the shared full set.
  CombinationSet written;
  written.Init(kCapacity);
  EXPECT_TRUE(GenerateSet(written, Env::Real(), false, 0, "").ok());
  // Writing entry 0 back with its own value still detaches the list, so written holds the same
  // entries but is asked entry by entry.
  written.Working().Set(0, written.Working()[0]);
  ASSERT_FALSE(written.Working().IsFullSet());

  DrawArchive archive;
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator picks the same 60 entries on every run.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % kCapacity; };
  for (int i = 0; i < 60; ++i) {
    Combination c = FullSet()[next()];
    std::rotate(c.begin(), c.begin() + i % 5, c.end());  // drawn order
    archive.Append(Draw(i + 1, c));
  }
  // The first and last entries cover both ends of the set, and draw 63 repeats draw 61, so one
  // entry is excluded twice.
  archive.Append(Draw(61, FullSet()[0]));
  archive.Append(Draw(62, FullSet()[kCapacity - 1]));
  archive.Append(Draw(63, FullSet()[0]));  // a draw twice
  // Pairs running past the 63 draws are included; ExcludeLastDraws keeps an undo copy, so the
  // restore brings full back to the shared full set.
  for (auto [offset, n] : {std::pair{0, 1}, {0, 3}, {0, 63}, {2, 10}, {30, 5}, {62, 1}, {5, 1000}}) {
    for (CombinationSet* s : {&full, &written}) {
      s->ExcludeLastDraws(archive, offset, n);
    }
    EXPECT_EQ(full.ToVector(), written.ToVector()) << offset << " " << n;
    EXPECT_EQ(full.Log().back(), written.Log().back());
    for (CombinationSet* s : {&full, &written}) s->RestoreSnapshot(false);
    ASSERT_TRUE(full.Working().IsFullSet());
  }
  // A draw that repeats a number matches several entries under MatchCount:
  // the full set is then asked entry by entry too.
  archive.Append(Draw(64, {1, 1, 2, 3, 4}));
  full.ExcludeLastDraws(archive, 0, 1);
  written.ExcludeLastDraws(archive, 0, 1);
  // Under MatchCount {1,1,2,3,4} fully matches every {1,2,3,4,x}, with x any of the 32 numbers
  // from 5 to 36.
  EXPECT_EQ(full.Count(), kCapacity - 32);  // {1,2,3,4,x} for each of the other 32 numbers
  EXPECT_EQ(full.ToVector(), written.ToVector());
}

TEST(CombinationSet, ExcludeLastDraws) {
  test::RecordingHost host;
  CombinationSet set(&host);
  set.Init(kCapacity);
  Report(host, GenerateSet(set, Env::Real(), false, 0, ""));
  DrawArchive archive;
  for (int i = 0; i < 12; ++i) {
    Combination c = FullSet()[static_cast<size_t>(i) * 1000 + 7];
    std::reverse(c.begin(), c.end());  // drawn order
    archive.Append(Draw(i + 1, c));
  }
  // Lists the archive positions whose sorted numbers are not found by binary search in the working
  // list, which stays sorted because it is cut from the full set.
  auto missing = [&] {
    std::vector<int> out;
    for (int p = 0; p < archive.Count(); ++p)
      if (!std::binary_search(set.Working().Data(), set.Working().Data() + set.Count(),
                              Sorted(archive.AtPosition(p).numbers)))
        out.push_back(p);
    return out;
  };
  // Offset 5 with count 3 removes the draws at positions 5, 6 and 7, while the undo copy keeps the
  // whole set.
  set.ExcludeLastDraws(archive, 5, 3);
  EXPECT_EQ(missing(), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(set.Count(), kCapacity - 3);
  EXPECT_EQ(set.Undo().Count(), kCapacity);
  EXPECT_EQ(set.Log().back(), (LogRow{"Последние тиражи", "3", kCapacity - 3, LogKind::Exclude}));
  // From the full set the draws' entries are known: no entry-by-entry progress.
  const std::string progress = "Удаление из списка комбинаций 3 последних тиражей";
  ASSERT_EQ(host.statuses.size(), 2u + 1u + 1u);
  EXPECT_EQ(host.statuses[2], progress + "...");
  EXPECT_EQ(host.statuses[3], "");
  // Any other list is asked entry by entry, with progress.
  host.statuses.clear();
  set.ExcludeLastDraws(archive, 5, 1);
  // The list is no longer the full set, so 100 percentage statuses come between the progress line
  // and the clearing one; position 5 is already gone, so the count stays.
  ASSERT_EQ(host.statuses.size(), 2u + 1u + 100u + 1u);
  EXPECT_EQ(host.statuses[3], "Удаление из списка комбинаций 1 последних тиражей ( завершено 1 % )...");
  EXPECT_EQ(set.Count(), kCapacity - 3);

  // A count past the archive's end stops at the oldest draw: positions 5 to 11 go, seven in all.
  set.ExcludeLastDraws(archive, 5, 100);
  EXPECT_EQ(missing(), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
  set.ExcludeLastDraws(archive, 12, 100);
  EXPECT_EQ(set.Count(), kCapacity - 7);
  // Past the oldest draw none is left, whatever the count.
  set.ExcludeLastDraws(archive, 40, 100);
  set.ExcludeLastDraws(archive, 13, -5);
  EXPECT_EQ(set.Count(), kCapacity - 7);
  // A negative offset counts as none.
  set.ExcludeLastDraws(archive, -3, 1);
  EXPECT_EQ(missing(), (std::vector<int>{0, 5, 6, 7, 8, 9, 10, 11}));

  // Lists read from files may repeat numbers: the answer stays MatchCount's.
  DrawArchive odd;
  for (Combination d : {C(5, 4, 3, 2, 1), C(7, 7, 8, 9, 1), C(2, 2, 2, 3, 3), C(6, 1, 2, 3, 4)}) odd.Append(Draw(1, d));
  List list, reference;
  // Entries built from the digits of i, such as {1,1,1,1,0} for i = 0, so repeats and zeros occur.
  for (int i = 0; i < 3000; ++i) list.push_back(C(i % 4 + 1, i / 4 % 4 + 1, i / 16 % 5 + 1, i / 80 % 5 + 1, i / 400 % 9));
  for (const auto& c : list)
    if (std::none_of(odd.Records().begin(), odd.Records().end(),
                     [&](const DrawRecord& d) { return MatchCount(c, d.numbers) == 5; }))
      reference.push_back(c);
  Fill(set, list);
  set.ExcludeLastDraws(odd, 0, 4);
  EXPECT_LT(reference.size(), list.size());
  EXPECT_EQ(set.ToVector(), reference);

  // Ordinary draws against such lists: repeats, numbers past 63, the draws'
  // numbers in any order.
  DrawArchive plain;
  for (Combination d : {C(5, 4, 3, 2, 1), C(36, 7, 12, 1, 30), C(6, 1, 2, 3, 4)}) plain.Append(Draw(1, d));
  list.clear();
  reference.clear();
  for (int i = 0; i < 4000; ++i) {
    Combination c = plain.At(i % 3).numbers;
    // Six of every seven groups of five get one number replaced by (i * 37) % 256, up to 255, and
    // every eleventh entry is rotated out of its order.
    c[size_t(i % 5)] = uint8_t(i / 5 % 7 == 0 ? c[size_t(i % 5)] : (i * 37) % 256);
    if (i % 11 == 0) std::rotate(c.begin(), c.begin() + 2, c.end());
    list.push_back(c);
  }
  for (const auto& c : list)
    if (std::none_of(plain.Records().begin(), plain.Records().end(),
                     [&](const DrawRecord& d) { return MatchCount(c, d.numbers) == 5; }))
      reference.push_back(c);
  Fill(set, list);
  set.ExcludeLastDraws(plain, 0, 3);
  EXPECT_GT(list.size() - reference.size(), 500u);
  EXPECT_EQ(set.ToVector(), reference);
  // The undo copy is the list exactly as filled, unsorted and with its odd values.
  set.RestoreSnapshot(false);
  EXPECT_EQ(set.ToVector(), list);
}

TEST(CombinationSet, DeleteRows) {
  CombinationSet set;
  const List list = {C(1, 2, 3, 4, 5), C(2, 3, 4, 5, 6), C(3, 4, 5, 6, 7), C(4, 5, 6, 7, 8)};
  Fill(set, list);
  // Indices may be unordered and repeated: rows 3 and 1 go once each, and the log value is 2, the
  // rows removed.
  set.DeleteRows({3, 1, 1});
  EXPECT_EQ(set.ToVector(), (List{list[0], list[2]}));
  EXPECT_EQ(set.Log().back(), (LogRow{"Выделенные комбинации", "2", 2, LogKind::Exclude}));
  set.DeleteRows({0, 1});
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.Log().back(), (LogRow{"Выделенные комбинации", "2", 0, LogKind::Exclude}));
}

TEST(CombinationSet, LcvFiles) {
  test::TempDir dir;
  test::RecordingHost host;
  CombinationSet set(&host), other(&host);
  // The list is written as ';'-separated lines in list order, CR LF after each, the duplicate
  // kept.
  const std::string path = dir.File("list.lcv"), bytes = "3;7;12;25;36\r\n36;1;2;35;18\r\n3;7;12;25;36\r\n";
  Fill(set, {C(3, 7, 12, 25, 36), C(36, 1, 2, 35, 18), C(3, 7, 12, 25, 36)});
  ASSERT_TRUE(Report(host, set.WriteFile(Env::Real(), path)));
  EXPECT_EQ(ReadBytes(path), bytes);
  ASSERT_TRUE(Report(host, other.ReadFile(Env::Real(), path)));
  EXPECT_EQ(other.ToVector(), set.ToVector());

  // Only the last line is taken, with spaces, a comma and a bare LF accepted; the four-number,
  // comment, six-number and non-numeric lines count as skipped, the empty one does not.
  WriteBytes(dir.File("a.lcv"), "1;2;3;4\r\n# список\r\n1;2;3;4;5;6\r\n\r\n1;x;3;4;5\r\n 7 , 8;9;10;11 \n");
  ASSERT_TRUE(Report(host, other.ReadFile(Env::Real(), dir.File("a.lcv"))));
  EXPECT_EQ(other.ToVector(), (List{C(7, 8, 9, 10, 11)}));
  EXPECT_EQ(other.SkippedLines(), 4);
  EXPECT_EQ(other.LastReadCount(), 1);
  // No combination in the file: the list stays.
  WriteBytes(dir.File("b.lcv"), "1;2;3;4\r\nКомментарий\r\n");
  ASSERT_TRUE(Report(host, other.ReadFile(Env::Real(), dir.File("b.lcv"))));
  EXPECT_EQ(other.ToVector(), (List{C(7, 8, 9, 10, 11)}));
  EXPECT_EQ(other.SkippedLines(), 2);
  EXPECT_EQ(other.LastReadCount(), 0);
  EXPECT_TRUE(host.errors.empty());

  test::FaultEnv env;
  // The write fails partway through, and the file still holds its earlier bytes.
  env.failWriteAfter = 4;
  EXPECT_FALSE(Report(host, other.WriteFile(env, path)));
  EXPECT_EQ(ReadBytes(path), bytes);
  env.failRead = true;
  EXPECT_FALSE(Report(host, set.ReadFile(env, path)));
  EXPECT_EQ(set.Count(), 3);  // a failed read keeps the list
  // Each failure reaches the host as one error: the message with the path, two CR characters, then
  // the cause.
  EXPECT_EQ(host.errors, (Strings{"Ошибка записи в файл \"" + path + "\"!\r\rНедостаточно места на диске",
                                  "Ошибка чтения файла \"" + path + "\"!\r\rОшибка ввода-вывода"}));
}

TEST(CombinationSet, DamagedListLinesAreSkippedNotTaken) {
  test::TempDir dir;
  test::RecordingHost host;
  CombinationSet set(&host);
  Fill(set, {C(1, 2, 3, 4, 5)});
  // Values out of range, repeated, not whole, too large for a byte; the
  // order of a valid line stays as written.
  const std::string damaged = "40;41;42;43;44\r\n0;0;0;0;0\r\n7;7;8;9;10\r\n1;2;3;4;5.5\r\n300;1;2;3;4\r\n-1;2;3;4;5\r\n";
  // Of seven lines only the last is valid; it replaces the list with its numbers in the written
  // order 36, 1, 2, 35, 18.
  WriteBytes(dir.File("mixed.lcv"), damaged + "36;1;2;35;18\r\n");
  ASSERT_TRUE(Report(host, set.ReadFile(Env::Real(), dir.File("mixed.lcv"))));
  EXPECT_EQ(set.ToVector(), (List{C(36, 1, 2, 35, 18)}));
  EXPECT_EQ(set.SkippedLines(), 6);

  // A file of damaged lines alone reads without error and leaves the list as it was.
  WriteBytes(dir.File("garbage.lcv"), damaged);
  ASSERT_TRUE(Report(host, set.ReadFile(Env::Real(), dir.File("garbage.lcv"))));
  EXPECT_EQ(set.ToVector(), (List{C(36, 1, 2, 35, 18)}));
  EXPECT_EQ(set.SkippedLines(), 6);

  // Generation from such a file takes no damaged line either.
  Report(host, GenerateSet(set, Env::Real(), false, 4, dir.File("mixed.lcv")));
  EXPECT_EQ(set.ToVector(), (List{C(36, 1, 2, 35, 18)}));
  EXPECT_EQ(set.SkippedLines(), 6);
  Report(host, GenerateSet(set, Env::Real(), false, 2, "1;2;3;4;5"));
  EXPECT_EQ(set.SkippedLines(), 0);

  // Pasting: damaged five-word lines are skipped; nothing left keeps the list.
  ASSERT_TRUE(Report(host, set.Paste("40 41 42 43 44\r\n09 08 07 06 05\r\n7 7 8 9 10\r\n")));
  // Leading zeros are accepted: 09 08 07 06 05 becomes 9, 8, 7, 6, 5 in that order.
  EXPECT_EQ(set.ToVector(), (List{C(9, 8, 7, 6, 5)}));
  EXPECT_EQ(set.SkippedLines(), 2);
  bool pasted = true;
  // With every line damaged the paste still reports success, sets pasted to false and keeps the
  // list.
  EXPECT_TRUE(Report(host, set.Paste("0 0 0 0 0\r\n1 2 3 4 99\r\n", &pasted)));
  EXPECT_FALSE(pasted);
  EXPECT_EQ(set.ToVector(), (List{C(9, 8, 7, 6, 5)}));
  EXPECT_EQ(set.SkippedLines(), 2);
  EXPECT_FALSE(set.CanUndo());
  EXPECT_TRUE(host.errors.empty());
}

TEST(CombinationSet, ClipboardAndPaste) {
  test::RecordingHost host;
  CombinationSet set(&host);
  Fill(set, {C(3, 7, 12, 25, 36), C(1, 2, 3, 4, 5), C(9, 8, 7, 6, 5)});
  // Rows come out in index order whatever the selection order, each number two digits wide, CR LF
  // after each row.
  EXPECT_EQ(set.ClipboardText({2, 0}), "03 07 12 25 36\r\n09 08 07 06 05\r\n");
  // The entries hold 3, 7, 12, 25, 36, then new 1, 2, 4, 5, then new 9, 8, 6: twelve distinct
  // numbers.
  EXPECT_EQ(DistinctNumbersText(set), "В текущем списке комбинаций содержится 12 уникальных номеров");

  set.AddLogRow(true, "Сумма", "15");
  // Space, dash and ';' separators and LF or CR LF endings are all read; a paste replaces the
  // list, empties the log and leaves nothing to undo.
  ASSERT_TRUE(Report(host, set.Paste("01 02 03 04 05\r\n6-7-8-9-10\n11;12;13;14;15\r\n")));
  const List pasted = {C(1, 2, 3, 4, 5), C(6, 7, 8, 9, 10), C(11, 12, 13, 14, 15)};
  EXPECT_EQ(set.ToVector(), pasted);
  EXPECT_TRUE(set.Log().empty());
  EXPECT_FALSE(set.CanUndo());

  // An empty line among valid ones fails and the list of before comes back.
  set.AddLogRow(true, "Сумма", "15");
  // The empty middle line fails the whole paste: the previously pasted list comes back and the log
  // row added since stays.
  EXPECT_FALSE(Report(host, set.Paste("1 2 3 4 5\r\n\r\n6 7 8 9 10")));
  EXPECT_EQ(host.errors, (Strings{"Некорректная комбинация: \"\"!"}));
  EXPECT_EQ(set.ToVector(), pasted);
  EXPECT_EQ(set.Log().size(), 1u);
  EXPECT_FALSE(set.CanUndo());
}

TEST(CombinationSet, FindInArchive) {
  DrawArchive archive;
  archive.Append(Draw(1, {1, 2, 3, 4, 6}, "01/01/2020"));
  for (int i = 0; i < 30; ++i) archive.Append(Draw(100 + i, i % 2 ? C(5, 4, 3, 2, 1) : C(1, 2, 3, 4, 5)));
  archive.Append(Draw(200, {7, 8, 9, 10, 11}));

  const std::string head = "Выделенная комбинация найдена в следующих тиражах:\r\n\r\n";
  // Order is ignored, so {3,1,2,5,4} matches all thirty draws from 100 to 129.
  std::string text = FindInArchiveText(archive, C(3, 1, 2, 5, 4));
  ASSERT_EQ(text.substr(0, head.size()), head);
  auto lines = SplitAny(text.substr(head.size()), "\n", false);
  // Matches are listed from the newest, At(30), down to At(5): 26 lines split on LF, each but the
  // last ending in CR.
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], DrawDescription(archive.At(30)) + "\r");
  EXPECT_EQ(lines[25], DrawDescription(archive.At(5)));
  EXPECT_EQ(FindInArchiveText(archive, C(6, 4, 3, 2, 1)), head + DrawDescription(archive.At(0)));
  EXPECT_EQ(FindInArchiveText(archive, C(1, 2, 3, 4, 7)), "Выделенная комбинация не найдена в архиве тиражей!");
}

// Whether the cache gave the list; a failure is told to the host.
bool Loaded(test::RecordingHost& host, CombinationSet& set, int offsetKey, int excludeKey) {
  bool loaded = false;
  Report(host, set.LoadCache(offsetKey, excludeKey, &loaded));
  return loaded;
}

TEST(CombinationSet, CacheKeys) {
  test::RecordingHost host;
  CombinationSet set(&host);
  const List list = {C(1, 2, 3, 4, 5), C(2, 3, 4, 5, 6)};
  Fill(set, list);
  // Nothing has been cached yet, so even the keys -1, -1 load nothing.
  EXPECT_FALSE(Loaded(host, set, -1, -1));
  Report(host, set.SaveCache(3, 1));
  EXPECT_EQ(host.statuses, (Strings{"Создание буфера комбинаций...", ""}));
  set.DeleteRows({0});
  Report(host, set.SaveCache(3, 1));  // unchanged keys copy nothing
  // A load needs both keys to match; with either one different the one-entry working list stays.
  EXPECT_FALSE(Loaded(host, set, 3, 2));
  EXPECT_FALSE(Loaded(host, set, 4, 1));
  EXPECT_EQ(set.Count(), 1);
  EXPECT_TRUE(Loaded(host, set, 3, 1));
  EXPECT_EQ(set.ToVector(), list);
  EXPECT_EQ(host.statuses[host.statuses.size() - 2], "Загрузка буфера комбинаций...");

  // The cached list is emptied while keys 3 and 1 stay, read here as 31, yet a load with them
  // gives nothing.
  set.EmptyCacheKeepKeys();
  EXPECT_EQ(set.CacheOffsetKey() * 10 + set.CacheExcludeKey(), 31);
  EXPECT_FALSE(Loaded(host, set, 3, 1));
  Report(host, set.SaveCache(3, 2));
  EXPECT_EQ(set.Cache().Count(), 2);
  set.InvalidateCache();
  EXPECT_EQ(set.CacheOffsetKey(), -1);
  EXPECT_EQ(set.CacheExcludeKey(), -1);
  EXPECT_FALSE(Loaded(host, set, 3, 2));
}

}  // namespace
}  // namespace px

namespace px {
namespace {

// Copies share storage until written: a write to one never shows in another,
// and the shared full set is never written through a generated list.
TEST(CombBuffer, CopiesShareUntilWritten) {
  CombinationSet set;
  set.Init(kCapacity);
  EXPECT_TRUE(GenerateSet(set, Env::Real(), false, 0, "").ok());
  const Combination first = FullSet()[0];
  // Writing entry 0 of a generated list detaches it from the shared full set, which keeps its
  // first entry, while the other entries read the same.
  set.Working().Set(0, {36, 35, 34, 33, 32});
  EXPECT_EQ(FullSet()[0], first);
  EXPECT_EQ(set.Working()[0], (Combination{36, 35, 34, 33, 32}));
  EXPECT_EQ(set.Working()[1], FullSet()[1]);

  CombBuffer a;
  for (int i = 1; i <= 5; ++i) a.Append({uint8_t(i), 2, 3, 4, 5});
  CombBuffer b;
  b.CopyFrom(a);
  EXPECT_TRUE(b.SharesStorageWith(a));
  b.Append({9, 9, 9, 9, 9});
  EXPECT_FALSE(b.SharesStorageWith(a));
  EXPECT_EQ(a.Count(), 5);
  EXPECT_EQ(b.Count(), 6);
  EXPECT_EQ(b[4], a[4]);
  CombBuffer c;
  c.CopyFrom(a);
  // With 2 as the new count only the first two entries stay counted.
  c.Resize(3, 2);  // keeps what stays counted
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c[1], a[1]);
  c.MutableData()[0] = {7, 7, 7, 7, 7};
  EXPECT_EQ(a[0], (Combination{1, 2, 3, 4, 5}));
  c.CopyFrom(a);
  c.Release();
  EXPECT_EQ(a.Count(), 5);
  EXPECT_EQ(a[2], (Combination{3, 2, 3, 4, 5}));

  // The undo and the cache hold the list they were given, whatever working does next.
  set.TakeSnapshot(false);
  ASSERT_TRUE(set.SaveCache(1, 2).ok());
  set.Working().Set(1, {1, 1, 1, 1, 1});
  EXPECT_EQ(set.Undo()[1], FullSet()[1]);
  EXPECT_EQ(set.Cache()[1], FullSet()[1]);
  bool loaded = false;
  ASSERT_TRUE(set.LoadCache(1, 2, &loaded).ok());
  EXPECT_TRUE(loaded);
  EXPECT_EQ(set.Working()[1], FullSet()[1]);
  EXPECT_EQ(set.Working()[0], (Combination{36, 35, 34, 33, 32}));
}

}  // namespace
}  // namespace px
