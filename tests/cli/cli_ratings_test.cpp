/*
 * Tests the `ratings` command against a ratings file that SetUp writes from two entries with
 * EncodeRatingEntries. The tests check the tab-separated print in file order, the three display
 * modes chosen by --mode or by the stored RatingsEffMode setting, and the CSV export in CP1251.
 * They also cover a missing file, a file with a torn tail that is shown as far as it is whole and
 * repaired by `stakes check`, and the pending marker that warns that the rating lags behind the
 * checked stakes. Printing leaves both the ratings file and the settings file as they were.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "core/cp1251.h"
#include "stakes/ratings.h"
#include "support/cli_result.h"
#include "support/temp_dir.h"

namespace px {
namespace {

using Result = test::CliResult;

// The header alone is the whole output when no ratings file exists.
const std::string kRatingsHeader =
    "Комментарий\tСтавок\tУгадано\tСреднее\tПрофит\tСр. профит\t0\t1\t2\t3\t4\t5\tE0\tE1\tE2\tE3\tE4\tE5\n";

class CliRatingsTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Declared after dir, so dir is built first and its path is ready when this initializer runs.
  std::string file = RatingsPath(dir.Path());

  // Worked numbers: 100 stakes, 98 with nothing and 2 with three, so matched = 2 * 3 = 6 and the
  // mean is 0.060. A profit of -500000 prints as -50.00 and averages -0.50 a stake.
  void SetUp() override {
    RatingEntry low;
    low.comment = "Низкий";
    low.stakes = 100;
    low.histogram = {98, 0, 0, 2, 0, 0};
    low.matched = 6;
    low.profit = -500000;
    RatingEntry high;
    high.comment = "High";
    high.stakes = 1;
    high.histogram = {0, 0, 0, 0, 0, 1};
    high.matched = 5;
    high.profit = 9990000;
    // File order on purpose not the view's default order.
    test::WriteBytes(file, EncodeRatingEntries({low, high}));
  }
  Result Run(std::vector<std::string> args) {
    return test::RunCliIn(dir.Path(), std::move(args));
  }
};

// E columns in the default mode are observed share minus probability: 98 of 100 is 98%, minus the
// 45.070% chance of guessing none, gives 52.930%.
TEST_F(CliRatingsTest, PrintsTitlesAndRowsInFileOrder) {
  const std::string before = test::ReadBytes(file);
  Result r = Run({"ratings"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kRatingsHeader +
                       "Низкий\t100\t6\t0.060\t-50.00\t-0.50\t98\t0\t0\t2\t0\t0\t52.930%\t-41.732%\t-11.923%\t0.767%\t-0.041%"
                       "\t-0.000%\n"
                       "High\t1\t5\t5.000\t999.00\t999.00\t0\t0\t0\t0\t0\t1\t-45.070%\t-41.732%\t-11.923%\t-1.233%"
                       "\t-0.041%\t100.000%\n");
  r = Run({"ratings", "--mode", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\t162.147%\t"), std::string::npos) << r.out;
  // Mode 0 prints expected counts for 100 stakes, the probabilities times 100 rounded: 45, 42, 12,
  // 1, 0, 0.
  r = Run({"ratings", "--mode", "0"});
  EXPECT_NE(r.out.find("\t0\t0\t2\t0\t0\t45\t42\t12\t1\t0\t0\n"), std::string::npos) << r.out;
  // Printing neither sorts nor stores anything.
  EXPECT_EQ(test::ReadBytes(file), before);
  // No settings file is created just to remember the mode.
  EXPECT_FALSE(std::filesystem::exists(dir.File("Pentalux5_5v36.frm")));
}

// The stored mode 0 applies when no --mode is given; an explicit mode wins over it and is not
// written back.
TEST_F(CliRatingsTest, StoredModeIsTheDefaultAndBadModesAreRefused) {
  test::WriteBytes(dir.File("Pentalux5_5v36.frm"), "[TFormMain]\r\nRatingsEffMode=0\r\n");
  const std::string settings = test::ReadBytes(dir.File("Pentalux5_5v36.frm"));
  Result r = Run({"ratings"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\t45\t42\t12\t1\t0\t0\n"), std::string::npos) << r.out;
  r = Run({"ratings", "--mode", "2"});
  EXPECT_NE(r.out.find("%"), std::string::npos);
  EXPECT_EQ(test::ReadBytes(dir.File("Pentalux5_5v36.frm")), settings);
  // Only modes 0 to 2 exist, so 3 is a usage error.
  EXPECT_EQ(Run({"ratings", "--mode", "3"}).code, 2);
}

// Text fields are quoted, numbers bare, fields joined by semicolons and rows ended by CRLF, in
// CP1251; the E columns have titles but no values in the rows.
TEST_F(CliRatingsTest, ExportWritesTheCsv) {
  Result r = Run({"ratings", "--export", dir.File("r.csv")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::ReadBytes(dir.File("r.csv")),
            Utf8ToCp1251("\"Комментарий\";\"Ставок\";\"Угадано\";\"Среднее\";\"Профит\";\"Ср. профит\";\"0\";\"1\";"
                         "\"2\";\"3\";\"4\";\"5\";\"E0\";\"E1\";\"E2\";\"E3\";\"E4\";\"E5\"\r\n"
                         "\"Низкий\";100;6;0.060;-50.00;-0.50;98;0;0;2;0;0\r\n"
                         "\"High\";1;5;5.000;999.00;999.00;0;0;0;0;0;1\r\n"));
}

// With no file the command succeeds with only the header and does not create the file.
TEST_F(CliRatingsTest, MissingFileGivesTheHeaderAndATornOneItsWholeEntries) {
  const std::string whole = test::ReadBytes(file);
  std::filesystem::remove(file);
  Result r = Run({"ratings"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kRatingsHeader);
  EXPECT_FALSE(std::filesystem::exists(file));

  // Shown as far as it is whole, told, and left for a writer to repair.
  const std::string torn = whole + std::string(100, '\0');
  // 100 zero bytes after the whole entries make an incomplete last record.
  test::WriteBytes(file, torn);
  r = Run({"ratings"});
  // The whole entries are still printed, but the exit code is 1 and the file is not touched by a
  // reading command.
  EXPECT_EQ(r.code, 1);
  ASSERT_EQ(r.Rows().size(), 3u) << r.out;
  EXPECT_EQ(r.Rows()[1][0], "Низкий");
  EXPECT_EQ(r.Rows()[2][0], "High");
  EXPECT_EQ(r.err, "Файл рейтинга поврежден: неполная запись в конце файла (100 байт); для восстановления "
                   "выполните pentalux stakes check\n");
  EXPECT_EQ(test::ReadBytes(file), torn);

  // The writer keeps both entries and a copy of the file.
  r = Run({"stakes", "check"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The repair truncates to the whole entries, keeps exactly one .bak copy equal to the torn file,
  // and reports how many entries it kept.
  EXPECT_EQ(r.err.rfind("Файл рейтинга поврежден: неполная запись в конце файла (100 байт).\n\nВсе полные записи (2) "
                        "сохранены",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(test::ReadBytes(file).size(), whole.size());
  int copies = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().extension() == ".bak" && test::ReadBytes(e.path().string()) == torn) ++copies;
  EXPECT_EQ(copies, 1);
  r = Run({"ratings"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Rows().size(), 3u);
}

// A check killed before the rating was saved leaves it behind: every command
// that shows the rating says so.
TEST_F(CliRatingsTest, ARatingBehindTheStakesIsToldWhereverItIsShown) {
  // The marker's presence alone raises the warning; its content is empty and the exit code stays
  // 0.
  test::WriteBytes(RatingsPendingPath(dir.Path()), "");
  Result r = Run({"ratings"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.Rows().size(), 3u);
  EXPECT_EQ(r.err,
            "Рейтинг устарел: в нем учтены не все проверенные ставки; для пересчета выполните pentalux stakes check\n");
  // Without the marker the same rating prints with no warning.
  std::filesystem::remove(RatingsPendingPath(dir.Path()));
  EXPECT_EQ(Run({"ratings"}).err, "");
}

}  // namespace
}  // namespace px
