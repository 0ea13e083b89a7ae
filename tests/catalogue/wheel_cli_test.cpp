/*
 * Tests the wheel builder and the catalogue commands of the command-line tool. The first test
 * calls BuildWheel directly for 6 to 12 numbers under four guarantees. It checks each wheel with
 * CheckSystem, both whole and with single lines removed, and covers the texts ParseWheelGuarantee
 * accepts and refuses. The second runs "systems build" through RunCliIn under a time limit, checks
 * the printed lines with WheelHolds, and repeats a fixed-seed run to compare outputs. The third
 * walks one catalogue through identity, publish, list, download, show, change and delete, first on
 * the embedded store and then over HTTP, where another account is refused.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "catalogue/account.h"
#include "catalogue/client.h"
#include "catalogue/store.h"
#include "core/errors.h"
#include "stakes/system_build.h"
#include "support/cli_result.h"
#include "tests/catalogue/catalogue_support.h"

namespace px::test {
namespace {

TEST(WheelBuilder, EveryWheelHoldsItsGuaranteeAndNeedsEachOfItsLines) {
  for (int k = 6; k <= 12; ++k) {
    // Each guarantee is written {t, m}, the same order ParseWheelGuarantee reads from "t:m", so
    // {3, 5} is the "3:5" whose description says "не менее 3".
    for (WheelGuarantee g : {WheelGuarantee{2, 5}, WheelGuarantee{3, 5}, WheelGuarantee{3, 4}, WheelGuarantee{2, 3}}) {
      const Wheel w = BuildWheel(k, g);
      ASSERT_FALSE(w.lines.empty());
      // The guarantees are indexed by m - 2, so {3, 5} reads guarantees[3] and {2, 3} reads
      // guarantees[1].
      EXPECT_GE(w.check.guarantees[size_t(g.m - 2)].t, g.t) << k;
      // The wheel must beat the full set of C(k,5) lines: for k = 6 that is 6, so at most 5 lines.
      EXPECT_LT(int64_t(w.lines.size()), Binomial(k, 5)) << k;
      // Dropping any one line breaks the guarantee: the improvement pass left nothing needless.
      for (size_t drop = 0; drop < w.lines.size() && w.lines.size() > 1; ++drop) {
        // The copy is checked, and w itself stays whole for the next drop.
        std::vector<SystemLine> fewer = w.lines;
        fewer.erase(fewer.begin() + std::ptrdiff_t(drop));
        EXPECT_LT(CheckSystem(fewer, k).guarantees[size_t(g.m - 2)].t, g.t) << k << " " << drop;
      }
    }
  }
  // All five of five: every line of C(k,5).
  EXPECT_EQ(BuildWheel(7, {5, 5}).lines.size(), 21u);
  EXPECT_EQ(ParseWheelGuarantee("3:5").t, 3);
  EXPECT_EQ(ParseWheelGuarantee("3:5").m, 5);
  EXPECT_EQ(ParseWheelGuarantee("1:1").m, 1);
  // The refused texts cover an empty or half text, t of 0, t above m, m above 5 and non-digits.
  for (const char* bad : {"", "3", "0:5", "4:3", "2:6", "0:0", "x:y"}) EXPECT_THROW(ParseWheelGuarantee(bad), Error) << bad;
  // Fewer than six numbers cannot hold a five-number line, so they are refused.
  EXPECT_THROW(BuildWheel(5, {2, 5}), Error);
  EXPECT_THROW(BuildWheel(kSystemMaxNumbers + 1, {2, 5}), Error);
  const std::string descr = WheelDescription(10, {3, 5}, BuildWheel(10, {3, 5}));
  EXPECT_NE(descr.find("не менее 3"), std::string::npos);
}

// Twenty numbers searched past the shipped design within the time limit,
// the lines printed holding the guarantee; the same seed and moves, the same lines.
TEST(WheelBuilder, TheToolSearchesTwentyNumbersWithinItsLimitAndRepeatsItsPath) {
  TempDir dir;
  // Both guarantees start from a shipped design for 20 numbers, which the line after the checks
  // below looks up by {20, t, m} taken from the text's digits.
  for (const char* guarantee : {"3:3", "4:5"}) {
    const auto began = std::chrono::steady_clock::now();
    auto built = RunCliIn(dir.Path(), {"systems", "build", "--numbers", "20", "--guarantee", guarantee, "--improve",
                                       "--seconds", "2"});
    // Wall time is measured around the whole tool run, start-up and final check included.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_EQ(built.code, 0) << built.err;
    EXPECT_LT(seconds, 6) << guarantee;  // the check and the start are small beside the search
    // The printed lines are read back as a system over 20 numbers, so any number outside 1..20
    // would fail here.
    const std::vector<SystemLine> lines = ParseSystemText(built.out, 20, "out");
    EXPECT_TRUE(WheelHolds(lines, 20, ParseWheelGuarantee(guarantee))) << guarantee;
    // The search reports itself on stderr, which keeps stdout to the lines alone.
    EXPECT_NE(built.err.find("Поиск колеса"), std::string::npos) << built.err;
    // Never more lines than the shipped design it started from.
    EXPECT_LE(lines.size(), ShippedWheelDesigns().at({20, guarantee[0] - '0', guarantee[2] - '0'}).size());
  }
  // These runs have no time budget, only a move count and a fixed seed, so two runs can be
  // compared byte for byte.
  auto fixed = [&] {
    return RunCliIn(dir.Path(), {"systems", "build", "--numbers", "16", "--guarantee", "2:3", "--improve", "--seconds",
                                 "0", "--moves", "30000", "--seed", "9", "--as-design"});
  };
  const auto a = fixed(), b = fixed();
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  // With --as-design the output opens with the numbers, t and m, here "16 2 3".
  EXPECT_EQ(a.out.substr(0, 7), "16 2 3\n");
  EXPECT_EQ(ParseWheelDesigns(a.out).size(), 1u);
  // 37 numbers is refused with exit code 2, the code these tests get for refused arguments.
  EXPECT_EQ(RunCliIn(dir.Path(), {"systems", "build", "--numbers", "37", "--guarantee", "2:3"}).code, 2);
}

TEST(CliCatalogue, PublishListDownloadDeleteThroughTheToolEitherWay) {
  for (Way way : {Way::Embedded, Way::Http}) {
    TempDir dir;
    std::unique_ptr<ServedCatalogue> served;
    // Over HTTP the ini names the served catalogue's URL under SystemsCatalogue, and without it
    // the tool uses its own file in the folder.
    if (way == Way::Http) {
      served = std::make_unique<ServedCatalogue>(dir.File("server.db"));
      Env::Real().WriteFile(dir.File("Pentalux5_5v36.ini"), "[GLOBAL]\r\nSystemsCatalogue=" + served->Url() + "\r\n");
    }
    const std::string d = dir.Path();
    // Before anything is published, the list's second row holds only the "not available" notice.
    EXPECT_EQ(RunCliIn(d, {"systems", "list"}).Rows().at(1).at(1), "Список систем не доступен!");
    // No identity: no author for a new system.
    Env::Real().WriteFile(dir.File("w.txt"), Lines(8, 4));
    EXPECT_EQ(RunCliIn(d, {"systems", "publish", dir.File("w.txt"), "--numbers", "8", "--title", "T"}).code, 1);
    auto ivan = RunCliIn(d, {"systems", "identity", "--name", "Иван", "--mail", "ivan@x.ru"});
    ASSERT_EQ(ivan.code, 0) << ivan.err;
    // The key sits in the third column of the identity row and must parse as an account key.
    const std::string ivanKey = ivan.Rows().at(1).at(2);
    ASSERT_TRUE(ParseAccountKey(ivanKey)) << ivan.out;

    auto pub = RunCliIn(d, {"systems", "publish", dir.File("w.txt"), "--numbers", "8", "--title", "Восьмёрка", "--url",
                            "http://x.ru/?a&b"});
    ASSERT_EQ(pub.code, 0) << pub.err;
    EXPECT_EQ(pub.Rows().at(1), (std::vector<std::string>{"1", "Восьмёрка", "4"}));
    // The built 3:5 wheel for 8 numbers is published straight away and becomes system 2.
    auto built = RunCliIn(d, {"systems", "build", "--numbers", "8", "--guarantee", "3:5", "--publish"});
    ASSERT_EQ(built.code, 0) << built.err;
    EXPECT_EQ(RunCliIn(d, {"systems", "publish", dir.File("w.txt"), "--numbers", "6", "--title", "T"}).code, 1);
    // 6:5 puts t above m, refused with 2 just as ParseWheelGuarantee refuses "4:3".
    EXPECT_EQ(RunCliIn(d, {"systems", "build", "--numbers", "8", "--guarantee", "6:5"}).code, 2);

    auto list = RunCliIn(d, {"systems", "list"});
    ASSERT_EQ(list.code, 0) << list.err;
    auto rows = list.Rows();
    // The rows are the title row and the two systems.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].front(), "ID");
    EXPECT_EQ(rows[1][1], "Восьмёрка");
    EXPECT_EQ(rows[1][3], "08");
    // The link keeps its "?" and "&" as given.
    EXPECT_EQ(rows[1][11], "http://x.ru/?a&b");
    ASSERT_EQ(rows[1].size(), 13u);
    // The last of the 13 columns marks the system as the current user's own.
    EXPECT_EQ(rows[1][12], "да");
    EXPECT_NE(rows[2][10].find("Гарантии"), std::string::npos);

    auto down = RunCliIn(d, {"systems", "download", "1"});
    ASSERT_EQ(down.code, 0) << down.err;
    // The file name carries the numbers, zero-padded, and the id: 8 and 1 give 5-08-0_0001.dat.
    EXPECT_EQ(down.Rows().at(1), (std::vector<std::string>{"1", "5-08-0_0001.dat"}));
    EXPECT_TRUE(std::filesystem::exists(d + "/Systems/5-08-0_0001.dat"));
    ASSERT_EQ(RunCliIn(d, {"systems", "download", "2"}).code, 0);
    EXPECT_FALSE(std::filesystem::exists(d + "/Systems/5-08-0_0001.dat"));  // one system per k
    // An id that does not exist fails with 1, not 2.
    EXPECT_EQ(RunCliIn(d, {"systems", "download", "9"}).code, 1);
    // After refresh, system 2's status column shows it as downloaded.
    EXPECT_EQ(RunCliIn(d, {"systems", "refresh"}).Rows().at(2).at(7), "Загружена");

    // Properties: the row, an empty line, the lines.
    auto show = RunCliIn(d, {"systems", "show", "1"});
    ASSERT_EQ(show.code, 0) << show.err;
    // Lines are printed with two-digit numbers under the "Комбинация" heading.
    EXPECT_NE(show.out.find("\n\nКомбинация\n01 02 03 04 05\n"), std::string::npos) << show.out;
    EXPECT_EQ(RunCliIn(d, {"systems", "show", "77"}).code, 1);
    // A change runs the dialog's check on a new text: the numbers follow it,
    // and OK's checks refuse what the dialog would.
    Env::Real().WriteFile(dir.File("n.txt"), "3 4 5 6 7\r\n\r\n1,2,3,4,5,6\r\n5 6 7 8 9\r\n");
    auto wide = RunCliIn(d, {"systems", "change", "1", "--file", dir.File("n.txt")});
    EXPECT_EQ(wide.code, 2);  // 9 - 3 + 1 = 7 numbers, but position 9
    // The error names the range the dialog allows, 1 to 7.
    EXPECT_NE(wide.err.find("от 1 до 7"), std::string::npos) << wide.err;
    auto changed = RunCliIn(d, {"systems", "change", "1", "--file", dir.File("n.txt"), "--numbers", "9", "--title",
                                "Девятка", "--block", "2"});
    ASSERT_EQ(changed.code, 0) << changed.err;
    EXPECT_EQ(changed.Rows().at(1).at(1), "Девятка");
    EXPECT_EQ(changed.Rows().at(1).at(3), "09");
    EXPECT_EQ(changed.Rows().at(1).at(4), "2");
    EXPECT_EQ(changed.Rows().at(1).at(5), "2");
    // Only the two five-number lines are stored, both rewritten with two-digit numbers.
    EXPECT_NE(RunCliIn(d, {"systems", "show", "1"}).out.find("03 04 05 06 07\n05 06 07 08 09\n"), std::string::npos);
    // A title of spaces only counts as empty.
    EXPECT_EQ(RunCliIn(d, {"systems", "change", "1", "--title", "  "}).code, 2);
    EXPECT_EQ(RunCliIn(d, {"systems", "change", "1", "--numbers", "5"}).code, 2);  // refused by the range check

    // Delete removes system 2's downloaded file along with its row.
    ASSERT_EQ(RunCliIn(d, {"systems", "delete", "2"}).code, 0);
    EXPECT_FALSE(std::filesystem::exists(d + "/Systems/5-08-0_0002.dat"));
    EXPECT_EQ(RunCliIn(d, {"systems", "list"}).Rows().size(), 2u);
    // Another user: the key goes, a new registration gives another account.
    auto forgot = RunCliIn(d, {"systems", "identity", "--forget"});
    ASSERT_EQ(forgot.code, 0) << forgot.err;
    // Forgetting keeps the name and mail but the key column now reads "нет".
    EXPECT_EQ(forgot.Rows().at(1), (std::vector<std::string>{"Иван", "ivan@x.ru", "нет"}));
    auto petr = RunCliIn(d, {"systems", "identity", "--name", "Пётр", "--mail", "petr@x.ru"});
    ASSERT_EQ(petr.code, 0) << petr.err;
    EXPECT_TRUE(ParseAccountKey(petr.Rows().at(1).at(2))) << petr.out;  // shown this once
    EXPECT_NE(petr.err.find("Ключ показан один раз"), std::string::npos) << petr.err;
    // Later identity calls no longer show the key, only that it is saved.
    EXPECT_EQ(RunCliIn(d, {"systems", "identity"}).Rows().at(1).at(2), "сохранён");
    if (way == Way::Embedded) {
      // The user's own file: all of it is theirs, whatever the account.
      EXPECT_EQ(RunCliIn(d, {"systems", "list"}).Rows().at(1).at(12), "да");
      // Ownership checks are only reached over HTTP.
      continue;
    }
    // Пётр is now the user, so deleting Иван's system is refused with 1.
    auto refused = RunCliIn(d, {"systems", "delete", "1"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Вы можете удалять только свои системы!"), std::string::npos) << refused.err;
    auto notOwn = RunCliIn(d, {"systems", "change", "1", "--title", "чужая"});
    EXPECT_EQ(notOwn.code, 1);
    EXPECT_NE(notOwn.err.find("Вы можете изменять только свои системы!"), std::string::npos) << notOwn.err;
    // Signing in with Иван's key from another computer makes it his again.
    EXPECT_EQ(RunCliIn(d, {"systems", "identity", "--key", "1-zz"}).code, 2);
    auto back = RunCliIn(d, {"systems", "identity", "--name", "Иван", "--key", ivanKey});
    ASSERT_EQ(back.code, 0) << back.err;
    EXPECT_EQ(back.Rows().at(1).at(2), "сохранён");
    // With Иван's key restored, deleting his system succeeds.
    auto deleted = RunCliIn(d, {"systems", "delete", "1"});
    EXPECT_EQ(deleted.code, 0) << deleted.err;
  }
}

}  // namespace
}  // namespace px::test
