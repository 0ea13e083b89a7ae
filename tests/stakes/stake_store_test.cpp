/*
 * Tests the stakes file and the functions around it: the fixed-size stake record and its decoding,
 * profit from the prize table, grid texts, number parsing, appends of runs over consecutive draws
 * with blank separator rows, checking against a draw archive, deletion through a temporary file,
 * repair of torn or outdated files with time-stamped backups, read-only access, the folder lock,
 * Contains and the per-match logs. Each test builds a StakeStore over a temporary folder and reads
 * records back by index through the fixture. Load or Open comes before any change, and a writer
 * holds the folder so that another store's Open throws until Close. FaultEnv makes rename, write,
 * open or truncate fail and fixes the clock.
 */
#include "stakes/stake_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/archive.h"
#include "core/env.h"
#include "core/errors.h"
#include "support/draws.h"
#include "support/number_sets.h"
#include "support/fault_env.h"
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

TConfigData Prizes() {
  TConfigData c;
  // Money is counted in units of 1/10000: a cost of 15000 is shown as 1.50. Each Profits pair maps
  // a match count to its prize.
  c.Cost = 15000;  // 1.50
  c.Profits = {{0, 0}, {1, 0}, {2, 10000}, {3, 250000}, {4, 5000000}, {5, 1000000000}};
  return c;
}

StakeRecord Manual(int32_t draw, const NumberSet& numbers, const TConfigData& config = Prizes()) {
  // Every stake built here is of kind Manual with 0 in the extra value field and the same comment.
  return MakeStake(StakeKind::Manual, draw, numbers, 0, "Ставка \"вручную\"", config);
}

void PutLE(std::string& bytes, size_t at, uint64_t value, int width) {
  // Writes the low width bytes of value at offset at, least significant first, as the record
  // layout stores its fields.
  for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

class StakeStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingHost host;
  // Members are initialised in declaration order, so dir exists before its path is taken here.
  std::string path = StakesPath(dir.Path());

  std::vector<StakeRecord> Records(StakeStore& store) {
    std::vector<StakeRecord> all;
    for (int64_t i = 0; i < store.RecordCount(); ++i) all.push_back(store.ReadRecord(i));
    return all;
  }
  // Draw numbers of the rows; 0 for a blank row.
  std::vector<int32_t> Rows(StakeStore& store) {
    std::vector<int32_t> rows;
    // A separator becomes 0, which lets the tests compare the order of stakes and blank rows in
    // one list.
    for (const auto& r : Records(store)) rows.push_back(r.IsBlankRow() ? 0 : r.drawNumber);
    return rows;
  }
};

TEST_F(StakeStoreTest, RecordsAreTheHandBuiltBytesAfterReopening) {
  {
    StakeStore store(Env::Real(), host, dir.Path());
    ASSERT_TRUE(Report(host, store.Load()));
    StakeRecord stake = MakeStake(StakeKind::Manual, 1234, Set({3, 7, 11, 20, 25, 30, 36}), 42, "Тест", Prizes());
    ASSERT_TRUE(Report(host, store.Append(stake, 1)));
    ASSERT_TRUE(Report(host, store.Append(SeparatorRecord(), 1)));
    StakeRecord checked;
    checked.kind = static_cast<uint8_t>(StakeKind::Scenario);
    checked.drawNumber = 7;
    checked.checked = 1;
    checked.sample = 376992;
    checked.numbers = Set({1, 2, 3, 4, 5});
    checked.drawNumbers = {5, 9, 1, 30, 2};
    checked.matches = Set({1, 2, 5});
    checked.profit = 235000;
    // With the last argument true the index is added to the record count, so 0 writes just past
    // the last record and this becomes the third; ReadRecord(-1, true) below reads the last record
    // the same way.
    ASSERT_TRUE(Report(host, store.WriteRecord(checked, 0, true)));
  }
  EXPECT_TRUE(host.errors.empty());

  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  ASSERT_EQ(store.RecordCount(), 3);
  const std::string file = ReadBytes(path);
  ASSERT_EQ(file.size(), 3 * kStakeRecordSize);

  // Byte layout of a stake: version 2 at byte 0, kind at 1, draw at 4, checked flag at 8, the
  // extra value at 12, number count at 16, numbers from 20, drawn numbers from 32, match count at
  // 40, matches from 44, profit as a signed 64-bit value at 56, comment length at 64 and comment
  // text from 65.
  std::string first(kStakeRecordSize, '\0');
  first[0] = 2;
  first[1] = 1;
  PutLE(first, 4, 1234, 4);
  PutLE(first, 12, 42, 4);
  PutLE(first, 16, 7, 4);
  const char numbers[] = {3, 7, 11, 20, 25, 30, 36};
  std::memcpy(&first[20], numbers, sizeof numbers);
  // An unchecked stake stores -1 as its match count.
  PutLE(first, 40, 0xFFFFFFFFu, 4);
  // Seven numbers make C(7,5) = 21 simple stakes, so an unchecked stake's profit is minus their
  // total cost, 21 * 15000.
  PutLE(first, 56, static_cast<uint64_t>(int64_t{-21 * 15000}), 8);  // C(7,5) costs
  first[64] = 4;
  std::memcpy(&first[65], "\xD2\xE5\xF1\xF2", 4);  // "Тест" in cp1251
  EXPECT_EQ(file.substr(0, kStakeRecordSize), first);

  // A separator is all zeros except version 2, draw -1 and match count -1; its kind byte 0 is what
  // the tests use to tell it from a stake.
  std::string separator(kStakeRecordSize, '\0');
  separator[0] = 2;
  PutLE(separator, 4, 0xFFFFFFFFu, 4);
  PutLE(separator, 40, 0xFFFFFFFFu, 4);
  EXPECT_EQ(file.substr(kStakeRecordSize, kStakeRecordSize), separator);

  // Writing with the last argument true stores the record as given: kind 3, checked, with its
  // drawn numbers, sorted matches and profit, and no comment.
  std::string third(kStakeRecordSize, '\0');
  third[0] = 2;
  third[1] = 3;
  PutLE(third, 4, 7, 4);
  third[8] = 1;
  PutLE(third, 12, 376992, 4);
  PutLE(third, 16, 5, 4);
  const char staked[] = {1, 2, 3, 4, 5}, drawn[] = {5, 9, 1, 30, 2}, matched[] = {1, 2, 5};
  std::memcpy(&third[20], staked, 5);
  std::memcpy(&third[32], drawn, 5);
  PutLE(third, 40, 3, 4);
  std::memcpy(&third[44], matched, 3);
  PutLE(third, 56, 235000, 8);
  EXPECT_EQ(file.substr(2 * kStakeRecordSize), third);

  EXPECT_EQ(store.ReadRecord(0).comment, "Тест");
  EXPECT_EQ(store.ReadRecord(-1, true).matches, Set({1, 2, 5}));
}

TEST(StakeRecordTest, DecodingClampsDamagedCounts) {
  std::string bytes(kStakeRecordSize, '\0');
  bytes[0] = 2;
  bytes[1] = 1;
  PutLE(bytes, 4, 5, 4);
  PutLE(bytes, 16, 200, 4);
  PutLE(bytes, 40, 9, 4);
  bytes[8] = 1;
  for (size_t i = 0; i < 12; ++i) bytes[20 + i] = static_cast<char>(i + 1);
  StakeRecord r = DecodeStakeRecord(bytes.data());
  // A damaged count is clamped on decoding: 200 numbers become 12 and 9 matches become 5.
  EXPECT_EQ(r.numbers.count, 12);
  EXPECT_EQ(r.matches.count, 5);
  // Column 2 of the grid joins the numbers with semicolons.
  EXPECT_EQ(StakeCellText(r, 2), "1;2;3;4;5;6;7;8;9;10;11;12");

  PutLE(bytes, 16, static_cast<uint32_t>(-4), 4);
  PutLE(bytes, 40, static_cast<uint32_t>(-7), 4);
  r = DecodeStakeRecord(bytes.data());
  // Below the range, a number count clamps to 0 and a match count to -1, the unchecked value.
  EXPECT_EQ(r.numbers.count, 0);
  EXPECT_EQ(r.matches.count, -1);
}

TEST(StakeRecordTest, ProfitAndGridTexts) {
  const TConfigData c = Prizes();
  // Seven numbers with three drawn are 21 lines: 6 of them match three, 12
  // match two and 3 match one; each line is paid.
  EXPECT_EQ(StakeProfit(c, 7, 3), 6 * 250000 + 12 * 10000 - 21 * 15000);
  // Twelve numbers with all five drawn: 1 line of five, 35 of four, 210 of
  // three, 350 of two.
  EXPECT_EQ(StakeProfit(c, 12, 5), 1000000000 + 35 * 5000000 + 210 * 250000 + 350 * 10000 - 792 * 15000);
  // Five numbers are one simple stake, so three matches pay one prize less one cost.
  EXPECT_EQ(StakeProfit(c, 5, 3), 250000 - 15000);
  // A match count of -1 means unchecked: nothing is paid and every line costs, 792 = C(12,5) of
  // them for twelve numbers.
  EXPECT_EQ(StakeProfit(c, 5, -1), -15000);
  EXPECT_EQ(StakeProfit(c, 12, -1), -792 * 15000);
  TConfigData gaps = c;
  gaps.Profits = {{3, 250000}};
  EXPECT_EQ(StakeProfit(gaps, 5, 1), -15000);  // no entry for one match
  // The first entry of a repeated overlap wins.
  gaps.Profits = {{2, 10000}, {2, 99990000}};
  EXPECT_EQ(StakeProfit(gaps, 5, 2), 10000 - 15000);

  // A hand-made extended stake costs all of its simple stakes until checked.
  EXPECT_EQ(Manual(5, Set({1, 2, 3, 4, 5, 6, 7, 8})).profit, -56 * 15000);

  // MoneyText divides by 10000 and rounds to two places, half away from zero: -315000 gives
  // -31.50, -50 gives -0.01, 1234567 gives 123.46.
  EXPECT_EQ(MoneyText(-315000), "-31.50");
  EXPECT_EQ(MoneyText(5), "0.00");
  EXPECT_EQ(MoneyText(-50), "-0.01");
  EXPECT_EQ(MoneyText(1234567), "123.46");

  StakeRecord r = Manual(12, Set({4, 1, 9, 16, 25}));
  // Row columns: draw, kind text, numbers in stored order, extra value, drawn numbers, match
  // count, matches, profit, comment; the three result cells stay empty until the stake is checked.
  EXPECT_EQ(StakeRow(r), (std::vector<std::string>{"12", "Вручную", "4;1;9;16;25", "0", "", "", "", "-1.50",
                                                   "Ставка \"вручную\""}));
  r.checked = 1;
  r.drawNumbers = {25, 2, 4, 33, 1};
  r.matches = Set({1, 4, 25});
  // Drawn numbers keep the drawn order with semicolons; column 6 lists the sorted matches
  // separated by blanks.
  EXPECT_EQ(StakeCellText(r, 4), "25;2;4;33;1");
  EXPECT_EQ(StakeCellText(r, 5), "3");
  EXPECT_EQ(StakeCellText(r, 6), "1 4 25");
  r.drawNumber = 0;
  // A draw number of 0 turns the whole row into nine empty cells.
  EXPECT_EQ(StakeRow(r), std::vector<std::string>(9));
  EXPECT_EQ(StakeKindText(4), "Система");
  // An unknown kind gets empty text, and kind 0 gets no colour at all.
  EXPECT_EQ(StakeKindText(9), "");
  EXPECT_EQ(StakeKindColour(3), 0xEAFFFFu);
  EXPECT_FALSE(StakeKindColour(0));
}

TEST(StakeRecordTest, NumbersAreValidatedAsTheStakeDialogDoes) {
  // Parsing sorts the numbers, as the first value shows.
  EXPECT_EQ(ParseStakeNumbers(" 5 , 1;2 ;3, 4 "), Set({1, 2, 3, 4, 5}));
  EXPECT_EQ(ParseStakeNumbers(" 5 , 1;2 ;3, 4 ").values[0], 1);
  EXPECT_EQ(ParseStakeNumbers("1;2;3;4;5;6;7;8;9;10;11;12").count, 12);
  // Blanks separate as a person types them, alone or beside the other separators.
  EXPECT_EQ(ParseStakeNumbers("3 7 12 25 33"), Set({3, 7, 12, 25, 33}));
  EXPECT_EQ(ParseStakeNumbers(" 33\t25  12, 7 ;3 "), Set({3, 7, 12, 25, 33}));
  EXPECT_EQ(ParseStakeNumbers("1 2 3 4 5 6 7 8 9 10 11 12").count, 12);
  // Refused: too few or too many numbers, 0 or 37, repeats, letters, an empty field between
  // separators, a trailing separator and blank text.
  for (const char* bad : {"1;2;3;4", "1;2;3;4;37", "1;2;3;4;4", "1;2;x;4;5", "1;2;3;4;5;6;7;8;9;10;11;12;13",
                          "0;1;2;3;4", "1;;2;3;4;5", "1 2 3 4", "1 2 3 4 4", "1 2 3 4 5 6 7 8 9 10 11 12 13",
                          "1 2 3 4 5,", "1 2 3 4 5; ", "", "   ", "1 2 3 4 5x"}) {
    EXPECT_EQ(test::ErrorText([&] { ParseStakeNumbers(bad); }), kBadStakeNumbers) << bad;
  }
  // The parse error starts with the same message the regular stake dialog shows.
  EXPECT_EQ(std::string(kBadStakeNumbers).rfind("Введена некорректная комбинация! ", 0), 0u);
}

TEST_F(StakeStoreTest, AppendForConsecutiveDrawsFollowsTheSeparatorRules) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  // Into an empty file: no blank row before the first stake.
  ASSERT_TRUE(Report(host, store.Append(Manual(10, Set({1, 2, 3, 4, 5})), 2)));
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{10, 0, 11}));

  store.Clear();
  ASSERT_TRUE(Report(host, store.Append(Manual(5, Set({1, 2, 3, 4, 5})), 1)));
  // A file that ends in a stake gets a blank row before the new run.
  ASSERT_TRUE(Report(host, store.Append(Manual(20, Set({6, 7, 8, 9, 10})), 3)));
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{5, 0, 20, 0, 21, 0, 22}));

  store.Clear();
  ASSERT_TRUE(Report(host, store.Append(SeparatorRecord(), 1)));
  // A file that already ends in a blank row gets no second one.
  ASSERT_TRUE(Report(host, store.Append(Manual(20, Set({6, 7, 8, 9, 10})), 3)));
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{0, 20, 0, 21, 0, 22}));
  const auto all = Records(store);
  EXPECT_EQ(all[2], SeparatorRecord());
  EXPECT_EQ(all[5].numbers, Set({6, 7, 8, 9, 10}));
  // Each stake of a run keeps the numbers and comment of the stake given.
  EXPECT_EQ(all[5].comment, "Ставка \"вручную\"");
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(StakeStoreTest, CheckedStakesAndClosedFilesAreRefused) {
  StakeStore store(Env::Real(), host, dir.Path());
  StakeRecord r = Manual(5, Set({1, 2, 3, 4, 5}));
  // Before Load the store is closed, and Append reports that through the host instead of throwing.
  EXPECT_FALSE(Report(host, store.Append(r, 1)));
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Ошибка добавления записи в файл ставок!\r\rФайл ставок не открыт!");
  ASSERT_TRUE(Report(host, store.Load()));
  r.checked = 1;
  // A stake already checked is refused at the end of the file, and nothing is written.
  EXPECT_FALSE(Report(host, store.Append(r, 3)));
  EXPECT_EQ(host.errors.back(),
            "Ошибка добавления записи в файл ставок!\r\rДобавление в конец файла уже проверенной ставки!");
  EXPECT_EQ(store.RecordCount(), 0);

  // Reading past the end is an error naming the index.
  try {
    // ReadRecord throws an Error naming the index instead of reporting through the host.
    store.ReadRecord(3);
    ADD_FAILURE() << "a record past the end was read";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Ошибка чтения записи из файла ставок!\r\rЗапись со индексом 3 в файле данных не найдена!");
  }
  // WriteRecord without the relative flag only overwrites an existing record; index 1 of an empty
  // file fails with the add message.
  EXPECT_FALSE(Report(host, store.WriteRecord(SeparatorRecord(), 1)));
  EXPECT_EQ(host.errors.back(),
            "Ошибка добавления записи в файл ставок!\r\rЗапись со индексом 1 в файле данных не найдена!");
}

TEST_F(StakeStoreTest, ReadsFollowWritesThroughTheCache) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  ASSERT_TRUE(Report(host, store.Append(Manual(1, Set({1, 2, 3, 4, 5})), 1)));
  EXPECT_EQ(store.ReadRecord(-1, true).drawNumber, 1);
  ASSERT_TRUE(Report(host, store.Append(Manual(2, Set({1, 2, 3, 4, 5})), 1)));
  EXPECT_EQ(store.ReadRecord(-1, true).drawNumber, 2);
  EXPECT_EQ(store.ReadRecord(0).drawNumber, 1);
  // An overwrite is seen both by absolute index and by an index counted back from the end.
  ASSERT_TRUE(Report(host, store.WriteRecord(Manual(9, Set({1, 2, 3, 4, 5})), 0)));
  EXPECT_EQ(store.ReadRecord(0).drawNumber, 9);
  EXPECT_EQ(store.ReadRecord(-2, true).drawNumber, 9);
}

class CountingSink final : public RatingsSink {
 public:
  std::vector<StakeRecord> added;
  // Collects every stake handed to the sink when it is checked, so the test can count them and
  // compare their contents.
  void AddStake(const StakeRecord& r) override { added.push_back(r); }
};

TEST_F(StakeStoreTest, CheckingSetsMatchesAndProfitOnce) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  const TConfigData config = Prizes();
  ASSERT_TRUE(Report(host, store.Append(Manual(100, Set({30, 2, 17, 4, 9, 11, 36}), config), 1)));  // 3 matches
  ASSERT_TRUE(Report(host, store.Append(Manual(101, Set({1, 2, 3, 4, 5}), config), 1)));           // no such draw yet
  ASSERT_TRUE(Report(host, store.Append(SeparatorRecord(), 1)));

  DrawArchive archive;
  archive.Append(Draw(100, {36, 5, 4, 30, 21}, "03/01/2021"));
  CountingSink sink;
  // Counted runs the call with a counter and returns the number it holds: one stake has its draw
  // in the archive, and the store stays open afterwards.
  EXPECT_EQ(Counted(host, [&](int* n) { return store.CheckAndRefresh(archive, config, &sink, n); }), 1);
  ASSERT_TRUE(store.IsOpen());

  StakeRecord r = store.ReadRecord(0);
  EXPECT_EQ(r.checked, 1);
  EXPECT_EQ(r.drawNumbers, (std::array<uint8_t, 5>{36, 5, 4, 30, 21}));
  EXPECT_EQ(r.matches.count, 3);
  // Matches are stored in ascending order, while drawn numbers keep the drawn order.
  EXPECT_EQ(r.matches.values, (std::array<uint8_t, 12>{4, 30, 36}));  // ascending
  EXPECT_EQ(r.profit, 6 * 250000 + 12 * 10000 - 21 * 15000);
  ASSERT_EQ(sink.added.size(), 1u);
  EXPECT_EQ(sink.added[0], r);

  StakeRecord waiting = store.ReadRecord(1);
  EXPECT_EQ(waiting.checked, 0);
  // A stake whose draw is still unknown keeps -1 matches and the cost-only profit.
  EXPECT_EQ(waiting.matches.count, -1);
  EXPECT_EQ(StakeCellText(waiting, 7), "-1.50");

  // The draw arrives: only the waiting stake is checked, the first not again.
  archive.Append(Draw(101, {6, 7, 8, 9, 10}, "03/04/2021"));
  EXPECT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, config, &sink, n); }), 1);
  ASSERT_EQ(sink.added.size(), 2u);
  waiting = store.ReadRecord(1);
  EXPECT_EQ(waiting.checked, 1);
  EXPECT_EQ(waiting.matches.count, 0);
  // No match pays the {0, 0} entry, so the profit is minus one cost.
  EXPECT_EQ(waiting.profit, 0 - 15000);
  EXPECT_EQ(store.ReadRecord(0), r);
  // A null sink is accepted, and with every stake checked nothing is counted.
  EXPECT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, config, nullptr, n); }), 0);
  EXPECT_TRUE(host.errors.empty());
  // The progress status is cleared when checking ends.
  EXPECT_EQ(host.CurrentStatus(), "");
}

TEST_F(StakeStoreTest, LaterChecksFindEveryUncheckedStakeWhereverItIs) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  const TConfigData config = Prizes();
  DrawArchive archive;
  archive.Append(Draw(1, {1, 2, 3, 4, 6}));
  archive.Append(Draw(2, {7, 8, 9, 10, 11}));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Report(host, store.Append(Manual(1, Set({1, 2, 3, 4, 5}), config), 1)));
  ASSERT_TRUE(Report(host, store.Append(Manual(3, Set({1, 2, 3, 4, 5}), config), 1)));  // draw 3 is not known yet
  // The three stakes on draw 1 are checked; the one on draw 3 waits.
  EXPECT_EQ(Counted(host, [&](int* n) { return store.CheckAndRefresh(archive, config, nullptr, n); }), 3);
  // Appended after a check, and behind a stake that still waits.
  ASSERT_TRUE(Report(host, store.Append(Manual(2, Set({7, 8, 9, 1, 2}), config), 1)));
  // A stake appended after a check, behind one that still waits, is still found.
  EXPECT_EQ(Counted(host, [&](int* n) { return store.CheckAndRefresh(archive, config, nullptr, n); }), 1);
  // Numbers 7, 8 and 9 are shared with draw 2, so three matches.
  EXPECT_EQ(store.ReadRecord(4).matches.count, 3);
  // A record written back unchecked in front of the checked ones.
  StakeRecord r = store.ReadRecord(0);
  r.checked = 0;
  r.matches = NumberSet{-1, {}};
  ASSERT_TRUE(Report(host, store.WriteRecord(r, 0)));
  // A record turned back to unchecked ahead of checked ones is found again.
  EXPECT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, config, nullptr, n); }), 1);
  // Another program writing the file while it was released: everything is looked at again.
  store.Close();
  {
    StakeStore other(Env::Real(), host, dir.Path());
    ASSERT_TRUE(Report(host, other.Load()));
    StakeRecord fresh = other.ReadRecord(1);
    fresh.checked = 0;
    ASSERT_TRUE(Report(host, other.WriteRecord(fresh, 1)));
  }
  // After a reopen every record is examined again: the record the other store unchecked and the
  // stake on draw 3, which now has its draw.
  store.Open();
  archive.Append(Draw(3, {1, 2, 3, 4, 5}));
  EXPECT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, config, nullptr, n); }), 2);
  // The stake on draw 3 matches all five numbers of that draw.
  EXPECT_EQ(store.ReadRecord(3).matches.count, 5);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(StakeStoreTest, CheckingReportsProgressPastTheUncheckableHead) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  // Fifty blank rows come first, then two hundred stakes on draw 1.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(Report(host, store.Append(SeparatorRecord(), 1)));
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(Report(host, store.Append(Manual(1, Set({1, 2, 3, 4, 5})), 1)));
  DrawArchive archive;
  archive.Append(Draw(1, {1, 2, 3, 4, 6}));
  EXPECT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, Prizes(), nullptr, n); }), 200);
  // 199 records after the first checkable one: a step of 1, so the last
  // text is for 199 of 199.
  auto last = std::find_if(host.statuses.rbegin(), host.statuses.rend(), [](const std::string& s) {
    return s.find("завершено") != std::string::npos;
  });
  ASSERT_NE(last, host.statuses.rend());
  // Progress is measured from the first checkable record, so the last text reaches 100 percent.
  EXPECT_EQ(*last, "Проверка результатов ставок ( завершено 100 % )...");
}

TEST_F(StakeStoreTest, DeleteWhereLessThanTwoDropsUncheckedAndKeepsSeparators) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  DrawArchive archive;
  archive.Append(Draw(1, {1, 2, 3, 4, 5}));
  const TConfigData config = Prizes();
  // Stakes on draw 1 with 0, 1, 2 and 3 matches, separators between them.
  for (const NumberSet& s : {Set({10, 11, 12, 13, 14}), Set({1, 11, 12, 13, 14}), Set({1, 2, 12, 13, 14}),
                             Set({1, 2, 3, 13, 14})}) {
    ASSERT_TRUE(Report(host, store.Append(Manual(1, s, config), 1)));
    ASSERT_TRUE(Report(host, store.Append(SeparatorRecord(), 1)));
  }
  ASSERT_TRUE(Report(host, store.Append(Manual(2, Set({1, 2, 3, 4, 5}), config), 1)));  // unchecked
  ASSERT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, config, nullptr, n); }), 4);

  // Less than 2 removes the stakes with 0 and 1 match and the unchecked stake, whose -1 is below
  // 2; every blank row stays, even a leading or doubled one.
  ASSERT_TRUE(Report(host, store.DeleteWhere(MatchComparison::Less, 2)));
  std::vector<int> matches;
  for (const auto& r : Records(store)) matches.push_back(r.kind == 0 ? -9 : r.matches.count);
  EXPECT_EQ(matches, (std::vector<int>{-9, -9, 2, -9, 3, -9}));
  // The temporary file of the rewrite is gone once the rewrite succeeds.
  EXPECT_FALSE(std::filesystem::exists(dir.File("Pentalux5_5v36.~tmp")));

  ASSERT_TRUE(Report(host, store.DeleteWhere(MatchComparison::Equal, 3)));
  EXPECT_EQ(store.RecordCount(), 5);
  // Every checked stake has at least 0 matches, so only the four blank rows remain.
  ASSERT_TRUE(Report(host, store.DeleteWhere(MatchComparison::NotLess, 0)));  // every stake; blank rows stay
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(StakeStoreTest, DeleteStakesIfTakesTheSeparatorsLeftFirstOrDoubled) {
  FaultEnv env;
  StakeStore store(env, host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  // Passes of a test: 1 2 | 3 4 | 5 6, stakes of draws 3 and 4 to go.
  for (int d = 1; d <= 6; ++d) {
    // A blank row goes before draws 3 and 5, giving passes of two draws each.
    if (d > 1 && d % 2 == 1) ASSERT_TRUE(Report(host, store.Append(SeparatorRecord(), 1)));
    ASSERT_TRUE(Report(host, store.Append(Manual(d, Set({1, 2, 3, 4, 5})), 1)));
  }
  auto middle = [](const StakeRecord& r) { return r.drawNumber == 3 || r.drawNumber == 4; };
  const std::string before = ReadBytes(path);

  // A failed rewrite keeps every record.
  env.failRename = true;
  // A failed rename or a write that fails after 100 bytes leaves the file byte for byte as it was
  // and removes the temporary file; each failure reports one error.
  EXPECT_FALSE(Report(host, store.DeleteStakesIf(middle)));
  EXPECT_EQ(ReadBytes(path), before);
  env.failRename = false;
  env.failWriteAfter = 100;
  EXPECT_FALSE(Report(host, store.DeleteStakesIf(middle)));
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("Pentalux5_5v36.~tmp")));
  env.failWriteAfter = -1;
  EXPECT_EQ(host.errors.size(), 2u);

  ASSERT_TRUE(Report(host, store.DeleteStakesIf(middle)));
  // Removing draws 3 and 4 would leave two blank rows side by side, so one of them goes.
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{1, 2, 0, 5, 6}));
  // The first pass gone: no blank row is left on top.
  ASSERT_TRUE(Report(host, store.DeleteStakesIf([](const StakeRecord& r) { return r.drawNumber < 3; })));
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{5, 6}));
}

TEST_F(StakeStoreTest, DeleteWhereComparesTheMatchCountAsItsNumberSays) {
  // The numbers the stakes page keeps and the tool takes.
  EXPECT_EQ(MatchComparisonOf(0), MatchComparison::Equal);
  EXPECT_EQ(MatchComparisonOf(1), MatchComparison::More);
  EXPECT_EQ(MatchComparisonOf(2), MatchComparison::NotLess);
  EXPECT_EQ(MatchComparisonOf(3), MatchComparison::Less);
  EXPECT_EQ(MatchComparisonOf(4), MatchComparison::NotMore);
  EXPECT_FALSE(MatchComparisonOf(-1));
  EXPECT_FALSE(MatchComparisonOf(5));
  EXPECT_FALSE(MatchComparisonOf(255));

  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  DrawArchive archive;
  archive.Append(Draw(1, {1, 2, 3, 4, 5}));
  const TConfigData config = Prizes();
  // What is left of stakes with 0..3 matches and an unchecked one (-1), compared with 2.
  const std::vector<std::pair<MatchComparison, std::vector<int>>> cases = {
      {MatchComparison::Equal, {0, 1, 3, -1}}, {MatchComparison::More, {0, 1, 2, -1}},
      {MatchComparison::NotLess, {0, 1, -1}},  {MatchComparison::Less, {2, 3}},
      {MatchComparison::NotMore, {3}}};
  for (const auto& [comparison, left] : cases) {
    store.Clear();
    for (const NumberSet& s : {Set({10, 11, 12, 13, 14}), Set({1, 11, 12, 13, 14}), Set({1, 2, 12, 13, 14}),
                               Set({1, 2, 3, 13, 14})})
      ASSERT_TRUE(Report(host, store.Append(Manual(1, s, config), 1)));
    ASSERT_TRUE(Report(host, store.Append(SeparatorRecord(), 1)));
    ASSERT_TRUE(Report(host, store.Append(Manual(2, Set({1, 2, 3, 4, 5}), config), 1)));
    ASSERT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, config, nullptr, n); }), 4);
    ASSERT_TRUE(Report(host, store.DeleteWhere(comparison, 2)));
    std::vector<int> matches;
    for (const auto& r : Records(store))
      if (r.kind != 0) matches.push_back(r.matches.count);
    EXPECT_EQ(matches, left) << int(comparison);
    // The blank row between the checked stakes and the unchecked one always stays.
    EXPECT_EQ(store.RecordCount(), int64_t(left.size()) + 1) << "the separator stays";
  }
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(StakeStoreTest, DeleteRowsUsesGridRows) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  // DeleteRows on a closed store reports the not-open error.
  EXPECT_FALSE(Report(host, store.DeleteRows(1, 1)));
  EXPECT_EQ(host.errors.back(), "Ошибка удаления записи из файла ставок!\r\rФайл ставок не открыт!");
  for (int d = 1; d <= 5; ++d) ASSERT_TRUE(Report(host, store.Append(Manual(d, Set({1, 2, 3, 4, 5})), 1)));
  // Rows are counted from 1 and both ends are included: rows 2 to 3 remove the stakes on draws 2
  // and 3.
  ASSERT_TRUE(Report(host, store.DeleteRows(2, 3)));
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{1, 4, 5}));
  // The store holds the new file: appending lands after the kept records.
  ASSERT_TRUE(Report(host, store.Append(Manual(6, Set({1, 2, 3, 4, 5})), 1)));
  StakeStore other(Env::Real(), host, dir.Path());
  // After the rewrite the store still holds the folder, so another store cannot open it.
  EXPECT_THROW(other.Open(), Error);
  store.Close();
  other.Open();
  EXPECT_EQ(Rows(other), (std::vector<int32_t>{1, 4, 5, 6}));
}

TEST_F(StakeStoreTest, FailedRewriteLosesNoStake) {
  FaultEnv env;
  StakeStore store(env, host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  for (int d = 1; d <= 4; ++d) ASSERT_TRUE(Report(host, store.Append(Manual(d, Set({1, 2, 3, 4, 5})), 1)));
  const std::string before = ReadBytes(path);
  const std::string temp = dir.File("Pentalux5_5v36.~tmp");

  env.failRename = true;
  // The rename error names the temporary file and the system's reason; the original stays, the
  // temporary file is removed and the rows are unchanged.
  EXPECT_FALSE(Report(host, store.DeleteRows(1, 2)));
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Ошибка удаления записи из файла ставок!\r\rОшибка переименования / удаления временного "
                            "файла ставок " + temp + "!\r\rОтказано в доступе");
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(temp));
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{1, 2, 3, 4}));

  env.failRename = false;
  env.failWriteAfter = 100;  // the disk fills while the copy is written
  EXPECT_FALSE(Report(host, store.DeleteWhere(MatchComparison::Less, 5)));
  EXPECT_EQ(host.errors.size(), 2u);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(temp));

  // Still open, still locked and still in step with the file.
  env.failWriteAfter = -1;
  // After both failures the store still appends and stays in step with the file.
  ASSERT_TRUE(Report(host, store.Append(Manual(5, Set({1, 2, 3, 4, 5})), 1)));
  // Contains finds the stake when its numbers are given in another order.
  EXPECT_TRUE(store.Contains(5, Set({5, 4, 3, 2, 1})));
  StakeStore other(Env::Real(), host, dir.Path());
  // The folder is still held by the first store.
  EXPECT_THROW(other.Open(), Error);
  ASSERT_TRUE(Report(host, store.DeleteRows(1, 2)));
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{3, 4, 5}));
}

// Builds a local time from calendar fields; tm_isdst -1 lets mktime choose daylight saving, so the
// backup stamp reads back the same fields.
std::chrono::system_clock::time_point Fixed() {
  std::tm tm{};
  tm.tm_year = 2026 - 1900, tm.tm_mon = 2, tm.tm_mday = 4, tm.tm_hour = 9, tm.tm_min = 5, tm.tm_sec = 7;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Whole records of stakes on draws 1..count, encoded as the store writes them.
std::string StakeBytes(int count) {
  std::string bytes(size_t(count) * kStakeRecordSize, '\0');
  for (int i = 0; i < count; ++i)
    EncodeStakeRecord(Manual(1 + i, Set({1, 2, 3, 4, 5 + i % 30})), bytes.data() + size_t(i) * kStakeRecordSize);
  return bytes;
}

TEST_F(StakeStoreTest, TornEndIsCutAfterACopyKeepingEveryWholeRecord) {
  FaultEnv env;
  env.now = Fixed();
  // The backup name is the stakes path plus the local time stamp of the fixed clock plus .bak.
  const std::string backup = path + ".2026-03-04-09-05-07.bak";
  const std::string torn = StakeBytes(3) + std::string(100, 'x');
  WriteBytes(path, torn);
  {
    StakeStore store(env, host, dir.Path());
    ASSERT_TRUE(Report(host, store.Load()));
    // Repaired reports that this load changed the file.
    EXPECT_TRUE(store.Repaired());
    EXPECT_TRUE(host.errors.empty());
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], "Файл ставок поврежден: неполная запись в конце файла (100 байт).\r\rВсе полные "
                                "записи (3) сохранены, исходный файл скопирован в \"" + backup + "\".");
    EXPECT_EQ(Rows(store), (std::vector<int32_t>{1, 2, 3}));
    // Appends land after the kept records, not after the cut end.
    ASSERT_TRUE(Report(host, store.Append(Manual(9, Set({1, 2, 3, 4, 5})), 1)));
    // The append lands at index 3, just after the three kept records.
    EXPECT_EQ(store.ReadRecord(3).drawNumber, 9);
  }
  EXPECT_EQ(ReadBytes(backup), torn);
  // The file holds the three kept records and the new one; the backup keeps the torn original.
  EXPECT_EQ(ReadBytes(path).size(), 4 * kStakeRecordSize);
  EXPECT_EQ(ReadBytes(path).substr(0, 3 * kStakeRecordSize), torn.substr(0, 3 * kStakeRecordSize));

  // A whole file is left alone.
  host.warnings.clear();
  StakeStore again(env, host, dir.Path());
  ASSERT_TRUE(Report(host, again.Load()));
  // A file of whole records is neither copied nor cut, and no warning is shown.
  EXPECT_FALSE(again.Repaired());
  EXPECT_TRUE(host.warnings.empty());
}

TEST_F(StakeStoreTest, ATornEndIsNotCutWhenItsCopyOrTheCutFails) {
  FaultEnv env;
  env.now = Fixed();
  const std::string torn = StakeBytes(2) + std::string(10, 'x');
  WriteBytes(path, torn);
  env.failOpen = true;
  env.only = ".bak";
  {
    StakeStore store(env, host, dir.Path());
    // When the backup cannot be opened the load fails with the read error and the file is not cut.
    EXPECT_FALSE(Report(host, store.Load()));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Ошибка чтения файла ставок!\r\rОтказано в доступе");
    EXPECT_FALSE(store.Repaired());
  }
  EXPECT_EQ(ReadBytes(path), torn);
  // A failed load leaves no temporary file in the folder.
  EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());

  // The copy is made, the cut fails: both the file and its copy are whole.
  host.errors.clear();
  env.failOpen = false;
  // Now only the truncate of the stakes file fails: the backup is made whole and the file keeps
  // its torn bytes.
  env.failTruncate = true;
  env.only = path;
  {
    StakeStore store(env, host, dir.Path());
    EXPECT_FALSE(Report(host, store.Load()));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Ошибка чтения файла ставок!\r\rОшибка ввода-вывода");
  }
  EXPECT_EQ(ReadBytes(path), torn);
  EXPECT_EQ(ReadBytes(path + ".2026-03-04-09-05-07.bak"), torn);
}

TEST_F(StakeStoreTest, OutdatedFileIsBackedUpThenEmptied) {
  FaultEnv env;
  env.now = Fixed();
  const std::string backup = path + ".2026-03-04-09-05-07.bak", second = path + ".2026-03-04-09-05-07-2.bak";
  WriteBytes(path + ".bak", "older copy");
  std::string version1(2 * kStakeRecordSize + 10, '\0');
  // Version 1 in the first byte marks an outdated file.
  version1[0] = 1;
  WriteBytes(path, version1);
  {
    StakeStore store(env, host, dir.Path());
    ASSERT_TRUE(Report(host, store.Load()));
    ASSERT_EQ(host.warnings.size(), 1u);
    // The outdated file is copied to the stamped backup and emptied; a plain .bak already present
    // is not touched.
    EXPECT_EQ(host.warnings[0], "Обнаружен файл ставок устаревшей версии - имеющиеся в файле ставки будут удалены!");
    EXPECT_FALSE(store.HasRecords());
    EXPECT_TRUE(store.Repaired());
    // CountText reports zero stakes after the file is emptied.
    EXPECT_EQ(store.CountText(), "Ставок: 0");
  }
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(ReadBytes(backup), version1);
  EXPECT_EQ(ReadBytes(path + ".bak"), "older copy");

  // A second event in the same second keeps the first copy.
  const std::string version3(kStakeRecordSize, '\3');
  WriteBytes(path, version3);
  {
    StakeStore store(env, host, dir.Path());
    ASSERT_TRUE(Report(host, store.Load()));
    EXPECT_EQ(host.warnings.size(), 2u);
  }
  EXPECT_EQ(ReadBytes(backup), version1);
  EXPECT_EQ(ReadBytes(second), version3);

  // When the copy cannot be written the file is not emptied.
  WriteBytes(path, version1);
  env.failOpen = true;
  // If the copy cannot be written the file is not emptied and the load fails.
  env.only = ".bak";
  {
    StakeStore store(env, host, dir.Path());
    EXPECT_FALSE(Report(host, store.Load()));
    EXPECT_EQ(host.errors.size(), 1u);
  }
  EXPECT_EQ(ReadBytes(path), version1);
  host.errors.clear();
  host.warnings.resize(2);

  // Only the first record's version is tested.
  std::string later(2 * kStakeRecordSize, '\0');
  later[0] = 2;
  later[kStakeRecordSize] = 7;
  WriteBytes(path, later);
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  EXPECT_EQ(host.warnings.size(), 2u);
  EXPECT_EQ(store.RecordCount(), 2);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(StakeStoreTest, AReaderListsTheWholeRecordsAndWritesNothing) {
  const std::string torn = StakeBytes(3) + std::string(100, 'x');
  WriteBytes(path, torn);
  const auto modified = std::filesystem::last_write_time(path);
  DrawArchive archive;
  archive.Append(Draw(1, {1, 2, 3, 4, 5}));
  {
    StakeStore reader(Env::Real(), host, dir.Path());
    // A read-only open needs no Load and holds the file without writing to it.
    reader.Open(RecordAccess::Read);
    EXPECT_TRUE(reader.ReadOnly());
    EXPECT_EQ(reader.Damage(), "неполная запись в конце файла (100 байт)");
    EXPECT_EQ(Rows(reader), (std::vector<int32_t>{1, 2, 3}));
    // Reading counted from the end stops at the last whole record.
    EXPECT_EQ(reader.ReadRecord(-1, true).drawNumber, 3);
    EXPECT_FALSE(reader.Repaired());
    EXPECT_TRUE(host.errors.empty());

    // Every change is refused.
    EXPECT_FALSE(Report(host, reader.Append(Manual(9, Set({1, 2, 3, 4, 5})), 1)));
    EXPECT_FALSE(Report(host, reader.WriteRecord(Manual(9, Set({1, 2, 3, 4, 5})), 0)));
    EXPECT_FALSE(Report(host, reader.DeleteRows(1, 1)));
    EXPECT_FALSE(Report(host, reader.DeleteWhere(MatchComparison::Less, 5)));
    EXPECT_EQ(Counted(host, [&](int* n) { return reader.CheckAll(archive, Prizes(), nullptr, n); }), 0);
    EXPECT_THROW(reader.Clear(), Error);
    EXPECT_THROW(Report(host, reader.CheckVersion()), Error);
    ASSERT_EQ(host.errors.size(), 5u);
    EXPECT_EQ(host.errors[0], "Ошибка добавления записи в файл ставок!\r\rФайл ставок открыт только для чтения!");
    EXPECT_EQ(host.errors[2], "Ошибка удаления записи из файла ставок!\r\rФайл ставок открыт только для чтения!");
    EXPECT_EQ(host.errors[4], "Ошибка проверки ставок!\r\rФайл ставок открыт только для чтения!");
    // Reopen keeps the read-only mode and the same three records.
    EXPECT_TRUE(Report(host, reader.Reopen()));
    EXPECT_TRUE(reader.ReadOnly());
    EXPECT_EQ(reader.RecordCount(), 3);
  }
  EXPECT_EQ(ReadBytes(path), torn);
  // The modification time is unchanged, and the folder holds only the stakes file: no backup and
  // no temporary file.
  EXPECT_EQ(std::filesystem::last_write_time(path), modified);
  EXPECT_TRUE(host.warnings.empty());
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string(), "Pentalux5_5v36.lsk");

  // Of another version no record is read; a missing file is not made.
  std::string version1(2 * kStakeRecordSize, '\0');
  version1[0] = 1;
  WriteBytes(path, version1);
  {
    StakeStore reader(Env::Real(), host, dir.Path());
    reader.Open(RecordAccess::Read);
    // A file of another version yields no record, and Damage names both versions.
    EXPECT_EQ(reader.Damage(), "записи версии 1 вместо 2");
    EXPECT_EQ(reader.RecordCount(), 0);
  }
  EXPECT_EQ(ReadBytes(path), version1);
  std::filesystem::remove(path);
  StakeStore reader(Env::Real(), host, dir.Path());
  reader.Open(RecordAccess::Read);
  // A missing file leaves the reader closed, reports no damage and is not created.
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.RecordCount(), 0);
  EXPECT_TRUE(reader.Damage().empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Beside a holder a reader lists what the holder wrote, and a partial end is
// a record on its way, not damage. Without a holder the reader keeps the
// file still while it reads.
TEST_F(StakeStoreTest, AReaderReadsBesideTheHolderAndHoldsAFreeFile) {
  StakeStore holder(Env::Real(), host, dir.Path());
  ASSERT_TRUE(test::Shown(host, holder.Load()));
  ASSERT_TRUE(test::Shown(host, holder.Append(Manual(1, Set({1, 2, 3, 4, 5})), 1)));
  ASSERT_TRUE(test::Shown(host, holder.Append(Manual(2, Set({1, 2, 3, 4, 6})), 1)));
  {
    // Forty bytes added by hand stand for a record the holder is still writing.
    std::ofstream partial(path, std::ios::binary | std::ios::app);
    partial << std::string(40, '\2');
  }
  {
    StakeStore reader(Env::Real(), host, dir.Path());
    reader.Open(RecordAccess::Read);
    // Beside a holder the reader lists the holder's records and takes the partial end as no
    // damage.
    EXPECT_EQ(Rows(reader), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(reader.Damage().empty());
  }
  holder.Close();

  StakeStore reader(Env::Real(), host, dir.Path());
  reader.Open(RecordAccess::Read);
  // Without a holder the same tail is reported as damage.
  EXPECT_EQ(reader.Damage(), "неполная запись в конце файла (40 байт)");
  StakeStore writer(Env::Real(), host, dir.Path());
  // The reader holds the free folder, so a writer's Open throws until the reader closes.
  EXPECT_THROW(writer.Open(), Error);
  reader.Close();
  EXPECT_NO_THROW(writer.Open());
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(StakeStoreTest, SecondOpenOfTheFolderIsRefused) {
  StakeStore first(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, first.Load()));
  ASSERT_TRUE(Report(host, first.Append(Manual(1, Set({1, 2, 3, 4, 5})), 1)));

  StakeStore second(Env::Real(), host, dir.Path());
  // A second store over a held folder fails to load, reporting the read error, and stays closed.
  EXPECT_FALSE(Report(host, second.Load()));
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].rfind("Ошибка чтения файла ставок!\r\r", 0), 0u) << host.errors[0];
  EXPECT_FALSE(second.IsOpen());
  EXPECT_FALSE(Report(host, second.Reopen()));

  first.Close();
  // Once the first closes, the second can Reopen, and then the first cannot open.
  EXPECT_TRUE(test::Shown(host, second.Reopen()));
  EXPECT_EQ(second.RecordCount(), 1);
  EXPECT_THROW(first.Open(), Error);
}

TEST_F(StakeStoreTest, ContainsAgreesWithAScan) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  EXPECT_FALSE(store.Contains(1, Set({1, 2, 3, 4, 5})));
  ASSERT_TRUE(Report(host, store.Append(Manual(1, Set({1, 2, 3, 4, 5})), 1)));
  // A run of two from draw 2 writes draw 2, a blank row and draw 3.
  ASSERT_TRUE(Report(host, store.Append(Manual(2, Set({1, 2, 3, 4, 5, 6})), 2)));
  auto scan = [&](int32_t draw, const NumberSet& s) {
    for (const auto& r : Records(store))
      if (r.drawNumber == draw && r.numbers == s) return true;
    return false;
  };
  const std::vector<std::pair<int32_t, NumberSet>> probes = {
      {1, Set({5, 4, 3, 2, 1})}, {1, Set({1, 2, 3, 4, 6})}, {2, Set({6, 1, 2, 3, 4, 5})},
      {3, Set({1, 2, 3, 4, 5, 6})}, {4, Set({1, 2, 3, 4, 5, 6})}, {2, Set({1, 2, 3, 4, 5})}, {-1, Set({})}};
  auto agree = [&] {
    for (const auto& [draw, s] : probes) EXPECT_EQ(store.Contains(draw, s), scan(draw, s)) << draw;
  };
  agree();
  EXPECT_TRUE(store.Contains(3, Set({1, 2, 3, 4, 5, 6})));
  // A separator has draw -1 and no numbers, so Contains finds it with an empty set.
  EXPECT_TRUE(store.Contains(-1, Set({})));  // the separator

  // Record 4 is the stake on draw 3; overwriting it must update what Contains finds.
  ASSERT_TRUE(Report(host, store.WriteRecord(Manual(4, Set({1, 2, 3, 4, 5, 6})), 4)));  // draw 3 becomes 4
  EXPECT_FALSE(store.Contains(3, Set({1, 2, 3, 4, 5, 6})));
  EXPECT_TRUE(store.Contains(4, Set({1, 2, 3, 4, 5, 6})));
  agree();
  ASSERT_TRUE(Report(host, store.DeleteRows(1, 1)));
  EXPECT_FALSE(store.Contains(1, Set({1, 2, 3, 4, 5})));
  agree();
  store.Clear();
  EXPECT_FALSE(store.Contains(2, Set({1, 2, 3, 4, 5, 6})));
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(StakeStoreTest, LogsGetOneLinePerCheckedStake) {
  FaultEnv env;
  std::tm tm{};
  tm.tm_year = 2021 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  tm.tm_isdst = -1;
  // mktime takes the fields as local time, and the log stamp prints them back in the same form.
  env.now = std::chrono::system_clock::from_time_t(std::mktime(&tm));

  StakeStore store(env, host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  // Logs are named by match count: the stake with three matches goes to log 3, the stake with none
  // to log 0.
  EXPECT_EQ(StakeLogName(3), "Pentalux5_5v36-3.log");
  EXPECT_EQ(store.LogPath(3), dir.File("Pentalux5_5v36-3.log"));
  ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 100, Set({2, 4, 9, 30, 36}), 17, "Тест", Prizes()), 1)));
  ASSERT_TRUE(Report(host, store.Append(Manual(100, Set({10, 11, 12, 13, 14})), 1)));
  DrawArchive archive;
  archive.Append(Draw(100, {36, 5, 4, 30, 21}));

  store.SetLogEnabled(true);
  ASSERT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, Prizes(), nullptr, n); }), 2);
  // One line per checked stake, starting with the clock's stamp; the profit 23.50 is 250000 -
  // 15000 units.
  EXPECT_EQ(ReadBytes(store.LogPath(3)),
            "2021.03.04 09:05:07: \xD2\xE8\xF0\xE0\xE6 \xB9 100. \xD1\xF2\xE0\xE2\xEA\xE0: \"\xD2\xE5\xF1\xF2\" "
            "[2;4;9;30;36] {17}. \xD0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2\xFB \xF2\xE8\xF0\xE0\xE6\xE0: "
            "[36;5;4;30;21]. \xD1\xEE\xE2\xEF\xE0\xE4\xE5\xED\xE8\xE9: 3. \xCF\xF0\xEE\xF4\xE8\xF2: 23.50.\r\n");
  EXPECT_TRUE(std::filesystem::exists(store.LogPath(0)));
  EXPECT_EQ(store.LogFiles(), (std::vector<std::string>{"Pentalux5_5v36-0.log", "Pentalux5_5v36-3.log"}));

  // A log above the limit starts again; one at the limit grows.
  const std::string big(64, 'x');
  WriteBytes(store.LogPath(0), big);
  WriteBytes(store.LogPath(3), big);
  // A log larger than the limit starts over, while one exactly at the limit still grows: 64 bytes
  // are kept and 65 are replaced by one line.
  store.SetLogLimit(64);
  ASSERT_TRUE(Report(host, store.Append(Manual(101, Set({10, 11, 12, 13, 14})), 1)));
  ASSERT_TRUE(Report(host, store.Append(Manual(101, Set({1, 2, 3, 4, 6})), 1)));
  archive.Append(Draw(101, {1, 2, 3, 20, 21}));
  ASSERT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, Prizes(), nullptr, n); }), 2);
  EXPECT_EQ(ReadBytes(store.LogPath(0)).rfind(big, 0), 0u);
  WriteBytes(store.LogPath(0), big + "y");
  ASSERT_TRUE(Report(host, store.Append(Manual(101, Set({10, 11, 12, 13, 15})), 1)));
  ASSERT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, Prizes(), nullptr, n); }), 1);
  const std::string restarted = ReadBytes(store.LogPath(0));
  EXPECT_EQ(restarted.rfind("2021.03.04 09:05:07: ", 0), 0u);
  EXPECT_EQ(std::count(restarted.begin(), restarted.end(), '\n'), 1);
  EXPECT_TRUE(host.errors.empty());

  // Off: nothing is written.
  store.SetLogEnabled(false);
  ASSERT_TRUE(Report(host, store.Append(Manual(101, Set({1, 2, 3, 30, 31})), 1)));
  ASSERT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, Prizes(), nullptr, n); }), 1);
  EXPECT_EQ(store.LogFiles().size(), 2u);  // 0 and 3, no -3 log

  // Deleting the listed files reports how many went; a second call finds none.
  const DeleteSummary deleted = DeleteLogFiles(Env::Real(), dir.Path(), store.LogFiles());
  EXPECT_TRUE(deleted.ok);
  EXPECT_EQ(deleted.text, "Удаление файлов журналов завершено\r\rУдалено файлов: 2");
  EXPECT_TRUE(store.LogFiles().empty());
  EXPECT_EQ(StakeLogFiles(Env::Real(), dir.Path()), store.LogFiles());
  EXPECT_EQ(DeleteLogFiles(Env::Real(), dir.Path(), store.LogFiles()).text, "Файлы журналов не найдены!");
  EXPECT_EQ(StakeStore::kDefaultLogLimit, 268435456u);
}

TEST_F(StakeStoreTest, LogWriteFailureIsReportedAndCheckingGoesOn) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  // A folder in the place of log 0 makes every write to it fail.
  std::filesystem::create_directory(store.LogPath(0));  // a folder where the log should be
  ASSERT_TRUE(Report(host, store.Append(Manual(1, Set({10, 11, 12, 13, 14})), 1)));
  ASSERT_TRUE(Report(host, store.Append(Manual(1, Set({10, 11, 12, 13, 15})), 1)));
  DrawArchive archive;
  archive.Append(Draw(1, {1, 2, 3, 4, 5}));
  store.SetLogEnabled(true);
  // Each failed log line reports one error, yet both stakes are still checked and counted.
  EXPECT_EQ(Counted(host, [&](int* n) { return store.CheckAll(archive, Prizes(), nullptr, n); }), 2);
  ASSERT_EQ(host.errors.size(), 2u);
  EXPECT_EQ(host.errors[0], "Ошибка записи в файл \"" + store.LogPath(0) +
                                "\"!\r\rУказанный путь является каталогом");
}

// The desktop dialog and a scenario reach Append with any draw and count:
// the store refuses a run whose last draw number would pass the range and
// writes nothing of it.
TEST_F(StakeStoreTest, AppendRefusesDrawsPastTheLargestNumber) {
  StakeStore store(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, store.Load()));
  // Draw INT32_MAX with a count of 2 would end at 2147483648, which the error names; the largest
  // draw accepted is 2147483646.
  EXPECT_FALSE(Report(host, store.Append(Manual(INT32_MAX, Set({1, 2, 3, 4, 5})), 2)));
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0],
            "Ошибка добавления записи в файл ставок!\r\rНекорректный номер тиража: 2147483648! Номер тиража должен "
            "быть не больше 2147483646.");
  // A run of 65535 from 2147483000 would pass the limit, so nothing of it is written.
  EXPECT_FALSE(Report(host, store.Append(Manual(2147483000, Set({1, 2, 3, 4, 5})), 65535)));
  EXPECT_EQ(store.RecordCount(), 0);
  ASSERT_TRUE(Report(host, store.Append(Manual(2147483645, Set({1, 2, 3, 4, 5})), 2)));
  // 2147483645 with a count of 2 ends exactly at the largest draw, with a blank row between.
  EXPECT_EQ(Rows(store), (std::vector<int32_t>{2147483645, 0, 2147483646}));
}

// Costs and prizes the desktop accepts (up to 9e14 each) times the 792
// simple stakes of a twelve-number stake leave the 64-bit range: the
// profit stops at its end instead of wrapping to the other sign.
TEST(StakeRecordTest, ProfitOfHugeAmountsSaturates) {
  TConfigData c;
  c.Cost = CurrencyOf(kMaxMoney);
  c.Profits = {{5, INT64_MAX}};
  // 792 costs of the largest money amount pass the 64-bit range and stop at INT64_MIN.
  EXPECT_EQ(StakeProfit(c, 12, -1), INT64_MIN);
  // One line with five matches is the largest prize less one cost, which fits without clamping.
  EXPECT_EQ(StakeProfit(c, 5, 5), INT64_MAX - CurrencyOf(kMaxMoney));
  c.Cost = -CurrencyOf(kMaxMoney);
  // A negative cost makes the total pass the top of the range, so the profit stops at INT64_MAX.
  EXPECT_EQ(StakeProfit(c, 12, 5), INT64_MAX);
}

}  // namespace
}  // namespace px
