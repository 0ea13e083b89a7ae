/*
 * Tests Ratings, which adds up checked stakes per comment and keeps them as fixed-size binary
 * entries in a rating file. The totals per comment are stake count, total matches, a histogram
 * over 0..5 matches, and profit. A StakeStore holds the stakes, and CheckStakes checks them
 * against a DrawArchive and adds each to the entry whose comment matches ignoring case. A pending
 * mark file next to the rating records that checked stakes may not yet be saved; Load, Recover and
 * Rebuild settle that debt at a later start. FaultEnv makes opens, renames or flushes fail, to
 * show that a failed save leaves the earlier file and keeps the mark. Other tests cover run
 * batching, cell text, CSV, sorting and saturation of damaged entries.
 */
#include "stakes/ratings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/frame_access.h"
#include "core/archive.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "support/draws.h"
#include "support/number_sets.h"
#include "support/fault_env.h"
#include "frame/frame.h"
#include "support/recording_host.h"
#include "support/report.h"
#include "support/temp_dir.h"

namespace px {
namespace {

using test::Set;

using test::Draw;
using test::FaultEnv;
using test::ReadBytes;
using test::Counted;
using test::RecordingHost;
using test::TempDir;
using test::WriteBytes;

// Amounts are in ten-thousandths: 10000 shows as 1.00. Two matches return the cost, three pay
// 25.00 and five pay 100000.00.
TConfigData UnitPrizes() {
  TConfigData c;
  c.Cost = 10000;
  c.Profits = {{0, 0}, {1, 0}, {2, 10000}, {3, 250000}, {4, 5000000}, {5, 1000000000}};
  return c;
}

// A stake already checked against draw 7, for passing straight to AddStake without a store or an
// archive.
StakeRecord Checked(std::string comment, int matches, Currency profit) {
  StakeRecord r;
  r.kind = uint8_t(StakeKind::Scenario);
  r.drawNumber = 7;
  r.checked = 1;
  r.matches.count = matches;
  r.profit = profit;
  r.comment = std::move(comment);
  return r;
}

// matched is set from the histogram as the sum of k · histogram[k], as checking would leave it.
// For example, {40, 40, 15, 2, 2, 1} gives 40 + 30 + 6 + 8 + 5 = 89.
RatingEntry Entry(std::string comment, int32_t stakes, std::array<int32_t, 6> histogram, Currency profit) {
  RatingEntry e;
  e.comment = std::move(comment);
  e.stakes = stakes;
  e.histogram = histogram;
  for (size_t k = 0; k < 6; ++k) e.matched += int32_t(k) * histogram[k];
  e.profit = profit;
  return e;
}

std::vector<std::string> Comments(const std::vector<RatingEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.comment);
  return out;
}

// Fails the checking pass at its first progress report, after one stake.
class FailingProgressHost final : public Host {
 public:
  RecordingHost inner;
  void SetStatusText(const std::string& text) override {
    if (text.find("завершено") != std::string::npos) throw Error("Сбой");
    inner.SetStatusText(text);
  }
  void ShowError(const std::string& text) override { inner.ShowError(text); }
  void ShowInfo(const std::string& text) override { inner.ShowInfo(text); }
  void ShowWarning(const std::string& text) override { inner.ShowWarning(text); }
  bool AskYesNo(const std::string& text) override { return inner.AskYesNo(text); }
};

// Each test gets an empty temporary directory, and path is the rating file inside it.
class RatingsTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingHost host;
  std::string path = RatingsPath(dir.Path());
};

// Draw 10 is {1..5}, so the three stakes get 5, 3 and 0 matches. The first two comments differ
// only in case, including Ё against ё; the third uses Е.
TEST_F(RatingsTest, CommentsDifferingInCaseShareOneEntryThroughChecking) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  const TConfigData config = UnitPrizes();
  ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Scenario, 10, Set({1, 2, 3, 4, 5}), 0, "Ёлка: Line A", config), 1)));
  ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Scenario, 10, Set({1, 2, 3, 6, 7}), 0, "ёЛКА: line a", config), 1)));
  ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Scenario, 10, Set({8, 9, 10, 6, 7}), 0, "Елка: line a", config), 1)));
  DrawArchive archive;
  archive.Append(Draw(10, {1, 2, 3, 4, 5}));

  Ratings ratings(Env::Real(), host, dir.Path());
  // All three stakes are due, and all three are checked in one pass.
  EXPECT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 3);
  ASSERT_EQ(ratings.Count(), 2u);  // Е and Ё are different letters
  const RatingEntry* e = ratings.Find("ЁЛКА: LINE A");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->comment, "Ёлка: Line A");  // the first stake names the entry
  EXPECT_EQ(e->stakes, 2);
  // The 5 and the 3 matches of the two stakes that share the entry.
  EXPECT_EQ(e->matched, 8);
  EXPECT_EQ(e->histogram, (std::array<int32_t, 6>{0, 0, 0, 1, 0, 1}));
  // The five-match and three-match prizes, less two stake costs.
  EXPECT_EQ(e->profit, 1000000000 + 250000 - 2 * 10000);
  // Checked stakes reach the file at once.
  EXPECT_EQ(ReadBytes(path).size(), 2 * kRatingEntrySize);
  // Slot 5 of the panel shows the number of rating entries.
  EXPECT_EQ(host.panel[5], "Рейтинг: 2");
  // A second pass checks nothing and leaves the rating alone.
  EXPECT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 0);
  EXPECT_EQ(ratings.Find("ёлка: line a")->stakes, 2);
}

// The first session saves A with one stake. The second session checks A and B while renames onto
// the rating file fail. A real start afterwards must add both of them from the stakes file.
TEST_F(RatingsTest, StakesCheckedWhileTheSaveFailsReachTheRatingAtTheNextStart) {
  FaultEnv env;
  const TConfigData config = UnitPrizes();
  DrawArchive archive;
  archive.Append(Draw(10, {1, 2, 3, 4, 5}));
  {
    StakeStore store(env, host, dir.Path());
    ASSERT_TRUE(Report(host, store.Load()));
    ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 4, 5}), 0, "A", config), 1)));
    Ratings ratings(env, host, dir.Path());
    ASSERT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 1);
    ASSERT_TRUE(Report(host, ratings.Save()));
  }
  // The bytes of the last good save, to show that the failed save leaves them as they are.
  const std::string saved = ReadBytes(path);
  {
    StakeStore store(env, host, dir.Path());
    ASSERT_TRUE(Report(host, store.Load()));
    ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 6, 7}), 0, "A", config), 1)));
    ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({8, 9, 10, 11, 12}), 0, "B", config), 1)));
    Ratings ratings(env, host, dir.Path());
    Report(host, ratings.Load());
    // Only renames onto the rating file fail; the stake store still writes, so the two stakes are
    // marked checked in it.
    env.failRename = true;
    env.only = path;
    EXPECT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 2);
    EXPECT_EQ(host.errors.back(), "Ошибка записи в файл рейтинга!\r\rОтказано в доступе");
    EXPECT_EQ(ReadBytes(path), saved);
    // The mark stays, because the store now holds checked stakes that the saved rating lacks.
    EXPECT_TRUE(env.Exists(RatingsPendingPath(dir.Path())));
  }
  // The next start: nothing is left to check, yet the rating gets both stakes.
  env.failRename = false;
  // This start uses the real file system. The store already shows every stake as checked, so only
  // Recover, seeing the mark, can bring the missing stakes into the rating.
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  Ratings ratings(Env::Real(), host, dir.Path());
  Report(host, ratings.Load());
  EXPECT_TRUE(Report(host, ratings.Recover(store)));
  EXPECT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 0);
  ASSERT_NE(ratings.Find("A"), nullptr);
  ASSERT_NE(ratings.Find("B"), nullptr);
  EXPECT_EQ(ratings.Find("A")->stakes, 2);
  // A's two stakes, with 5 and 3 matches.
  EXPECT_EQ(ratings.Find("A")->histogram, (std::array<int32_t, 6>{0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(ratings.Find("B")->stakes, 1);
  // Recover removes the mark once the rating holds every checked stake.
  EXPECT_FALSE(Env::Real().Exists(RatingsPendingPath(dir.Path())));
  Ratings back(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, back.Read()));
  EXPECT_EQ(back.Count(), 2u);
  // Nothing owed: a later start leaves the rating alone.
  EXPECT_TRUE(Report(host, ratings.Recover(store)));
  EXPECT_EQ(ratings.Find("A")->stakes, 2);

  // Without room even for the mark, nothing is checked and nothing is lost.
  ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 13, 14, 15}), 0, "B", config), 1)));
  FaultEnv full;
  full.failOpen = true;
  // Only the mark fails to open. Without it no debt could be recorded, so blocked must leave the
  // stake unchecked in the store.
  full.only = RatingsPendingPath(dir.Path());
  Ratings blocked(full, host, dir.Path());
  Report(host, blocked.Load());
  EXPECT_EQ(Counted(host, [&](int* n) { return blocked.CheckStakes(store, archive, config, n); }), 0);
  // The stake is still due, so a rating that can write the mark checks it.
  EXPECT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 1);
  EXPECT_EQ(ratings.Find("B")->stakes, 2);
}

TEST_F(RatingsTest, DuringARunTheRatingIsWrittenOncePerPassWaitsForTheDiskAtTheEndAndACrashLosesNothing) {
  FaultEnv env;
  const TConfigData config = UnitPrizes();
  DrawArchive archive;
  archive.Append(Draw(10, {1, 2, 3, 4, 5}));
  const std::string pending = RatingsPendingPath(dir.Path());
  // Counts lazy writes to files named path plus a suffix, the temporaries a save renames over the
  // rating. Writes to the rating itself are not counted.
  auto written = [&] {
    return std::count_if(env.lazyWrites.begin(), env.lazyWrites.end(),
                         [&](const std::string& p) { return p.rfind(path + ".", 0) == 0; });
  };
  {
    StakeStore store(env, host, dir.Path());
    ASSERT_TRUE(Report(host, store.Load()));
    Ratings ratings(env, host, dir.Path());
    // Within a run, checking adds to the rating in memory and writes the mark, but does not save.
    ratings.BeginRun();
    // One pass of three checks, each reaching the rating: nothing is written
    // yet, and the mark keeps the stakes owed.
    for (const char* comment : {"A", "B", "C"}) {
      // Each stake shares three numbers with draw 10 and gets its own entry.
      ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 6, 7}), 0, comment, config), 1)));
      ASSERT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 1);
    }
    EXPECT_EQ(ratings.Find("C")->stakes, 1);
    EXPECT_EQ(written(), 0);
    EXPECT_FALSE(env.Exists(path));
    EXPECT_TRUE(env.Exists(pending));
    // The end of the pass: one write through a temporary file, no wait, and
    // the mark stays until the run ends.
    ASSERT_TRUE(Report(host, ratings.SyncRun()));
    EXPECT_EQ(written(), 1);
    EXPECT_EQ(std::count(env.lazyWrites.begin(), env.lazyWrites.end(), path), 0);  // renamed over it
    EXPECT_TRUE(env.syncs.empty());
    EXPECT_TRUE(env.Exists(pending));
    Ratings onDisk(Env::Real(), host, dir.Path());
    ASSERT_TRUE(Report(host, onDisk.Read()));
    // The file written by SyncRun is whole: a fresh reader finds all three entries.
    EXPECT_EQ(onDisk.Count(), 3u);
    // A pass with nothing checked writes nothing.
    ASSERT_TRUE(Report(host, ratings.SyncRun()));
    EXPECT_EQ(written(), 1);
    // The end of the run: one wait, and the mark goes.
    ASSERT_TRUE(Report(host, ratings.EndRun()));
    EXPECT_EQ(env.syncs, std::vector<std::string>{path});
    EXPECT_FALSE(env.Exists(pending));
    // The next run checks once and "crashes" before its end: the mark is
    // there for the next start.
    ratings.BeginRun();
    ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 4, 7}), 0, "A", config), 1)));
    ASSERT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 1);
    EXPECT_TRUE(env.Exists(pending));
  }
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  Ratings restarted(Env::Real(), host, dir.Path());
  Report(host, restarted.Load());
  // At restart the mark leads Recover to rebuild from the store. A then holds its stake from the
  // first run and the one from the unfinished run.
  EXPECT_TRUE(Report(host, restarted.Recover(store)));
  ASSERT_NE(restarted.Find("A"), nullptr);
  EXPECT_EQ(restarted.Find("A")->stakes, 2);
  EXPECT_FALSE(Env::Real().Exists(pending));

  // A sync that fails is told, and the stakes stay owed.
  FaultEnv failing;
  Ratings ratings(failing, host, dir.Path());
  Report(host, ratings.Load());
  ratings.BeginRun();
  ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 4, 8}), 0, "D", config), 1)));
  ASSERT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 1);
  // Only the flush of the rating file fails, which is the wait EndRun performs.
  failing.failFlush = true;
  failing.only = path;
  EXPECT_FALSE(Report(host, ratings.EndRun()));
  EXPECT_EQ(host.errors.back(), "Ошибка записи в файл рейтинга!\r\rОшибка ввода-вывода");
  // The mark stays, so a later start can still recover these stakes.
  EXPECT_TRUE(Env::Real().Exists(pending));
  // Out of the run, saves wait for the disk again.
  failing.failFlush = false;
  const size_t lazy = failing.lazyWrites.size();
  // Outside a run, Sort saves by waiting for the disk, not by a lazy write, and that save clears
  // the mark.
  EXPECT_TRUE(Report(host, ratings.Sort()));
  EXPECT_EQ(failing.lazyWrites.size(), lazy);
  EXPECT_FALSE(Env::Real().Exists(pending));
}

TEST_F(RatingsTest, PartlyFailedCheckingStillSavesWhatWasChecked) {
  FailingProgressHost failing;
  // The store reports through the failing host as well, so the pass stops at its first progress
  // message.
  StakeStore store(Env::Real(), failing, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  const TConfigData config = UnitPrizes();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 4, 5}), 0, "A", config), 1)));
  DrawArchive archive;
  archive.Append(Draw(10, {1, 2, 3, 4, 5}));

  Ratings ratings(Env::Real(), failing, dir.Path());
  const int checked = Counted(failing, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); });
  ASSERT_FALSE(failing.inner.errors.empty());
  // The exact count depends on where the throw lands, between one and two of the three stakes.
  ASSERT_GE(checked, 1);
  ASSERT_LT(checked, 3);
  Ratings back(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, back.Read()));
  ASSERT_EQ(back.Count(), 1u);
  // The rating file holds exactly the stakes checked before the failure.
  EXPECT_EQ(back.Entries()[0].stakes, checked);
}

TEST_F(RatingsTest, AddStakeCreatesAndIgnores) {
  Ratings ratings(Env::Real(), host, dir.Path());
  // A stake with -1 matches adds nothing and creates no entry.
  ratings.AddStake(Checked("X", -1, -10000));
  EXPECT_EQ(ratings.Count(), 0u);
  ratings.AddStake(Checked("Ставка", 0, -10000));
  ASSERT_EQ(ratings.Count(), 1u);
  const RatingEntry& e = ratings.Entries()[0];
  EXPECT_EQ(e.stakes, 1);
  EXPECT_EQ(e.matched, 0);
  EXPECT_EQ(e.histogram, (std::array<int32_t, 6>{1, 0, 0, 0, 0, 0}));
  // Column 4 shows the total profit: -10000 shows as -1.00.
  EXPECT_EQ(RatingCellText(e, 4, 1), "-1.00");
  // One change is waiting for a save.
  EXPECT_EQ(ratings.Unsaved(), 1);
}

// The layout is one length byte, then the cp1251 comment from byte 1. Then come int32 stakes at
// 256, int32 matched at 260, six int32 histogram counts from 264, and an int64 profit at 288, all
// little-endian.
TEST_F(RatingsTest, FileEntriesReadBackFieldByField) {
  // Built by hand at the documented offsets.
  std::string bytes(kRatingEntrySize, '\0');
  const std::string comment = Utf8ToCp1251("Строка 1 @ EXCL:3");
  bytes[0] = static_cast<char>(comment.size());
  std::copy(comment.begin(), comment.end(), bytes.begin() + 1);
  // Writes v little-endian in width bytes, low byte first.
  auto put = [&](size_t at, uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(256, 70000, 4);
  put(260, 123456, 4);
  for (size_t k = 0; k < 6; ++k) put(264 + 4 * k, 1000 * k + 7, 4);
  // The two's-complement bytes of a negative profit.
  put(288, static_cast<uint64_t>(int64_t(-98765432109)), 8);
  WriteBytes(path, bytes + bytes);
  // 70000 is 0x11170, so its low byte is 112; setting that byte to 1 gives 70000 - 112 + 1.
  bytes[256] = 1;  // second entry differs
  WriteBytes(path, ReadBytes(path).substr(0, kRatingEntrySize) + bytes);

  Ratings ratings(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, ratings.Read()));
  ASSERT_EQ(ratings.Count(), 2u);
  const RatingEntry& e = ratings.Entries()[0];
  EXPECT_EQ(e.comment, "Строка 1 @ EXCL:3");
  EXPECT_EQ(e.stakes, 70000);
  EXPECT_EQ(e.matched, 123456);
  EXPECT_EQ(e.histogram, (std::array<int32_t, 6>{7, 1007, 2007, 3007, 4007, 5007}));
  EXPECT_EQ(e.profit, -98765432109);
  EXPECT_EQ(ratings.Entries()[1].stakes, 70000 - 112 + 1);  // only the low byte was changed

  // Writing gives the same bytes back.
  std::string encoded(kRatingEntrySize, 'x');
  // Encoding must reproduce the decoded bytes exactly, including the zero padding after the
  // comment.
  EncodeRatingEntry(e, encoded.data());
  EXPECT_EQ(encoded, ReadBytes(path).substr(0, kRatingEntrySize));
}

TEST_F(RatingsTest, LongCommentsAreCutToTheEntry) {
  Ratings ratings(Env::Real(), host, dir.Path());
  std::string longer;
  // Each Я is one byte in cp1251, so the comment is 300 bytes, longer than an entry holds.
  for (int i = 0; i < 300; ++i) longer += "Я";
  ratings.AddStake(Checked(longer, 1, 0));
  ASSERT_TRUE(Report(host, ratings.Save()));
  ratings.AddStake(Checked(longer, 1, 0));
  // After the save the second stake still reaches the one entry, so the lookup matches the long
  // comment against the cut one.
  EXPECT_EQ(ratings.Count(), 1u);
  Ratings back(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, back.Read()));
  // The saved comment is cut to exactly kRatingCommentBytes bytes.
  EXPECT_EQ(Utf8ToCp1251(back.Entries()[0].comment).size(), kRatingCommentBytes);
  EXPECT_NE(back.Find(longer), nullptr);
}

TEST_F(RatingsTest, TornFileIsReadWholeAndRepairedByTheWritersStartAfterACopy) {
  // Two whole entries followed by three stray bytes, standing for a write that was cut short.
  const std::string torn =
      EncodeRatingEntries({Entry("B", 2, {2, 0, 0, 0, 0, 0}, 0), Entry("A", 1, {1, 0, 0, 0, 0, 0}, 0)}) + "abc";
  WriteBytes(path, torn);
  Ratings ratings(Env::Real(), host, dir.Path());
  // Read only reads: it keeps the whole entries, records the damage and changes no file.
  EXPECT_TRUE(Report(host, ratings.Read()));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(ratings.Damage(), "неполная запись в конце файла (3 байт)");
  EXPECT_EQ(Comments(ratings.Entries()), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(ReadBytes(path), torn);

  FaultEnv env;
  env.now = std::chrono::system_clock::from_time_t(0);
  // Load, unlike Read, repairs the file: it copies it to a .bak backup, rewrites only the whole
  // entries and warns once.
  Ratings loaded(env, host, dir.Path());
  EXPECT_TRUE(Report(host, loaded.Load()));
  EXPECT_TRUE(loaded.Damage().empty());
  std::string backup;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().extension() == ".bak") backup = e.path().string();
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(ReadBytes(backup), torn);
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_EQ(host.warnings[0], "Файл рейтинга поврежден: неполная запись в конце файла (3 байт).\r\rВсе полные записи "
                              "(2) сохранены, исходный файл скопирован в \"" + backup + "\".");
  std::vector<RatingEntry> saved;
  DecodeRatingEntries(ReadBytes(path), saved);
  // The rewritten file holds exactly the entries that were loaded.
  EXPECT_EQ(saved, loaded.Entries());
  EXPECT_EQ(saved.size(), 2u);
}

TEST_F(RatingsTest, ATornFileIsNotRewrittenWhenItsCopyFails) {
  const std::string torn = EncodeRatingEntries({Entry("A", 1, {1, 0, 0, 0, 0, 0}, 0)}) + "abc";
  WriteBytes(path, torn);
  FaultEnv env;
  env.failOpen = true;
  // Only paths containing .bak fail to open, so the backup copy fails.
  env.only = ".bak";
  Ratings ratings(env, host, dir.Path());
  Report(host, ratings.Load());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Ошибка записи в файл рейтинга!\r\rОтказано в доступе");
  EXPECT_TRUE(host.warnings.empty());
  // Without a backup, Load leaves the torn file untouched and reports an error, not the repair
  // warning.
  EXPECT_EQ(ReadBytes(path), torn);
  ratings.AddStake(Checked("A", 2, 0));
  // Saves are refused too while the torn file has no copy, and the change stays unsaved.
  EXPECT_FALSE(Report(host, ratings.Save()));
  EXPECT_EQ(ReadBytes(path), torn);
  EXPECT_EQ(ratings.Unsaved(), 1);
  // Once the copy can be made the save goes through.
  env.failOpen = false;
  EXPECT_TRUE(Report(host, ratings.Save()));
  // Once the backup exists, the save replaces the file with the one entry.
  EXPECT_EQ(ReadBytes(path).size(), kRatingEntrySize);
}

// A stakes file the same command has just repaired is no source for the
// rating: its mark stays until a sound file pays the debt, or the person
// agrees to rebuild at once.
TEST_F(RatingsTest, RecoverDoesNotRebuildFromAStakesFileJustRepaired) {
  const TConfigData config = UnitPrizes();
  // Two stakes checked, the rating saved with one of them, and one stake
  // still to check.
  std::string stakes(3 * kStakeRecordSize, '\0');
  for (int i = 0; i < 3; ++i) {
    StakeRecord r = MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 4, 5}), 0, "A", config);
    if (i < 2) {
      r.checked = 1;
      r.matches.count = 3;
    }
    EncodeStakeRecord(r, stakes.data() + size_t(i) * kStakeRecordSize);
  }
  const std::string stakesPath = StakesPath(dir.Path()), pending = RatingsPendingPath(dir.Path());
  // The rating holds only one of the two checked stakes, and the empty pending file marks that
  // debt.
  const std::string behind = EncodeRatingEntries({Entry("A", 1, {0, 0, 0, 1, 0, 0}, 0)});
  WriteBytes(pending, "");
  // Reads the rating file afresh; -1 means there is no entry A.
  auto rated = [&] {
    Ratings back(Env::Real(), host, dir.Path());
    Report(host, back.Read());
    return back.Find("A") ? back.Find("A")->stakes : -1;
  };

  // As the tool (no question) and the program (asked, the answer is no)
  // start: the stakes file repaired, then the rating.
  for (bool ask : {false, true}) {
    SCOPED_TRACE(ask);
    // The trailing bytes make opening the stakes file repair it, and the rating is loaded after
    // that repair.
    WriteBytes(stakesPath, stakes + "torn");
    WriteBytes(path, behind);
    host.Reset();
    TFormMain frame(host, Env::Real(), dir.Path(), dir.File(kDataBaseName), {});
    ASSERT_TRUE(frame.OpenStakes(TTemplateMain::Failure::Report));
    StakeStore& store = test::StakesOf(frame);
    ASSERT_TRUE(store.Repaired());
    frame.LoadRatings(ask);
    Ratings& ratings = test::RatingsOf(frame);
    // Behind stays set: after a repair the rating is not rebuilt by itself, and its one stake is
    // kept.
    EXPECT_TRUE(ratings.Behind());
    EXPECT_EQ(ratings.Find("A")->stakes, 1);
    EXPECT_TRUE(Env::Real().Exists(pending));
    if (ask) {
      EXPECT_EQ(host.warnings.size(), 1u);  // the repair's alone
      ASSERT_EQ(host.questions.size(), 1u);
      EXPECT_EQ(host.questions[0].rfind("Рейтинг отстает от файла ставок: в нем учтены не все проверенные ставки, а "
                                        "файл ставок только что восстановлен после повреждения.",
                                        0),
                0u);
    } else {
      ASSERT_EQ(host.warnings.size(), 2u);
      EXPECT_EQ(host.warnings[1],
                "Рейтинг отстает от файла ставок: файл ставок только что восстановлен после повреждения, и рейтинг "
                "по нему сейчас не пересчитан. Пересчет выполнит следующая проверка ставок.");
      EXPECT_TRUE(host.questions.empty());
    }
    // Checking in the same command saves the new stake, but the old debt
    // stays.
    DrawArchive archive;
    archive.Append(Draw(10, {1, 2, 3, 4, 5}));
    // The unchecked stake is checked and saved, so the file goes from one stake to two. The stake
    // owed from before is still missing, so the mark stays.
    EXPECT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 1);
    EXPECT_EQ(rated(), 2);
    EXPECT_TRUE(Env::Real().Exists(pending));
    EXPECT_TRUE(ratings.Behind());
  }

  // Agreed to, the rebuild runs at once.
  WriteBytes(stakesPath, stakes + "torn");
  WriteBytes(path, behind);
  // This time the answer to the question is yes.
  host.answers = {true};
  {
    TFormMain frame(host, Env::Real(), dir.Path(), dir.File(kDataBaseName), {});
    ASSERT_TRUE(frame.OpenStakes(TTemplateMain::Failure::Report));
    frame.LoadRatings(true);
    EXPECT_FALSE(frame.RatingsStore()->Behind());
  }
  // Rebuilding from the repaired file counts its two checked stakes; the third is unchecked again
  // in the rewritten file.
  EXPECT_EQ(rated(), 2);
  EXPECT_FALSE(Env::Real().Exists(pending));

  // The next command, on a sound file, pays the debt without a word.
  WriteBytes(path, behind);
  WriteBytes(pending, "");
  host.Reset();
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  EXPECT_FALSE(store.Repaired());
  Ratings ratings(Env::Real(), host, dir.Path());
  Report(host, ratings.Load());
  EXPECT_TRUE(ratings.Behind());
  // Recover rebuilds without a question or a warning, because the store was not just repaired.
  EXPECT_TRUE(Report(host, ratings.Recover(store)));
  EXPECT_FALSE(ratings.Behind());
  EXPECT_TRUE(host.warnings.empty());
  EXPECT_EQ(rated(), 2);
}

TEST_F(RatingsTest, ItsOwnMarkDoesNotMakeARatingBehind) {
  FaultEnv env;
  const TConfigData config = UnitPrizes();
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 4, 5}), 0, "A", config), 1)));
  DrawArchive archive;
  archive.Append(Draw(10, {1, 2, 3, 6, 7}));
  Ratings ratings(env, host, dir.Path());
  // There is no mark yet, and nothing is owed.
  EXPECT_FALSE(ratings.Behind());
  EXPECT_FALSE(RatingsBehind(env, dir.Path()));
  // Its save fails: the mark stays on disk, but this rating holds the stake.
  env.failRename = true;
  env.only = path;
  Report(host, ratings.CheckStakes(store, archive, config));
  EXPECT_TRUE(RatingsBehind(env, dir.Path()));
  // This object holds the stake in memory, so it does not count itself as behind.
  EXPECT_FALSE(ratings.Behind());
  EXPECT_EQ(ratings.Find("A")->stakes, 1);
  // Another process sees the debt.
  Ratings other(Env::Real(), host, dir.Path());
  // A fresh Ratings sees only the file and the mark, so it is behind.
  EXPECT_TRUE(other.Behind());
}

TEST_F(RatingsTest, FailedSaveKeepsThePreviousFile) {
  FaultEnv env;
  Ratings ratings(env, host, dir.Path());
  ratings.AddStake(Checked("A", 2, 0));
  ASSERT_TRUE(Report(host, ratings.Save()));
  const std::string before = ReadBytes(path);
  ratings.AddStake(Checked("B", 2, 0));
  env.failRename = true;
  // A failed rename leaves the earlier save in place and keeps B's change unsaved.
  EXPECT_FALSE(Report(host, ratings.Save()));
  EXPECT_EQ(host.errors.back(), "Ошибка записи в файл рейтинга!\r\rОтказано в доступе");
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(ratings.Unsaved(), 1);
}

TEST(RatingCellsTest, EfficiencyModesForAHandComputedCase) {
  // 100 stakes: 40, 40, 15, 2, 2 and 1 with 0..5 matches; 89 matches.
  const RatingEntry e = Entry("Ручной", 100, {40, 40, 15, 2, 2, 1}, -123456);
  ASSERT_EQ(e.matched, 89);
  auto cells = [&](int mode) {
    std::vector<std::string> v;
    // Columns 12..17 hold one value per match count, shown in the given mode.
    for (int c = 12; c < 18; ++c) v.push_back(RatingCellText(e, c, mode));
    return v;
  };
  // Mode 0 is the expected number of stakes with each match count, rounded. For 0 matches, 100 ·
  // 169911 / 376992 = 45.07 gives 45.
  EXPECT_EQ(cells(0), (std::vector<std::string>{"45", "42", "12", "1", "0", "0"}));
  // Mode 1 is the actual share minus the expected share. For 0 matches, 40% − 45.07% = −5.070%.
  EXPECT_EQ(cells(1), (std::vector<std::string>{"-5.070%", "-1.732%", "3.077%", "0.767%", "1.959%", "1.000%"}));
  // Mode 2 is the actual count over the expected count. For 0 matches, 40 / 45.07 = 88.750%; for 5
  // matches, 1 / (100 / 376992) = 376992%.
  EXPECT_EQ(cells(2),
            (std::vector<std::string>{"88.750%", "95.851%", "125.804%", "162.147%", "4864.413%", "376992.000%"}));
  // The average matches: 89 / 100.
  EXPECT_EQ(RatingCellText(e, 3, 1), "0.890");
  // The total profit: −123456 ten-thousandths is −12.3456, which shows as −12.35.
  EXPECT_EQ(RatingCellText(e, 4, 1), "-12.35");
  EXPECT_EQ(RatingCellText(e, 5, 1), "-0.12");  // -1234.56 units a stake
  EXPECT_EQ(RatingRow(e, 1).size(), 18u);
  EXPECT_EQ(RatingTitles().size(), 18u);

  // Two stakes of 3 matches among 100: 2 × 100 ÷ (100 × 4650 ÷ 376992).
  const RatingEntry three = Entry("Три", 100, {98, 0, 0, 2, 0, 0}, 0);
  EXPECT_EQ(RatingCellText(three, 15, 2), "162.147%");

  const RatingEntry none = Entry("Пусто", 0, {0, 0, 0, 0, 0, 0}, 0);
  // With no stakes, averages and expectations have nothing to divide by, so these cells are empty.
  for (int c : {3, 5, 12, 17}) EXPECT_EQ(RatingCellText(none, c, 2), "") << c;
  // Column 1, the stake count, still shows 0.
  EXPECT_EQ(RatingCellText(none, 1, 2), "0");
}

TEST(RatingCellsTest, AverageProfitRoundsHalfAwayFromZero) {
  // -99 ÷ 2 = -49.5 units of 1/10000 → -50, which shows as -0.01; -49 would not.
  EXPECT_EQ(RatingCellText(Entry("a", 2, {2, 0, 0, 0, 0, 0}, -99), 5, 1), "-0.01");
  EXPECT_EQ(RatingCellText(Entry("a", 2, {2, 0, 0, 0, 0, 0}, 99), 5, 1), "0.01");
  // −10000 / 3 = −3333.3 rounds to −3333, which shows as −0.33.
  EXPECT_EQ(RatingCellText(Entry("a", 3, {3, 0, 0, 0, 0, 0}, -10000), 5, 1), "-0.33");
  // −30001 / 2 = −15000.5 rounds away from zero to −15001, which shows as −1.50.
  EXPECT_EQ(RatingCellText(Entry("a", 2, {2, 0, 0, 0, 0, 0}, -30001), 5, 1), "-1.50");
}

TEST(RatingCsvTest, MatchesTheExportFormatByteForByte) {
  const std::vector<RatingEntry> entries = {Entry("Строка \"1\"; A", 3, {1, 1, 1, 0, 0, 0}, -25000),
                                            Entry("B", 0, {0, 0, 0, 0, 0, 0}, 0)};
  // Text fields are quoted with inner quotes doubled; fields are separated by semicolons and lines
  // end in CRLF. Averages for an entry with no stakes are left empty. −25000 / 3 gives the −0.83
  // average.
  const std::string expected = Utf8ToCp1251(
      "\"Комментарий\";\"Ставок\";\"Угадано\";\"Среднее\";\"Профит\";\"Ср. профит\";\"0\";\"1\";\"2\";\"3\";\"4\";"
      "\"5\";\"E0\";\"E1\";\"E2\";\"E3\";\"E4\";\"E5\"\r\n"
      "\"Строка \"\"1\"\"; A\";3;3;1.000;-2.50;-0.83;1;1;1;0;0;0\r\n"
      "\"B\";0;0;;0.00;;0;0;0;0;0;0\r\n");
  EXPECT_EQ(RatingsCsvText(entries), expected);
  EXPECT_NE(expected.find('\xD1'), std::string::npos);  // "С" as its cp1251 byte

  TempDir dir;
  RecordingHost host;
  Ratings ratings(Env::Real(), host, dir.Path());
  ratings.AddStake(Checked("Q", 1, 0));
  // The export writes the same bytes that RatingsCsvText builds for the current entries.
  ratings.ExportCsvTo(dir.File("out.csv"));
  EXPECT_EQ(ReadBytes(dir.File("out.csv")), RatingsCsvText(ratings.Entries()));
}

TEST(RatingSortTest, DefaultOrderIsAverageDescendingThenCommentIgnoringCase) {
  std::vector<RatingEntry> entries = {
      Entry("жук", 2, {0, 2, 0, 0, 0, 0}, 0),     // 1.0
      Entry("Ёлка", 1, {0, 1, 0, 0, 0, 0}, 0),    // 1.0
      Entry("елка", 3, {0, 3, 0, 0, 0, 0}, 0),    // 1.0
      Entry("Banana", 4, {0, 4, 0, 0, 0, 0}, 0),  // 1.0
      Entry("apple", 1, {0, 1, 0, 0, 0, 0}, 0),   // 1.0
      Entry("ноль", 0, {0, 0, 0, 0, 0, 0}, 0),    // no stakes: last
      Entry("треть", 1000, {0, 1000 - 333, 333, 0, 0, 0}, 0),  // 1.333
      Entry("третья", 3, {0, 2, 1, 0, 0, 0}, 0),                // 1.3333…: above 1.333
  };
  TempDir dir;
  RecordingHost host;
  Ratings ratings(Env::Real(), host, dir.Path());
  // Writes the entries unsorted; Load then sorts them, shows the sorting status and saves the new
  // order.
  WriteBytes(ratings.Path(), EncodeRatingEntries(entries));
  ASSERT_TRUE(Report(host, ratings.Load()));
  EXPECT_EQ(Comments(ratings.Entries()), (std::vector<std::string>{"третья", "треть", "apple", "Banana", "елка",
                                                                   "Ёлка", "жук", "ноль"}));
  // Sorting saved the order.
  std::vector<RatingEntry> saved;
  DecodeRatingEntries(ReadBytes(ratings.Path()), saved);
  EXPECT_EQ(Comments(saved), Comments(ratings.Entries()));
  EXPECT_NE(std::find(host.statuses.begin(), host.statuses.end(), "Сортировка рейтинга..."), host.statuses.end());

  // Column 3 ascending: equal averages fall back to the comment ignoring case, and ноль, which has
  // no average, still sorts last.
  ratings.SetSortOrder({3, false});
  ASSERT_TRUE(Report(host, ratings.Sort()));
  EXPECT_EQ(Comments(ratings.Entries()), (std::vector<std::string>{"apple", "Banana", "елка", "Ёлка", "жук", "треть",
                                                                   "третья", "ноль"}));
  // Column 0 descending: comments ignoring case, in reverse, with Ё between Е and Ж.
  ratings.SetSortOrder({0, true});
  ASSERT_TRUE(Report(host, ratings.Sort()));
  EXPECT_EQ(Comments(ratings.Entries()), (std::vector<std::string>{"третья", "треть", "ноль", "жук", "Ёлка", "елка",
                                                                   "Banana", "apple"}));
  // Column 1 descending by stake count; ties such as елка and третья with 3 stakes fall back to
  // the comment.
  ratings.SetSortOrder({1, true});
  ASSERT_TRUE(Report(host, ratings.Sort()));
  EXPECT_EQ(Comments(ratings.Entries()), (std::vector<std::string>{"треть", "Banana", "елка", "третья", "жук", "apple",
                                                                   "Ёлка", "ноль"}));
}

TEST(RatingSortTest, EveryColumnIsAStrictWeakOrdering) {
  std::vector<RatingEntry> entries;
  // Comments differ in the case of their first letter and all carry a distinct number. The other
  // fields repeat with different periods, so many ties meet in every column.
  for (int i = 0; i < 40; ++i)
    entries.push_back(Entry(std::string(i % 2 ? "A" : "a") + std::to_string(i), i % 5,
                            {i % 3, i % 2, i % 4, 0, 0, i % 2}, (i % 9 - 4) * 10001));
  for (int column = 0; column < 18; ++column)
    for (bool descending : {false, true}) {
      const RatingSort sort{column, descending};
      for (const auto& a : entries) {
        // A strict weak ordering needs irreflexivity and asymmetry, or std::sort may misbehave.
        EXPECT_FALSE(RatingLess(a, a, sort));
        for (const auto& b : entries) {
          if (RatingLess(a, b, sort)) {
            EXPECT_FALSE(RatingLess(b, a, sort)) << column;
          }
          // Only identical entries compare equal, so the order is fixed.
          if (!RatingLess(a, b, sort) && !RatingLess(b, a, sort)) {
            EXPECT_EQ(a, b) << column;
          }
        }
      }
    }
  // Ignoring case, Ё sorts between Е and Ж.
  EXPECT_LT(CompareRatingComments("Ёж", "ЖУК"), 0);
  // ё and Е differ as letters, so case folding alone does not make them equal.
  EXPECT_GT(CompareRatingComments("ёж", "ЕЖ"), 0);
  // RatingKey folds Cyrillic case, Ё included, as well as Latin.
  EXPECT_EQ(RatingKey("ЁЖ Abc"), RatingKey("ёж aBC"));
}

TEST_F(RatingsTest, RebuildAfterDeletingAllStakes) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  const TConfigData config = UnitPrizes();
  ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 4, 5}), 0, "A", config), 1)));
  ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 11, Set({1, 2, 3, 4, 5}), 0, "B", config), 1)));
  DrawArchive archive;
  archive.Append(Draw(10, {1, 2, 3, 4, 5}));
  Ratings ratings(Env::Real(), host, dir.Path());
  // The archive holds only draw 10, so B, staked on draw 11, stays unchecked.
  ASSERT_EQ(Counted(host, [&](int* n) { return ratings.CheckStakes(store, archive, config, n); }), 1);
  ratings.AddStake(Checked("Удалённая", 2, 0));  // a contribution of a stake deleted long ago
  ASSERT_TRUE(Report(host, ratings.Sort()));
  ASSERT_EQ(ratings.Count(), 2u);

  // Rebuilding from what is still there drops the deleted stake's entry.
  ASSERT_TRUE(Report(host, ratings.Rebuild(store)));
  EXPECT_EQ(Comments(ratings.Entries()), std::vector<std::string>{"A"});

  ASSERT_TRUE(Report(host, store.DeleteRows(1, store.RecordCount())));
  ASSERT_EQ(store.RecordCount(), 0);
  ASSERT_TRUE(Report(host, ratings.Rebuild(store)));
  EXPECT_EQ(ratings.Count(), 0u);
  // With no stakes left, the file is rewritten empty.
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(host.panel[5], "Рейтинг: 0");
  EXPECT_NE(std::find(host.statuses.begin(), host.statuses.end(), "Обновление рейтинга..."), host.statuses.end());
  EXPECT_TRUE(host.errors.empty());
}

// RatingsRefresh asks before it drops what deleted stakes left in the rating.
TEST_F(RatingsTest, TheRebuildCommandAsksFirstWhenEntriesWouldBeLost) {
  {
    StakeStore store(Env::Real(), host, dir.Path());
    ASSERT_TRUE(Report(host, store.Load()));
    ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 10, Set({1, 2, 3, 4, 5}), 0, "A", UnitPrizes()), 1)));
  }
  {
    Ratings ratings(Env::Real(), host, dir.Path());
    ratings.AddStake(Checked("Удалённая", 2, 0));
    ASSERT_TRUE(Report(host, ratings.Save()));
  }
  const std::string saved = ReadBytes(path);
  TFormMain frame(host, Env::Real(), dir.Path(), dir.File(kDataBaseName), {});
  ASSERT_TRUE(frame.OpenStakes(TTemplateMain::Failure::Report));
  frame.LoadRatings();
  // The rating holds an entry that no current stake supports, so the command asks, and the answer
  // is no.
  host.answers = {false};
  EXPECT_FALSE(frame.RatingsRebuild());
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            "Пересчитать рейтинг только по текущим ставкам?\r\rНакопленные ранее данные по удаленным ставкам будут "
            "потеряны.");
  EXPECT_EQ(frame.RatingsStore()->Count(), 1u);
  // Declining leaves both the entries and the file as they were.
  EXPECT_EQ(ReadBytes(path), saved);

  host.answers = {true};
  ASSERT_TRUE(frame.RatingsRebuild());
  // A was never checked, so a rebuild leaves the rating empty.
  EXPECT_EQ(frame.RatingsStore()->Count(), 0u);  // stake A is not checked yet

  // Nothing to lose: no question.
  host.questions.clear();
  // The rating now has nothing that a rebuild would drop, so no question is asked.
  EXPECT_TRUE(frame.RatingsRebuild());
  EXPECT_TRUE(host.questions.empty());
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(RatingsTest, RowsOutOfRangeShowBadData) {
  Ratings ratings(Env::Real(), host, dir.Path());
  ratings.AddStake(Checked("A", 5, 0));
  EXPECT_EQ(ratings.Row(0, 1)[0], "A");
  // Row 1 is past the single entry; it still has all 18 cells, with a placeholder first.
  const auto bad = ratings.Row(1, 1);
  ASSERT_EQ(bad.size(), 18u);
  EXPECT_EQ(bad[0], "# bad data #");
  EXPECT_EQ(bad[1], "");
}

// A damaged entry: one stake with the smallest profit there is. Its average
// is that profit itself, whose magnitude no int64 holds.
TEST(RatingCellsTest, AverageOfTheSmallestProfit) {
  // The smallest int64 over one stake. −9223372036854775808 / 10000 is −922337203685477.5808,
  // which shows as …477.58.
  const RatingEntry e = Entry("a", 1, {1, 0, 0, 0, 0, 0}, INT64_MIN);
  EXPECT_EQ(RatingCellText(e, 5, 1), "-922337203685477.58");
  EXPECT_EQ(RatingCellText(Entry("a", 1, {1, 0, 0, 0, 0, 0}, INT64_MAX), 5, 1), "922337203685477.58");
  // The total profit cell shows the same value, since there is only one stake.
  EXPECT_EQ(RatingCellText(e, 4, 1), "-922337203685477.58");
}

// Entries read from a damaged file may stand at the ends of their ranges; a
// checked stake added to them stops there instead of wrapping.
TEST_F(RatingsTest, StakesAddedToDamagedEntriesSaturate) {
  // The stakes, matched and histogram[0] are at INT32_MAX, and the profit is 5 above INT64_MIN.
  RatingEntry low = Entry("убыток", INT32_MAX, {INT32_MAX, 0, 0, 0, 0, 0}, INT64_MIN + 5);
  low.matched = INT32_MAX;
  const RatingEntry high = Entry("прибыль", 3, {0, 0, 0, 0, 0, 3}, INT64_MAX - 5);
  WriteBytes(path, EncodeRatingEntries({low, high}));
  Ratings ratings(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, ratings.Read()));
  ratings.AddStake(Checked("убыток", 5, -10));
  ratings.AddStake(Checked("убыток", 0, -10));
  ratings.AddStake(Checked("прибыль", 5, 1000000000));
  const RatingEntry* a = ratings.Find("убыток");
  const RatingEntry* b = ratings.Find("прибыль");
  ASSERT_TRUE(a && b);
  // The count stays at the top of its range instead of wrapping to negative.
  EXPECT_EQ(a->stakes, INT32_MAX);
  EXPECT_EQ(a->matched, INT32_MAX);
  // Only histogram[0] is full; the five-match slot goes from 0 to 1.
  EXPECT_EQ(a->histogram, (std::array<int32_t, 6>{INT32_MAX, 0, 0, 0, 0, 1}));
  // INT64_MIN + 5 − 10 − 10 would pass below the range, so it stops at INT64_MIN.
  EXPECT_EQ(a->profit, INT64_MIN);
  EXPECT_EQ(b->stakes, 4);
  EXPECT_EQ(b->histogram[5], 4);
  // INT64_MAX − 5 plus the stake's profit stops at INT64_MAX.
  EXPECT_EQ(b->profit, INT64_MAX);
  EXPECT_TRUE(host.errors.empty());
}

}  // namespace
}  // namespace px
