/*
 * Drives the command-line tool's stakes commands against a temporary data folder, mostly through
 * the in-process runner and sometimes as a separate process started with std::system. SetUp writes
 * a settings file with a stake cost of 2 and two payout tiers, 3 for two matches and 100 for
 * three, and every expected profit figure below comes from those values. The tests check exit
 * codes, with 1 for refused or failed work and 2 for rejected option values or combinations. They
 * also check exact stdout and stderr text, the bytes of the stakes file and its backups. A
 * StakeStore held open in the test process shows that writing commands are refused while listing
 * still reads.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "cli/cli.h"
#include "core/env.h"
#include "core/errors.h"
#include "frame/messages.h"
#include "stakes/ratings.h"
#include "stakes/stake_store.h"
#include "support/recording_host.h"
#include "support/report.h"
#include "support/cli_result.h"
#include "support/temp_dir.h"
#include "support/paths.h"

namespace px {
namespace {

using Result = test::CliResult;

// First line of every stakes listing, with nine tab-separated column titles; an empty or missing
// store lists just this line.
const std::string kStakesHeader =
    "№ тиража\tВид ставки\tМоя ставка\tВыборка\tРезультаты тиража\tСовпадений\tСовпадения\tПрофит\tКомментарий\n";
// An all-empty row of nine fields. In the expected listings one stands between consecutive stake
// rows, and it counts as a record when records are added or deleted.
const std::string kBlank = "\t\t\t\t\t\t\t\t\n";

class CliStakesTest : public ::testing::Test {
 protected:
  // Each test gets a folder of its own, passed to the tool as its data directory.
  test::TempDir dir;

  void SetUp() override {
    // Cost=2 makes an unchecked five-number stake list as -2.00. A seven-number stake holds
    // C(7,5)=21 five-number lines, so it lists as 21×2 = -42.00.
    test::WriteBytes(dir.File("Pentalux5_5v36.ini"),
                     "[STAKES]\nCost=2\nProfits=2\nProfit_0_Overlap=2\nProfit_0_Profit=3\nProfit_1_Overlap=3\n"
                     "Profit_1_Profit=100\n");
  }
  // Runs the tool in-process with the fixture folder as data directory and returns exit code,
  // stdout and stderr.
  Result Run(std::vector<std::string> args) {
    return test::RunCliIn(dir.Path(), std::move(args));
  }
};

TEST_F(CliStakesTest, AddListAndCheck) {
  Result r = Run({"stakes", "list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kStakesHeader);

  // Too few numbers, a number past the range, a repeated number and a non-number all fail with the
  // same message and code 1.
  for (const char* bad : {"1;2;3;4", "1;2;3;4;37", "1;2;3;3;4", "1;2;a;4;5"}) {
    r = Run({"stakes", "add", bad});
    EXPECT_EQ(r.code, 1) << bad;
    EXPECT_EQ(r.err, std::string(kBadStakeNumbers) + "\n") << bad;
  }
  // A comment of only spaces counts as no comment.
  EXPECT_EQ(Run({"stakes", "add", "1;2;3;4;5", "--comment", " "}).err, "Необходимо ввести комментарий!\n");
  // Zero draws is an option error, code 2, not a refused stake.
  EXPECT_EQ(Run({"stakes", "add", "1;2;3;4;5", "--draws", "0"}).code, 2);

  // No draws yet: the next draw is 1.
  r = Run({"stakes", "add", " 5 , 1;2 ;3,4"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Commas, semicolons and spaces all separate numbers; the listing later shows them sorted, with
  // the default comment.
  EXPECT_EQ(r.out, "Добавлено записей: 1\nПроверено ставок: 0\n");
  r = Run({"stakes", "add", "7;6;5;4;3;2;1", "--draw", "2", "--draws", "3", "--comment", "Семь"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Draws 2, 3 and 4 each get a stake row; the six records are those three rows plus three empty
  // separator rows.
  EXPECT_EQ(r.out, "Добавлено записей: 6\nПроверено ставок: 0\n");

  r = Run({"stakes", "list"});
  EXPECT_EQ(r.out, kStakesHeader + "1\tВручную\t1;2;3;4;5\t0\t\t\t\t-2.00\tСтавка \"вручную\"\n" + kBlank +
                       "2\tВручную\t1;2;3;4;5;6;7\t0\t\t\t\t-42.00\tСемь\n" + kBlank +
                       "3\tВручную\t1;2;3;4;5;6;7\t0\t\t\t\t-42.00\tСемь\n" + kBlank +
                       "4\tВручную\t1;2;3;4;5;6;7\t0\t\t\t\t-42.00\tСемь\n");

  // Adding draws 1 and 2 makes the stakes on those draws checkable; the stakes on draws 3 and 4
  // stay open.
  ASSERT_EQ(Run({"draws", "add", "30;7;2;1;20", "--date", "03/01/2021"}).code, 0);
  ASSERT_EQ(Run({"draws", "add", "1;2;3;33;34", "--date", "03/04/2021"}).code, 0);
  r = Run({"stakes", "check"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Проверено ставок: 2\n");
  r = Run({"stakes", "list"});
  std::istringstream lines(r.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // Header plus four stake rows and three separators.
  ASSERT_EQ(rows.size(), 8u);
  // Only 1 and 2 match, which pays the two-match tier of 3; less the cost of 2, that leaves 1.00.
  EXPECT_EQ(rows[1], "1\tВручную\t1;2;3;4;5\t0\t30;7;2;1;20\t2\t1 2\t1.00\tСтавка \"вручную\"");
  // Each of the 21 lines is paid: 6 match three (100 each), 12 match two (3
  // each), less 21 stakes of 2.
  EXPECT_EQ(rows[3], "2\tВручную\t1;2;3;4;5;6;7\t0\t1;2;3;33;34\t3\t1 2 3\t594.00\tСемь");
  // Draw 3 is still unknown, so this row keeps its unchecked look and full negative cost.
  EXPECT_EQ(rows[5], "3\tВручную\t1;2;3;4;5;6;7\t0\t\t\t\t-42.00\tСемь");
  // A stake that is already checked is not counted again.
  EXPECT_EQ(Run({"stakes", "check"}).out, "Проверено ставок: 0\n");

  // A stake on a known draw is checked as soon as it is made.
  r = Run({"stakes", "add", "30;7;2;1;20", "--draw", "1"});
  EXPECT_EQ(r.out, "Добавлено записей: 1\nПроверено ставок: 1\n");
}

TEST_F(CliStakesTest, DeleteByRowsAndByCondition) {
  // With no stake file yet, delete fails with code 1 and its message.
  Result r = Run({"stakes", "delete", "--rows", "1-1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Файл ставок не открыт!"), std::string::npos) << r.err;

  ASSERT_EQ(Run({"draws", "add", "1;2;3;4;5", "--date", "03/01/2021"}).code, 0);
  ASSERT_EQ(Run({"stakes", "add", "1;2;3;10;11", "--draw", "1"}).code, 0);  // 3 matches
  ASSERT_EQ(Run({"stakes", "add", "1;9;10;11;12", "--draw", "1", "--draws", "2"}).code, 0);  // 1, then unchecked
  EXPECT_EQ(Run({"stakes", "list"}).out.size() > kStakesHeader.size(), true);

  // No selector, both selectors, odd --where values and a reversed row range are all refused with
  // code 2 before any record changes.
  EXPECT_EQ(Run({"stakes", "delete"}).code, 2);
  EXPECT_EQ(Run({"stakes", "delete", "--rows", "1-2", "--where", "3:2"}).code, 2);
  EXPECT_EQ(Run({"stakes", "delete", "--where", "5:1"}).code, 2);
  EXPECT_EQ(Run({"stakes", "delete", "--where", "0:6"}).code, 2);
  EXPECT_EQ(Run({"stakes", "delete", "--rows", "3-2"}).code, 2);

  // The two records on the second add go, leaving the first stake and two empty rows.
  r = Run({"stakes", "delete", "--where", "3:2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Удалено записей: 2\n");
  r = Run({"stakes", "list"});
  // Three matches pay 100, less the cost of 2, which gives 98.00.
  EXPECT_EQ(r.out, kStakesHeader + "1\tВручную\t1;2;3;10;11\t0\t1;2;3;4;5\t3\t1 2 3\t98.00\tСтавка \"вручную\"\n" + kBlank +
                       kBlank);
  // A range that runs past the end is accepted and removes only the rows that exist, here the two
  // empty ones.
  r = Run({"stakes", "delete", "--rows", "2-9"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Удалено записей: 2\n");
  EXPECT_EQ(Run({"stakes", "list"}).out.find(kBlank), std::string::npos);
}

TEST_F(CliStakesTest, HeldFolderIsRefusedWithTheExclusiveAccessMessage) {
  test::RecordingHost host;
  // Loading the store in this process keeps the folder held until Close.
  StakeStore holder(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, holder.Load()));
  // Every writing command is refused with code 1, the exclusive-access text on stderr and nothing
  // on stdout.
  for (auto args : std::vector<std::vector<std::string>>{
           {"stakes", "check"}, {"stakes", "add", "1;2;3;4;5"}, {"stakes", "delete", "--rows", "1-1"}}) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, PlainText(kExclusiveAccess) + "\n");
    EXPECT_EQ(r.out, "");
  }
  // The refused add reached nothing the holder can see.
  EXPECT_EQ(holder.RecordCount(), 0);

  // The same from another process.
  const std::string errFile = dir.File("err.txt");
  // The tool binary run as a child process must refuse in the same way; its stderr is sent to a
  // file for comparison.
  const std::string cmd =
      px::test::ToolPath() + " --data-dir " + dir.Path() + " stakes check >/dev/null 2>" + errFile;
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(test::ReadBytes(errFile), PlainText(kExclusiveAccess) + "\n");

  // Once the holder closes, the same command succeeds.
  holder.Close();
  EXPECT_EQ(Run({"stakes", "check"}).code, 0);
}

// Listing only reads: beside the program it shows the stakes the program
// wrote, and the program's file and lock stay as they were.
TEST_F(CliStakesTest, ListingReadsBesideTheHolderAndChangesNothing) {
  test::RecordingHost host;
  StakeStore holder(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, holder.Load()));
  TConfigData config;
  // Two stakes on draws 3 and 4, written by the holder while it keeps the folder.
  ASSERT_TRUE(test::Shown(host, holder.Append(MakeStake(StakeKind::Manual, 3, NumberSet{5, {1, 2, 3, 4, 5}}, 0, "A", config), 1)));
  ASSERT_TRUE(test::Shown(host, holder.Append(MakeStake(StakeKind::Manual, 4, NumberSet{5, {1, 2, 3, 4, 6}}, 0, "B", config), 1)));
  // Snapshot of the file so the listing can be shown to leave its bytes as they were.
  const std::string before = test::ReadBytes(StakesPath(dir.Path()));
  Result r = Run({"stakes", "list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Header plus the holder's two stakes; field 0 is the draw number and field 8 the comment.
  ASSERT_EQ(r.Rows().size(), 3u);
  EXPECT_EQ(r.Rows()[1][0], "3");
  EXPECT_EQ(r.Rows()[2][8], "B");
  EXPECT_EQ(test::ReadBytes(StakesPath(dir.Path())), before);
  // A stake appended after one listing shows in the next one, so each listing reads the file as it
  // stands.
  ASSERT_TRUE(test::Shown(host, holder.Append(MakeStake(StakeKind::Manual, 5, NumberSet{5, {1, 2, 3, 4, 7}}, 0, "C", config), 1)));
  EXPECT_EQ(Run({"stakes", "list"}).Rows().size(), 4u);
  EXPECT_TRUE(host.errors.empty());

  // Without the program no file is made for a listing.
  holder.Close();
  std::filesystem::remove(StakesPath(dir.Path()));
  r = Run({"stakes", "list"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, kStakesHeader);
  EXPECT_FALSE(std::filesystem::exists(StakesPath(dir.Path())));
}

// Collects the contents of every file named like the stakes file plus "." and ending in ".bak".
// Directory iteration order is unspecified, so callers compare whole sets or summed sizes, not
// positions.
std::vector<std::string> Backups(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("Pentalux5_5v36.lsk.", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".bak")
      found.push_back(test::ReadBytes(e.path().string()));
  }
  return found;
}

TEST_F(CliStakesTest, OutdatedFileIsListedAsDamagedAndBackedUpByAWritingCommand) {
  // 640 bytes of one repeated value, which the tool reports as records of an older version.
  const std::string outdated(640, '\x01');
  test::WriteBytes(dir.File("Pentalux5_5v36.lsk"), outdated);
  // Listing reports the damage with code 1 and only the header, and it neither alters the file nor
  // makes a backup.
  Result r = Run({"stakes", "list"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, kStakesHeader);
  EXPECT_EQ(r.err, "Файл ставок поврежден: записи версии 1 вместо 2; для восстановления выполните pentalux stakes "
                   "check\n");
  EXPECT_EQ(test::ReadBytes(dir.File("Pentalux5_5v36.lsk")), outdated);
  EXPECT_TRUE(Backups(dir.Path()).empty());

  // A writing command warns, keeps a byte-for-byte backup of the old file and leaves the stakes
  // file empty.
  r = Run({"stakes", "check"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "Обнаружен файл ставок устаревшей версии - имеющиеся в файле ставки будут удалены!\n");
  EXPECT_EQ(test::ReadBytes(dir.File("Pentalux5_5v36.lsk")), "");
  EXPECT_EQ(Backups(dir.Path()), (std::vector<std::string>{outdated}));

  // The next damaged file gets a copy of its own; the first copy stays.
  test::WriteBytes(dir.File("Pentalux5_5v36.lsk"), std::string(960, '\x03'));
  ASSERT_EQ(Run({"stakes", "check"}).code, 0);
  auto sizes = Backups(dir.Path());
  ASSERT_EQ(sizes.size(), 2u);
  // The second backup sits beside the first: 640 + 960 = 1600 bytes in all, summed because the
  // order is unspecified.
  EXPECT_EQ(sizes[0].size() + sizes[1].size(), 1600u);
}

struct ProcessResult {
  // Stays -1 when the child did not exit normally, such as when it was killed by a signal.
  int code = -1;
  std::string out, err;
};

// The tool itself, in a process of its own.
ProcessResult RunTool(const std::string& dataDir, const std::string& args) {
  // A temporary folder of its own receives the child's redirected stdout and stderr.
  test::TempDir outputs;
  const std::string cmd = px::test::ToolPath() + " --data-dir " + dataDir + " " + args + " >" +
                          outputs.File("out") + " 2>" + outputs.File("err");
  const int status = std::system(cmd.c_str());
  ProcessResult r;
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  r.out = test::ReadBytes(outputs.File("out"));
  r.err = test::ReadBytes(outputs.File("err"));
  return r;
}

// 6,436 stakes and 100 stray bytes after them, with the rating behind after
// a check that was killed: listing shows every stake and touches nothing, a
// writing command keeps every stake and a copy of the file, and the rating is
// rebuilt only once the file is sound.
TEST_F(CliStakesTest, ATornFileIsListedWholeAndRepairedOnlyByAWritingCommand) {
  // kRated is below kChecked, so the saved rating leaves out some checked stakes; the rest of the
  // stakes, past kChecked, stay unchecked.
  constexpr int kChecked = 5891, kStakes = 6436, kRated = 4894;
  TConfigData config;
  config.Cost = 20000;
  std::string whole;
  for (int i = 0; i < kStakes; ++i) {
    // The first kChecked stakes are on draw 1 and marked checked with three matches, and the rest
    // are on draw 100000.
    StakeRecord r = MakeStake(StakeKind::Manual, i < kChecked ? 1 : 100000, NumberSet{5, {1, 2, 3, 4, 5}}, 0,
                              i % 2 ? "Odd" : "Even", config);
    if (i < kChecked) {
      r.checked = 1;
      r.drawNumbers = {1, 2, 3, 10, 11};
      r.matches = NumberSet{3, {1, 2, 3}};
    }
    // Each record is encoded to exactly kStakeRecordSize bytes, and whole is their concatenation.
    std::string bytes(kStakeRecordSize, '\0');
    EncodeStakeRecord(r, bytes.data());
    whole += bytes;
  }
  // The 100 trailing bytes are reported as an incomplete last record.
  const std::string torn = whole + std::string(100, '\x7f');
  const std::string stakesPath = StakesPath(dir.Path()), pending = RatingsPendingPath(dir.Path());
  test::WriteBytes(stakesPath, torn);
  {
    test::RecordingHost host;
    Ratings partial(Env::Real(), host, dir.Path());
    for (int i = 0; i < kRated; ++i) partial.AddStake(DecodeStakeRecord(whole.data() + size_t(i) * kStakeRecordSize));
    ASSERT_TRUE(test::Shown(host, partial.Save()));
  }
  // The presence of this empty file is what the tool treats as the rating lagging. It is asserted
  // to survive listing and repair, and to vanish only after a check on the sound file.
  test::WriteBytes(pending, "");
  const std::string rating = test::ReadBytes(RatingsPath(dir.Path()));
  // Sums field 1 over the rating rows whose field 0 is one of the two comments, giving how many
  // stakes the rating counts.
  auto rated = [&] {
    int64_t stakes = 0;
    for (const auto& row : Run({"ratings"}).Rows())
      if (row[0] == "Odd" || row[0] == "Even") stakes += std::stoll(row[1]);
    return stakes;
  };
  const std::string staleWarning =
      "Рейтинг устарел: в нем учтены не все проверенные ставки; для пересчета выполните pentalux stakes check\n";

  ProcessResult list = RunTool(dir.Path(), "stakes list");
  EXPECT_EQ(list.code, 1);
  EXPECT_EQ(list.err, "Файл ставок поврежден: неполная запись в конце файла (100 байт); для восстановления "
                      "выполните pentalux stakes check\n");
  // Reuses CliResult only for its row splitting of the child's stdout.
  const auto rows = test::CliResult{0, list.out, ""}.Rows();
  // Every complete record is listed despite the torn tail; the last row is on draw 100000.
  ASSERT_EQ(rows.size(), size_t(kStakes) + 1);
  EXPECT_EQ(rows[1][5], "3");
  EXPECT_EQ(rows[kStakes][0], "100000");
  EXPECT_EQ(test::ReadBytes(stakesPath), torn);
  EXPECT_EQ(test::ReadBytes(RatingsPath(dir.Path())), rating);
  EXPECT_TRUE(std::filesystem::exists(pending));
  EXPECT_TRUE(Backups(dir.Path()).empty());

  // Reading the rating succeeds but warns that it is behind, and it still counts kRated stakes.
  Result r = Run({"ratings"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, staleWarning);
  EXPECT_EQ(rated(), kRated);

  // The repair keeps every stake; the rating is not rebuilt from the file it
  // has just repaired.
  r = Run({"stakes", "check"});
  ASSERT_EQ(r.code, 0) << r.err;
  // rfind at position 0 is a prefix test; the backup name has a part between the stakes path plus
  // "." and ".bak" that the test does not fix.
  EXPECT_EQ(r.err.rfind("Файл ставок поврежден: неполная запись в конце файла (100 байт).\n\nВсе полные записи (6436) "
                        "сохранены, исходный файл скопирован в \"" + stakesPath + ".",
                        0),
            0u)
      << r.err;
  EXPECT_NE(r.err.find(".bak\".\nРейтинг отстает от файла ставок: файл ставок только что восстановлен"),
            std::string::npos)
      << r.err;
  // Repair drops just the 100 trailing bytes.
  EXPECT_EQ(test::ReadBytes(stakesPath), whole);
  EXPECT_EQ(Backups(dir.Path()), (std::vector<std::string>{torn}));
  EXPECT_TRUE(std::filesystem::exists(pending));
  EXPECT_EQ(Run({"ratings"}).err, staleWarning);
  EXPECT_EQ(rated(), kRated);
  r = Run({"stakes", "list"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.Rows().size(), size_t(kStakes) + 1);

  // On the sound file the next check pays the rating's debt.
  r = Run({"stakes", "check"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(pending));
  // The rating now counts every checked stake and the pending marker is gone.
  EXPECT_EQ(rated(), kChecked);
  EXPECT_EQ(Run({"ratings"}).err, "");
  EXPECT_EQ(test::ReadBytes(stakesPath), whole);
}

// A stake on several draws whose last draw number would pass the 32-bit
// range is refused before anything is written.
TEST_F(CliStakesTest, StakeDrawsPastTheLargestNumberAreRefused) {
  // 2147483647 + 1 = 2147483648 is past the largest allowed draw, 2147483646, so nothing is added.
  Result r = Run({"stakes", "add", "1;2;3;4;5", "--draw", "2147483647", "--draws", "2"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Некорректный номер тиража: 2147483648! Номер тиража должен быть не больше 2147483646.\n");
  r = Run({"stakes", "add", "1;2;3;4;5", "--draw", "2147483600", "--draws", "100"});
  EXPECT_EQ(r.code, 1);
  // 2147483600 + 99 = 2147483699, so the last of the hundred draws is the one named.
  EXPECT_EQ(r.err, "Некорректный номер тиража: 2147483699! Номер тиража должен быть не больше 2147483646.\n");
  r = Run({"stakes", "list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kStakesHeader);

  // The last two numbers there are, with the separator between them.
  r = Run({"stakes", "add", "1;2;3;4;5", "--draw", "2147483645", "--draws", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Draws 2147483645 and 2147483646 give two stakes and one separator, three records.
  EXPECT_EQ(r.out, "Добавлено записей: 3\nПроверено ставок: 0\n");
}

}  // namespace
}  // namespace px
