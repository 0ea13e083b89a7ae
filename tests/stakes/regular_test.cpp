/*
 * Tests the regular stake rules: the fixed-size binary record of a rule, the Advance step that
 * makes the next combination, the dialog check CheckRegularInput, and the RegularStakes file that
 * loads, saves, deletes and repairs a torn tail. A rule keeps both its start and its current
 * combination. Advance moves current by step, either from current itself or from an archive draw,
 * and counts each stake it makes; an invalid base makes nothing and changes nothing. The file is
 * reached through an Env and reports through a recording host, so a FaultEnv can fail the backup
 * copy and fix the clock that names it.
 */
#include "stakes/regular.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/archive.h"
#include "core/env.h"
#include "core/little_endian.h"
#include "support/draws.h"
#include "support/fault_env.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace px {
namespace {

// Builds a rule whose current combination equals its start, with stakeCount zero and useLastDraw
// left at its default.
RegularStake Rule(const std::string& comment, Combination start, int step) {
  RegularStake r;
  r.comment = comment;
  r.start = r.current = start;
  r.step = step;
  return r;
}

TEST(RegularStake, RecordLayoutRoundTripAndStepsOutsideTheRange) {
  RegularStake r = Rule("Регулярная ставка", {1, 2, 3, 4, 5}, -7);
  r.current = {8, 9, 10, 11, 12};
  r.stakeCount = 70000;
  // The buffer starts as 0x55 in every byte, so each zero checked below proves the encoder wrote
  // it, padding included.
  std::string bytes(kRegularRecordSize, '\x55');
  EncodeRegularStake(r, bytes.data());
  // Byte 0 is the comment length in bytes: the 17 letters and blank of the comment are 17 bytes
  // because cp1251 uses one byte per letter.
  EXPECT_EQ(uint8_t(bytes[0]), 17);  // cp1251: one byte a letter
  EXPECT_EQ(bytes[1], '\xD0');       // "Р"
  EXPECT_EQ(bytes[18], '\0');        // the rest of the comment field is zero
  EXPECT_EQ(bytes[256], '\0');
  // Layout traced by these checks: length and comment fill bytes 0..255, the useLastDraw flag is
  // byte 256, start is 257..261, current is 262..266, byte 267 is zero, the signed step is at 268
  // and stakeCount is at 272, all little-endian.
  EXPECT_EQ(bytes.substr(257, 5), std::string("\x01\x02\x03\x04\x05"));
  EXPECT_EQ(bytes.substr(262, 5), std::string("\x08\x09\x0a\x0b\x0c"));
  EXPECT_EQ(bytes[267], '\0');
  EXPECT_EQ(int32_t(le::GetU32(bytes.data() + 268)), -7);
  EXPECT_EQ(le::GetU32(bytes.data() + 272), 70000u);
  EXPECT_EQ(DecodeRegularStake(bytes.data()), r);

  r.useLastDraw = true;
  // A 300-letter comment is cut to the 255 bytes that one length byte can count, and the flag byte
  // becomes 1.
  r.comment = std::string(300, 'x');  // more than a record holds
  EncodeRegularStake(r, bytes.data());
  EXPECT_EQ(bytes[256], '\x01');
  EXPECT_EQ(DecodeRegularStake(bytes.data()).comment, std::string(255, 'x'));

  // A damaged step stands for the shift it makes; 36 and -36 are kept.
  for (auto [stored, taken] : {std::pair{40, 4}, {-40, -4}, {36, 36}, {-36, -36}, {72, 0}, {INT32_MIN, -20}}) {
    // Steps outside -36..36 are reduced to their remainder by 36, keeping the sign of the stored
    // value: 40 gives 4, 72 gives 0, and INT32_MIN gives -20 because 2147483648 = 36 * 59652323 +
    // 20.
    le::PutU32(bytes.data() + 268, uint32_t(stored));
    EXPECT_EQ(DecodeRegularStake(bytes.data()).step, taken) << stored;
  }
}

TEST(RegularStake, AdvanceShiftsTheBaseAndSorts) {
  DrawArchive empty;
  RegularStake a = Rule("a", {1, 2, 3, 4, 5}, 1);
  // Step 1 adds one to each number; the second call starts from the current combination the first
  // one left.
  EXPECT_EQ(Advance(a, empty, 0), (Combination{2, 3, 4, 5, 6}));
  EXPECT_EQ(Advance(a, empty, 0), (Combination{3, 4, 5, 6, 7}));
  EXPECT_EQ(a.current, (Combination{3, 4, 5, 6, 7}));
  EXPECT_EQ(a.start, (Combination{1, 2, 3, 4, 5}));
  EXPECT_EQ(a.stakeCount, 2);

  RegularStake b = Rule("b", {32, 33, 34, 35, 36}, 3);
  // Numbers wrap past 36 back to 1: 34+3, 35+3 and 36+3 become 1, 2 and 3, and the result is
  // sorted.
  EXPECT_EQ(Advance(b, empty, 0), (Combination{1, 2, 3, 35, 36}));
  RegularStake back = Rule("c", {1, 2, 3, 4, 5}, -36);
  // A step of -36 is a full turn, so each number comes back to itself.
  EXPECT_EQ(Advance(back, empty, 0), (Combination{1, 2, 3, 4, 5}));

  // Based on the draw at the offset, in drawn order, step 0: that draw sorted.
  DrawArchive archive;
  archive.Append(test::Draw(1, {30, 2, 17, 9, 5}));
  archive.Append(test::Draw(2, {20, 4, 3, 35, 27}));
  RegularStake last;
  last.comment = "d";
  last.useLastDraw = true;
  last.step = 0;
  // Offset 0 is the draw appended last (draw 2) and offset 1 the one before it; with step 0 the
  // draw is only sorted.
  EXPECT_EQ(Advance(last, archive, 0), (Combination{3, 4, 20, 27, 35}));
  EXPECT_EQ(Advance(last, archive, 1), (Combination{2, 5, 9, 17, 30}));
  last.step = 2;
  // Draw 2 shifted by 2: 20,4,3,35,27 become 22,6,5,1,29, sorted to 1,5,6,22,29.
  EXPECT_EQ(Advance(last, archive, 0), (Combination{1, 5, 6, 22, 29}));
  EXPECT_EQ(last.stakeCount, 3);

  // No base, or a damaged one: nothing made, the rule stays as it was.
  RegularStake noDraws = last;
  // A rule based on the last draw with no draw in the archive returns nothing and leaves every
  // field, stakeCount included, as it was.
  EXPECT_EQ(Advance(noDraws, empty, 0), std::nullopt);
  EXPECT_EQ(noDraws, last);
  RegularStake damaged = Rule("e", {0, 0, 0, 0, 0}, 1);
  // The repeated 7 makes the base invalid, as does 200 below, which is outside 1..36; neither call
  // counts a stake.
  damaged.current = {7, 7, 8, 9, 10};
  EXPECT_EQ(Advance(damaged, empty, 0), std::nullopt);
  damaged.current = {200, 1, 2, 3, 4};
  EXPECT_EQ(Advance(damaged, empty, 0), std::nullopt);
  EXPECT_EQ(damaged.stakeCount, 0);
}

TEST(RegularStake, DialogInputIsCheckedInTheDialogsOrder) {
  std::vector<RegularStake> existing = {Rule("Регулярная ставка", {1, 2, 3, 4, 5}, 1)};
  Combination start{};
  auto error = [&](bool withStart, const char* text, const char* comment) {
    auto e = CheckRegularInput(withStart, text, comment, existing, start);
    // Flattens the result: the error message plus a "[start]" marker when the error belongs to the
    // start field, or "ok" when there is no error.
    return e ? e->message + (e->startField ? " [start]" : "") : std::string("ok");
  };
  // Blanks around the numbers are ignored, semicolons and commas both separate, and the accepted
  // combination is written to start in ascending order.
  EXPECT_EQ(error(true, " 9; 3,1 ;36;20", "Новая"), "ok");
  EXPECT_EQ(start, (Combination{1, 3, 9, 20, 36}));
  // Four numbers, six numbers, 37, 0, a repeat, a letter and empty text all fail the same way and
  // point at the start field.
  for (const char* bad : {"1;2;3;4", "1;2;3;4;5;6", "1;2;3;4;37", "0;1;2;3;4", "1;1;2;3;4", "1;2;x;4;5", ""})
    EXPECT_EQ(error(true, bad, ""), "Введена некорректная комбинация! [start]") << bad;
  // Without the start field its text does not count.
  EXPECT_EQ(error(false, "{...Выделенные комбинации...}", "  "), "Необходимо ввести комментарий!");
  // The comment is compared with the existing ones without regard to letter case, Cyrillic letters
  // included.
  EXPECT_EQ(error(false, "", "регулярная СТАВКА"),
            "Запись с таким комментарией уже присутствует в списке!\rВыберите другой комментарий.");
  EXPECT_EQ(error(false, "", "Регулярная ставка 2"), "ok");
}

TEST(RegularStake, FileLoadSaveDeleteAndATornEnd) {
  test::TempDir dir;
  test::RecordingHost host;
  // With no file, Load succeeds with zero rules and shows the host nothing.
  RegularStakes rules(Env::Real(), host, dir.Path());
  EXPECT_TRUE(Report(host, rules.Load()));  // no file: no rules, no box
  EXPECT_EQ(rules.Count(), 0);
  rules.Add(Rule("a", {1, 2, 3, 4, 5}, 1));
  rules.Add(Rule("b", {6, 7, 8, 9, 10}, -2));
  rules.Add(Rule("c", {11, 12, 13, 14, 15}, 5));
  ASSERT_TRUE(Report(host, rules.Save()));
  // The file holds the records and nothing else: three rules take exactly three record sizes.
  EXPECT_EQ(test::ReadBytes(RegularsPath(dir.Path())).size(), 3 * kRegularRecordSize);

  // Delete changes only memory; the file keeps the three saved records, as the second store
  // loading three shows.
  rules.Delete(1);
  EXPECT_EQ(rules.At(1).comment, "c");
  // Indexes past the end and negative ones both throw, with the index in the message.
  EXPECT_EQ(test::ErrorText([&] { rules.Delete(2); }), "Запись со индексом 2 в файле данных не найдена!");
  EXPECT_EQ(test::ErrorText([&] { rules.Delete(-1); }), "Запись со индексом -1 в файле данных не найдена!");

  RegularStakes again(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, again.Load()));
  ASSERT_EQ(again.Count(), 3);
  EXPECT_EQ(again.At(1), Rule("b", {6, 7, 8, 9, 10}, -2));
  EXPECT_TRUE(host.errors.empty());

  // A torn end: a reader takes the whole records and changes nothing.
  const std::string torn = test::ReadBytes(RegularsPath(dir.Path())).substr(0, 2 * kRegularRecordSize + 100);
  test::WriteBytes(RegularsPath(dir.Path()), torn);
  // A read-only load keeps the two whole records and reports the torn tail through Damage, writes
  // nothing and makes no backup.
  EXPECT_TRUE(Report(host, again.Load(RecordAccess::Read)));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(host.warnings.empty());
  EXPECT_EQ(again.Damage(), "неполная запись в конце файла (100 байт)");
  ASSERT_EQ(again.Count(), 2);
  EXPECT_EQ(again.At(1).comment, "b");
  EXPECT_EQ(test::ReadBytes(RegularsPath(dir.Path())), torn);
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) EXPECT_NE(e.path().extension(), ".bak");

  // A writer repairs it, the whole file copied first.
  test::FaultEnv env;
  // The fixed clock names the backup the writer makes below.
  env.now = std::chrono::system_clock::from_time_t(0);
  RegularStakes writer(env, host, dir.Path());
  // A writing load copies the whole torn file to a .bak file, cuts the file to its whole records
  // and warns once; Damage is empty after the repair.
  EXPECT_TRUE(Report(host, writer.Load()));
  EXPECT_TRUE(writer.Damage().empty());
  ASSERT_EQ(writer.Count(), 2);
  std::string backup;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().extension() == ".bak") backup = e.path().string();
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(test::ReadBytes(backup), torn);
  EXPECT_EQ(test::ReadBytes(RegularsPath(dir.Path())), torn.substr(0, 2 * kRegularRecordSize));
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_EQ(host.warnings[0], "Файл регулярных ставок поврежден: неполная запись в конце файла (100 байт).\r\rВсе "
                              "полные записи (2) сохранены, исходный файл скопирован в \"" + backup + "\".");
  EXPECT_TRUE(host.errors.empty());

  // When the copy cannot be made the file stays torn and the load says so.
  std::filesystem::remove(backup);
  test::WriteBytes(RegularsPath(dir.Path()), torn);
  env.failOpen = true;
  env.only = ".bak";
  // With only the .bak open failing, the copy cannot be made, so the load fails with a write error
  // and the file is left torn; the two rules stay in memory.
  EXPECT_FALSE(Report(host, writer.Load()));
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Ошибка записи в файл регулярных ставок!\r\rОтказано в доступе");
  EXPECT_EQ(test::ReadBytes(RegularsPath(dir.Path())), torn);
  EXPECT_EQ(writer.Count(), 2);
  // Save fails as well while this fault is active, and the torn bytes stay on disk.
  EXPECT_FALSE(Report(host, writer.Save()));
  EXPECT_EQ(test::ReadBytes(RegularsPath(dir.Path())), torn);

  // An unreadable file (a folder in its place) leaves the rules in memory.
  host.errors.clear();
  std::filesystem::remove(RegularsPath(dir.Path()));
  // A folder in place of the file makes Load fail with one error while the rules loaded before
  // stay; Release alone empties them.
  std::filesystem::create_directory(RegularsPath(dir.Path()));
  EXPECT_FALSE(Report(host, again.Load()));
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(again.Count(), 2);
  again.Release();
  EXPECT_EQ(again.Count(), 0);
}

}  // namespace
}  // namespace px
