/*
 * Exercises the "tables" commands, which keep regular-stake rules in a file of fixed-size records.
 * The tests cover adding, listing, refusing and deleting rules, turning a rule into stakes, and
 * how a torn rules file is reported and then repaired. Each test runs the command line in its own
 * temporary data folder through Run, so no state passes between tests. Draws that staking needs
 * are added first with AddDraws, and a rule must exist before tables stake or tables test names it
 * by index. Checks look at the exit code, where the cases use 1 for data refused and 2 for bad
 * usage, at the output text and at the raw bytes of the rules file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/env.h"
#include "stakes/regular.h"
#include "stakes/stake_store.h"
#include "support/recording_host.h"
#include "support/report.h"
#include "support/cli_result.h"
#include "support/temp_dir.h"

namespace px {
namespace {

using Result = test::CliResult;

// Header line of every tables listing, so a column change must be made here and in each
// full-output comparison.
const std::string kTitles = "Комментарий\tСтартовая комбинация\tШаг\tТекущая комбинация\tСтавок\n";

class CliTablesTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  Result Run(std::vector<std::string> args) { return test::RunCliIn(dir.Path(), std::move(args)); }
  // Adds draws 1..count through the CLI, draw n holding n, n+6, n+12, n+18, n+24; for example,
  // draw 2 is 2;8;14;20;26. A failing ASSERT here returns only from this helper, not from the
  // test.
  void AddDraws(int count) {
    for (int n = 1; n <= count; ++n) {
      const std::string numbers = std::to_string(n) + ";" + std::to_string(n + 6) + ";" + std::to_string(n + 12) +
                                  ";" + std::to_string(n + 18) + ";" + std::to_string(n + 24);
      ASSERT_EQ(Run({"draws", "add", numbers}).code, 0);
    }
  }
};

TEST_F(CliTablesTest, AddListRefuseAndDelete) {
  Result r = Run({"tables", "list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kTitles);

  // The start is given unordered and listed sorted: 5;1;3;2;4 shows as 1;2;3;4;5, with the current
  // combination equal to the start and no stakes yet.
  r = Run({"tables", "add", "--start", "5;1;3;2;4", "--step", "-3"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kTitles + "Регулярная ставка\t1;2;3;4;5\t-3\t1;2;3;4;5\t0\n");
  ASSERT_EQ(Run({"tables", "add", "--last-draw", "--comment", "По тиражу", "--step", "0"}).code, 0);
  // This snapshot lets the checks below prove that each refused add leaves the bytes unchanged;
  // two adds give exactly two records.
  const std::string file = test::ReadBytes(RegularsPath(dir.Path()));
  EXPECT_EQ(file.size(), 2 * kRegularRecordSize);

  // Refused adds leave the file as it was.
  r = Run({"tables", "add", "--start", "1;2;3;4;5", "--comment", "ПО ТИРАЖУ"});
  // The comment clash is found regardless of letter case: ПО ТИРАЖУ matches the stored По тиражу.
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Запись с таким комментарией уже присутствует в списке!\nВыберите другой комментарий.\n");
  r = Run({"tables", "add", "--start", "1;2;3;4;4", "--comment", "x"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Введена некорректная комбинация!\n");
  EXPECT_EQ(Run({"tables", "add", "--last-draw", "--comment", " "}).err, "Необходимо ввести комментарий!\n");
  // A 65-character comment is refused as data with 1. The usage errors below exit 2: a step of 37,
  // neither --start nor --last-draw, and both at once.
  EXPECT_EQ(Run({"tables", "add", "--last-draw", "--comment", std::string(65, 'x')}).code, 1);
  EXPECT_EQ(Run({"tables", "add", "--last-draw", "--step", "37"}).code, 2);
  EXPECT_EQ(Run({"tables", "add", "--step", "1"}).code, 2);
  EXPECT_EQ(Run({"tables", "add", "--last-draw", "--start", "1;2;3;4;5"}).code, 2);
  EXPECT_EQ(test::ReadBytes(RegularsPath(dir.Path())), file);

  r = Run({"tables", "list"});
  // --last-draw with an empty archive gives 0;0;0;0;0 as both start and current.
  EXPECT_EQ(r.out, kTitles + "Регулярная ставка\t1;2;3;4;5\t-3\t1;2;3;4;5\t0\nПо тиражу\t0;0;0;0;0\t0\t0;0;0;0;0\t0\n");

  // Indexes start at 1: with two rules, index 3 is refused with 1, and index 1 removes the first
  // rule, leaving the header and one row.
  r = Run({"tables", "delete", "3"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Запись со индексом 3 в файле данных не найдена!\n");
  r = Run({"tables", "delete", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Удалено записей: 1\n");
  EXPECT_EQ(Run({"tables", "list"}).Rows().size(), 2u);
}

TEST_F(CliTablesTest, StakeAndTestMakeCheckedStakes) {
  AddDraws(6);
  ASSERT_EQ(Run({"tables", "add", "--start", "1;2;3;4;5"}).code, 0);
  // With six draws archived, the stake goes to draw 7. The rule steps its current combination by
  // the default step of 1 before staking, so 1;2;3;4;5 is staked as 2;3;4;5;6.
  Result r = Run({"tables", "stake", "1", "--draws", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Тираж\tСтавка\tКомментарий\n7\t2;3;4;5;6\tРегулярная ставка\n");
  r = Run({"stakes", "list"});
  ASSERT_EQ(r.Rows().size(), 4u);  // the stake for draws 7 and 8, a separator between

  // The test replays the rule on the last three archived draws, 4 to 6. It continues from the
  // current combination left by the stake, stepping once per draw: 3;4;5;6;7, then 4;5;6;7;8, then
  // 5;6;7;8;9.
  r = Run({"tables", "test", "1", "--count", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Тираж\tСтавка\tКомментарий\n4\t3;4;5;6;7\tРегулярная ставка\n5\t4;5;6;7;8\tРегулярная ставка\n"
            "6\t5;6;7;8;9\tРегулярная ставка\n");
  auto rows = Run({"stakes", "list"}).Rows();
  ASSERT_EQ(rows.size(), 7u);
  // Rows 4 to 6 follow the header and the earlier stake rows, one per tested draw. Their result
  // column is filled because those draws are already in the archive.
  for (size_t i = 4; i < 7; ++i) {
    EXPECT_EQ(rows[i][0], std::to_string(i)) << i;
    EXPECT_NE(rows[i][5], "") << i;  // checked at once
  }
  // After one stake command and three tested draws, the rule's stake count reads 4.
  EXPECT_EQ(Run({"tables", "list"}).Rows()[1][4], "4");

  // With six draws, counts of 6 and 0 are usage errors, while the unknown rule indexes 2 and 0
  // exit 1.
  EXPECT_EQ(Run({"tables", "test", "1", "--count", "6"}).code, 2);
  EXPECT_EQ(Run({"tables", "test", "1", "--count", "0"}).code, 2);
  EXPECT_EQ(Run({"tables", "test", "2", "--count", "1"}).code, 1);
  EXPECT_EQ(Run({"tables", "stake", "0"}).code, 1);
}

TEST_F(CliTablesTest, ADamagedRuleAndATornFileExitOne) {
  AddDraws(3);
  ASSERT_EQ(Run({"tables", "add", "--start", "1;2;3;4;5"}).code, 0);
  std::string bytes = test::ReadBytes(RegularsPath(dir.Path()));
  bytes[263] = 1;  // current = 1 1 3 4 5
  test::WriteBytes(RegularsPath(dir.Path()), bytes);
  // An invalid stored combination gets the same message as a badly typed one, and nothing is
  // staked, so the stakes list holds only its header.
  Result r = Run({"tables", "stake", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Введена некорректная комбинация!\n");
  EXPECT_EQ(Run({"stakes", "list"}).Rows().size(), 1u);

  // Four trailing bytes tear the last record. The listing still prints the one whole rule, but it
  // exits 1 and names the size of the torn tail and the commands that repair it.
  test::WriteBytes(RegularsPath(dir.Path()), bytes + "torn");
  r = Run({"tables", "list"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.Rows().size(), 2u);
  EXPECT_EQ(r.err, "Файл регулярных ставок поврежден: неполная запись в конце файла (4 байт); для восстановления "
                   "выполните любую из команд pentalux tables add, delete, stake, test\n");
}

// A torn rules file: listed as far as it is whole, and the next command that
// writes the rules repairs it, keeping every whole rule and a copy.
TEST_F(CliTablesTest, ATornFileIsListedAndRepairedByTheNextChange) {
  ASSERT_EQ(Run({"tables", "add", "--start", "1;2;3;4;5", "--comment", "Первая"}).code, 0);
  ASSERT_EQ(Run({"tables", "add", "--last-draw", "--comment", "Вторая", "--step", "2"}).code, 0);
  const std::string whole = test::ReadBytes(RegularsPath(dir.Path()));
  // The file now holds two whole records followed by 100 bytes that cannot form a record.
  const std::string torn = whole + std::string(100, 'x');
  test::WriteBytes(RegularsPath(dir.Path()), torn);
  const std::string listed = kTitles + "Первая\t1;2;3;4;5\t1\t1;2;3;4;5\t0\nВторая\t0;0;0;0;0\t2\t0;0;0;0;0\t0\n";

  // A listing needs no lock: it runs beside the program.
  Result r;
  {
    // A StakeStore loaded in this process keeps the program's store open during the listing. The
    // listing still reads the file and leaves its bytes as they were, as the comparison after the
    // block shows.
    test::RecordingHost host;
    StakeStore program(Env::Real(), host, dir.Path());
    ASSERT_TRUE(test::Shown(host, program.Load()));
    r = Run({"tables", "list"});
  }
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, listed);
  EXPECT_EQ(r.err, "Файл регулярных ставок поврежден: неполная запись в конце файла (100 байт); для восстановления "
                   "выполните любую из команд pentalux tables add, delete, stake, test\n");
  EXPECT_EQ(test::ReadBytes(RegularsPath(dir.Path())), torn);

  // The next add repairs the file: it keeps both whole records, appends the new one and reports
  // where the original was copied. The message is checked as a prefix because the copy's name
  // follows the path.
  r = Run({"tables", "add", "--start", "6;7;8;9;10", "--comment", "Третья"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.rfind("Файл регулярных ставок поврежден: неполная запись в конце файла (100 байт).\n\nВсе полные "
                        "записи (2) сохранены, исходный файл скопирован в \"" + RegularsPath(dir.Path()) + ".",
                        0),
            0u)
      << r.err;
  const std::string now = test::ReadBytes(RegularsPath(dir.Path()));
  ASSERT_EQ(now.size(), 3 * kRegularRecordSize);
  EXPECT_EQ(now.substr(0, whole.size()), whole);
  // Exactly one .bak file in the folder holds the original torn bytes.
  int copies = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().extension() == ".bak" && test::ReadBytes(e.path().string()) == torn) ++copies;
  EXPECT_EQ(copies, 1);
  r = Run({"tables", "list"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, listed + "Третья\t6;7;8;9;10\t1\t6;7;8;9;10\t0\n");
}

}  // namespace
}  // namespace px
