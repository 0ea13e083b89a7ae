/*
 * Tests the `odds` command, run in-process by test::RunCliIn on a temporary folder that holds a
 * copy of the demonstration game configuration. Each test passes arguments to Run and checks the
 * exit code, the standard output read as tab-separated rows, and the exact error text. Exit code 2
 * marks a usage error, such as a count of numbers outside the configured range, and exit code 1
 * marks a system file or store entry that cannot be loaded. The system test builds its expected
 * output from the library's own parser, config loader, SystemOdds and OddsTable, so the command
 * must render those rows unchanged, one tab-joined line each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp1251.h"
#include "core/text.h"
#include "stakes/odds.h"
#include "stakes/systems.h"
#include "support/cli_result.h"
#include "support/temp_dir.h"
#include "support/paths.h"

namespace px {
namespace {

using Result = test::CliResult;
using Row = std::vector<std::string>;

// File names are appended to this string directly, with no separator added.
const std::string kDemo = px::test::DemoDir() + "";

class CliOddsTest : public ::testing::Test {
 protected:
  // The tool reads its game configuration under this name; the demonstration table gives the
  // prices, winnings and the eight-number ceiling the tests below expect.
  void SetUp() override {
    test::WriteBytes(dir.File("Pentalux5_5v36.ini"), test::ReadBytes(kDemo + "demo_config.ini"));
  }
  // Each call runs the command line in-process with the temporary folder as the data folder.
  Result Run(std::vector<std::string> args) { return test::RunCliIn(dir.Path(), std::move(args)); }
  // Stores the text in CP1251, the encoding the tool reads system files in, and returns the full
  // path for use as a command argument.
  std::string Text(const std::string& name, const std::string& utf8) {
    test::WriteBytes(dir.File(name), Utf8ToCp1251(utf8));
    return dir.File(name);
  }
  test::TempDir dir;
};

// Thirteen columns, the same for simple, extended and system stakes.
const Row kTitles = {"Угадано",   "Линий с 5",   "Линий с 4", "Линий с 3", "Линий с 2",  "Линий с 1",       "Линий с 0",
                     "Тиражей",   "Вероятность", "Выигрыш",   "Прибыль",   "Возврат, %", "Шанс выигрыша, %"};

TEST_F(CliOddsTest, SimpleStakeByDefault) {
  // Worked total: the draw counts add up to 376992, C(36,5); expected winnings are (44950*50 +
  // 4650*500 + 155*10000 + 1*1000000) / 376992 = 18.89 per line, so profit is 18.89 - 50 = -31.11
  // and return 18.89 / 50 = 37.79%.
  const Result r = Run({"odds"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The demonstration table: 50 a line, 50 / 500 / 10000 / 1000000 for 2..5.
  EXPECT_EQ(r.Rows(), (std::vector<Row>{
                          kTitles,
                          {"0", "0", "0", "0", "0", "0", "1", "169911", "0.4507018717", "0.00", "-50.00", "", ""},
                          {"1", "0", "0", "0", "0", "1", "0", "157325", "0.4173165478", "0.00", "-50.00", "", ""},
                          {"2", "0", "0", "0", "1", "0", "0", "44950", "0.1192332994", "50.00", "0.00", "", ""},
                          {"3", "0", "0", "1", "0", "0", "0", "4650", "0.0123344792", "500.00", "450.00", "", ""},
                          {"4", "0", "1", "0", "0", "0", "0", "155", "0.0004111493", "10000.00", "9950.00", "", ""},
                          {"5", "1", "0", "0", "0", "0", "0", "1", "0.0000026526", "1000000.00", "999950.00", "", ""},
                          {"Итого", "", "", "", "", "", "", "376992", "1.0000000000", "18.89", "-31.11", "37.79",
                           "13.198158"},
                      }));
  // Five numbers is the simple stake, so naming it gives the default output byte for byte.
  EXPECT_EQ(Run({"odds", "--numbers", "5"}).out, r.out);
}

TEST_F(CliOddsTest, ExtendedStakeUpToTheConfiguredLargest) {
  Result r = Run({"odds", "--numbers", "6"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto rows = r.Rows();
  // The title row, one row for each of 0 to 5 numbers guessed, and the total.
  ASSERT_EQ(rows.size(), 8u);
  // Six numbers make C(6,5) = 6 lines; with 2 guessed, C(2,2)*C(4,3) = 4 lines hold 2 and
  // C(2,1)*C(4,4) = 2 hold 1, so 4 * 50 = 200 won against 300 paid.
  EXPECT_EQ(rows[3], (Row{"2", "0", "0", "0", "4", "2", "0", "60900", "0.1615418895", "200.00", "-100.00", "", ""}));
  // The return percentage stays 37.79: every line of an extended stake is priced and paid like a
  // simple one.
  EXPECT_EQ(rows[7], (Row{"Итого", "", "", "", "", "", "", "376992", "1.0000000000", "113.36", "-186.64", "37.79",
                          "18.582888"}));
  // The demonstration table allows eight numbers at most.
  r = Run({"odds", "--numbers", "8"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Rows()[1][6], "56");  // no number drawn: all C(8,5) lines miss
  // 9 is above the configured ceiling and 4 below the simple stake; both are usage errors with
  // nothing on standard output.
  for (const char* bad : {"9", "4", "12", "0"}) {
    r = Run({"odds", "--numbers", bad});
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_EQ(r.out, "") << bad;
    EXPECT_EQ(r.err, "Количество чисел ставки должно быть от 5 до 8\n") << bad;
  }
  // A count that is not a number and an unknown option are usage errors too.
  EXPECT_EQ(Run({"odds", "--numbers", "x"}).code, 2);
  EXPECT_EQ(Run({"odds", "--bogus"}).code, 2);
}

TEST_F(CliOddsTest, SystemFromAFileOrTheStore) {
  const std::string file = kDemo + "demo_system_10.txt";
  Result r = Run({"odds", "--system", file, "--numbers", "10"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<SystemLine> lines =
      ParseSystemText(Cp1251ToUtf8(test::ReadBytes(file)), 10, "demo_system_10.txt");
  GameConfig config;
  LoadGameConfig(Env::Real(), dir.File("Pentalux5_5v36.ini"), config);
  std::string expected;
  // The expected text is the title row and the library's table rows, each joined by tabs and ended
  // by a newline, as the command prints them.
  for (const Row& row : [&] {
         std::vector<Row> all{OddsTitles()};
         for (Row& row : OddsTable(SystemOdds(config.data, lines, 10))) all.push_back(std::move(row));
         return all;
       }())
    for (size_t i = 0; i < row.size(); ++i)
      expected += (i ? "\t" : "") + row[i] + (i + 1 == row.size() ? "\n" : "");
  EXPECT_EQ(r.out, expected);
  // Eight lines at 50: the stake's own price, whatever the largest extended stake.
  EXPECT_EQ(r.Rows()[1][10], "-400.00");

  // By the store's id; the file name tells the numbers.
  ASSERT_EQ(Run({"systems", "import", file, "--numbers", "10", "--id", "7"}).code, 0);
  // The store now answers to id 7, and the stored system carries its own count of ten numbers.
  r = Run({"odds", "--system", "7"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  // No number of the system drawn: C(26,5) draws over ten numbers, C(24,5) over twelve.
  EXPECT_EQ(r.Rows()[1][7], "65780");
  // An explicit count overrides the stored one: with twelve numbers C(24,5) = 42504 draws miss
  // them all.
  r = Run({"odds", "--system", "7", "--numbers", "12"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Rows()[1][7], "42504");
}

TEST_F(CliOddsTest, BadSystemsAreRefusedInTheProgramsWords) {
  // The second row holds a word that is not a number, so the whole file is refused with its row
  // and file name in the message.
  Result r = Run({"odds", "--system", Text("x.txt", "1 2 3 4 5\n6 7 8 9 x\n"), "--numbers", "10"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Ошибка загрузки комбинаций системы!\n\nСтрока 2 файла системы \"x.txt\": \"x\" не является целым "
            "числом!\n");
  // A position beyond the numbers given.
  r = Run({"odds", "--system", kDemo + "demo_system_10.txt", "--numbers", "9"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("позиция 10 вне диапазона от 1 до 9"), std::string::npos) << r.err;
  // A missing file is a runtime failure (1), not a usage error.
  r = Run({"odds", "--system", dir.File("none.txt"), "--numbers", "10"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Файл системы \"" + dir.File("none.txt") + "\" не найден!\n");
  // An id absent from the store names the Systems folder that was searched.
  r = Run({"odds", "--system", "99"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Система #99 не найдена в каталоге \"" + dir.File("Systems") + "\"!\n");
  // 37 exceeds the 36 numbers of the game, so it is refused before the file is read.
  r = Run({"odds", "--system", kDemo + "demo_system_10.txt", "--numbers", "37"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "Количество чисел системы должно быть от 5 до 36\n");
  // A file holding only a blank line has no combinations and is refused.
  EXPECT_EQ(Run({"odds", "--system", Text("empty.txt", "\r\n")}).code, 1);
}

}  // namespace
}  // namespace px
