// The tool's exit code says whether the command did what it is for; what
// else failed is on stderr. Commands that change the data folder hold it as
// the program does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/text.h"
#include "frame/messages.h"
#include "stakes/ratings.h"
#include "stakes/stake_store.h"
#include "support/cli_result.h"
#include "support/draws.h"
#include "support/fault_env.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace px {
namespace {

using Result = test::CliResult;

// Each test gets a data folder with 12 draws, an ini with a stake cost and two prize levels, and a
// one-line scenario. Commands run through FaultEnv, whose flags fail renames or opens, limited by
// env.only.
class CliExitCodesTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::FaultEnv env;

  void SetUp() override {
    DrawArchive a;
    for (int i = 1; i <= 12; ++i)
      a.Append(test::Draw(i, {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), uint8_t(i + 3), uint8_t(i + 20)}));
    a.Save(Env::Real(), ArchivePath(dir.Path()));
    test::WriteBytes(dir.File("Pentalux5_5v36.ini"),
                     "[STAKES]\nCost=2\nProfits=2\nProfit_0_Overlap=2\nProfit_0_Profit=3\nProfit_1_Overlap=3\n"
                     "Profit_1_Profit=100\n");
    test::WriteBytes(dir.File("s.lsc"), Utf8ToCp1251("FULL:0#RAND| | | | | | | |Без фильтров\r\n"));
  }
  Result Run(std::vector<std::string> args) { return test::RunCliIn(dir.Path(), std::move(args), env); }
  // Records are counted from the stakes file size in kStakeRecordSize steps, and a missing file
  // counts as 0.
  int64_t StakeRecords() const {
    return Env::Real().Exists(StakesPath(dir.Path()))
               ? int64_t(test::ReadBytes(StakesPath(dir.Path())).size() / kStakeRecordSize)
               : 0;
  }
};

TEST_F(CliExitCodesTest, AStakeMadeIsSuccessEvenWhenItsRatingIsNotSaved) {
  // Only the ratings file fails to be renamed into place, so the stake itself is written.
  env.failRename = true;
  env.only = RatingsPath(dir.Path());
  Result r = Run({"stakes", "add", "1;2;3;4;5", "--draw", "1", "--comment", "A"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Добавлено записей: 1\nПроверено ставок: 1\n");
  // stderr carries the rating error as PlainText makes it, while stdout still reports the stake as
  // added.
  EXPECT_EQ(r.err, PlainText("Ошибка записи в файл рейтинга!\r\rОтказано в доступе") + "\n");
  EXPECT_EQ(StakeRecords(), 1);

  // The stake itself not made: failure.
  env.failRename = false;
  // Now opening the stakes file fails, so no stake is made and the count stays 1.
  env.failOpen = true;
  env.only = StakesPath(dir.Path());
  r = Run({"stakes", "add", "1;2;3;4;6", "--comment", "A"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(StakeRecords(), 1);

  // The rating owed the stake gets it at the next command.
  env.failOpen = false;
  // Once the fault is cleared, a check brings the owed stake into the ratings, which show comment
  // A with one stake.
  r = Run({"stakes", "check"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"ratings"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto rows = r.Rows();
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[1][0], "A");
  EXPECT_EQ(rows[1][1], "1");
}

TEST_F(CliExitCodesTest, ARunWhoseRatingOrLogIsNotWrittenFails) {
  Result r = Run({"test", dir.File("s.lsc"), "--count", "3", "--seed", "1"});
  ASSERT_EQ(r.code, 0) << r.err;

  // The same rating fault that a stake add survives makes a test run fail.
  env.failRename = true;
  env.only = RatingsPath(dir.Path());
  r = Run({"test", dir.File("s.lsc"), "--count", "3", "--seed", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(PlainText("Ошибка записи в файл рейтинга!")), std::string::npos) << r.err;

  env.failRename = false;
  env.failOpen = true;
  // With --log, failing to open the script log also fails the run.
  env.only = "ScriptLog_";
  r = Run({"test", dir.File("s.lsc"), "--count", "2", "--seed", "1", "--log"});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(r.err.empty());
}

TEST_F(CliExitCodesTest, PrefetchWithNoFileWrittenFails) {
  env.failOpen = true;
  env.only = "Prefetchs";
  Result r = Run({"prefetch", "--all"});
  EXPECT_EQ(r.code, 1);
  // The count is still printed, but writing no file at all is failure.
  EXPECT_EQ(r.out, "Создано файлов: 0\n");
  EXPECT_NE(r.err.find(PlainText("Ошибка создания файла данных для полного набора вариантов!")), std::string::npos)
      << r.err;
}

TEST_F(CliExitCodesTest, ChangingCommandsAreRefusedWhileTheProgramHoldsTheFolder) {
  // A loaded StakeStore holds the folder as the running program does.
  test::RecordingHost host;
  StakeStore holder(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, holder.Load()));
  const std::string archive = test::ReadBytes(ArchivePath(dir.Path()));
  test::WriteBytes(dir.File("in.csv"), "13;01/01/2021;1;2;3;4;5\n");
  // Every command here would change the folder, and each is refused with kExclusiveAccess and code
  // 1.
  for (auto args : std::vector<std::vector<std::string>>{{"draws", "add", "1;2;3;4;5"},
                                                          {"draws", "edit", "3", "1;2;3;4;5"},
                                                          {"draws", "delete", "2"},
                                                          {"draws", "import", dir.File("in.csv")},
                                                          {"prefetch", "--groups", "1"},
                                                          {"test", dir.File("s.lsc"), "--count", "2"},
                                                          {"download"}}) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : std::string()));
    Result r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, PlainText(kExclusiveAccess) + "\n");
  }
  // The refusals come before any write: the archive bytes are unchanged and no Prefetchs folder
  // exists.
  EXPECT_EQ(test::ReadBytes(ArchivePath(dir.Path())), archive);
  EXPECT_FALSE(Env::Real().Exists(dir.File("Prefetchs")));
  // Reading commands do not need the folder to themselves.
  EXPECT_EQ(Run({"draws", "list"}).code, 0);
  // Once the holder closes, the same add succeeds.
  holder.Close();
  EXPECT_EQ(Run({"draws", "add", "1;2;3;4;5"}).code, 0);
}

}  // namespace
}  // namespace px
