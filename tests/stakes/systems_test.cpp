/*
 * Tests the layer that turns system files into combinations: naming and matching the files under a
 * Systems folder, splitting and parsing their text into five-position lines with localized errors,
 * and SystemStore, which finds, loads, lists, saves and deletes those files. LoadSystemFor picks,
 * by name order, the first readable file whose number count equals the caller's count of numbers.
 * It maps each position onto the caller's numbers and reports through the host: errors for a
 * failed load, and a warning when damaged files were skipped.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "stakes/systems.h"
#include "support/fault_env.h"
#include "support/recording_host.h"
#include "support/report.h"
#include "support/temp_dir.h"

namespace px {
namespace {

// A failed stat is reported with the path but still returns the st_mtime of the zero-initialized
// struct, so the calling expectation fails as well.
int64_t ModifiedSeconds(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return int64_t(st.st_mtime);
}

// Returns the message of the Error thrown by ParseSystemText, or an empty string when parsing
// succeeds, so an unexpected success shows up as a mismatch against the expected message.
std::string ErrorOf(std::string_view text, int k) {
  try {
    ParseSystemText(text, k, "s.dat");
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(SystemFilesTest, NamesPatternsAndTheirParts) {
  tSystemInfo info;
  info.id = 17;
  info.numberCount = 10;
  info.blockLength = 3;
  // The count is padded to two digits and the id to at least four: 17 gives "0017", 123456 stays
  // whole, and a count of 6 gives "06".
  EXPECT_EQ(SystemFileName(info), "5-10-3_0017.dat");
  EXPECT_EQ(SystemFilePath("/data", info), "/data/Systems/5-10-3_0017.dat");
  info.numberCount = 6;
  info.id = 123456;
  info.blockLength = 0;
  EXPECT_EQ(SystemFileName(info), "5-06-0_123456.dat");

  // The whole name must match "5-", the two-digit count, then a dash, an underscore and ".dat",
  // with free text around the underscore.
  EXPECT_TRUE(MatchesSystemPattern("5-10-3_0017.dat", 10));
  EXPECT_TRUE(MatchesSystemPattern("5-10-_.dat", 10));            // each "*" may be empty
  EXPECT_TRUE(MatchesSystemPattern("5-10-a-b_c_d.dat", 10));      // or hold anything
  EXPECT_FALSE(MatchesSystemPattern("5-10-3_0017.dat", 1));
  EXPECT_FALSE(MatchesSystemPattern("5-10-30017.dat", 10));       // no "_"
  EXPECT_FALSE(MatchesSystemPattern("5-10-3_0017.dat.bak", 10));
  EXPECT_FALSE(MatchesSystemPattern("5-10-.dat_", 10));
  EXPECT_FALSE(MatchesSystemPattern("x5-10-3_0017.dat", 10));
  EXPECT_TRUE(MatchesSystemPattern("5-06-1_0001.dat", 6));
  // A one-digit count does not match, because the count is always written with two digits.
  EXPECT_FALSE(MatchesSystemPattern("5-6-1_0001.dat", 6));

  // Block and id come back as empty optionals when they are not digits, while a zero or
  // non-numeric count rejects the whole name.
  auto facts = ParseSystemFileName("5-10-3_0017.dat");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->numbers, 10);
  EXPECT_EQ(facts->block, 3);
  EXPECT_EQ(facts->id, 17);
  facts = ParseSystemFileName("5-12-x_y.dat");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->numbers, 12);
  EXPECT_FALSE(facts->block);
  EXPECT_FALSE(facts->id);
  EXPECT_FALSE(ParseSystemFileName("5-00-0_0001.dat"));
  EXPECT_FALSE(ParseSystemFileName("5-1x-0_0001.dat"));
  EXPECT_FALSE(ParseSystemFileName("readme.txt"));
  EXPECT_EQ(SystemFileStem("/data/Systems/5-10-3_0017.dat"), "5-10-3_0017");
}

TEST(SystemFilesTest, LinesSplitAtEveryLineEnd) {
  // "\r\n", "\n" and a lone "\r" each end a line. A final line end adds no empty line, but an
  // empty line between two others is kept: "a\r\r\nb" ends "a" at the lone "\r", then "\r\n" ends
  // an empty line.
  EXPECT_EQ(SplitSystemLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitSystemLines("a\r\n"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(SplitSystemLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitSystemLines("a\r\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitSystemLines("").empty());
}

TEST(SystemFilesTest, TextReadsEveryLineOrFailsNamingIt) {
  // Every separator, runs of them, "01" as 1, words after the fifth ignored.
  const auto lines = ParseSystemText(" 01*2+3,4-5\r\n6.7/8:9;10=\r\n1\\2_3|4~5 99 x\n05 04 03 02 01", 10, "s.dat");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (SystemLine{1, 2, 3, 4, 5}));
  EXPECT_EQ(lines[1], (SystemLine{6, 7, 8, 9, 10}));
  EXPECT_EQ(lines[2], (SystemLine{1, 2, 3, 4, 5}));
  EXPECT_EQ(lines[3], (SystemLine{5, 4, 3, 2, 1}));  // positions keep their order

  EXPECT_EQ(ErrorOf("", 10), "Файл системы \"s.dat\" не содержит ни одной комбинации!");
  EXPECT_EQ(ErrorOf("01 02 03 04 05\r\n\r\n06 07 08 09 10", 10), "Строка 2 файла системы \"s.dat\" пуста!");
  EXPECT_EQ(ErrorOf("--- ,,,", 10), "Строка 1 файла системы \"s.dat\" пуста!");
  EXPECT_EQ(ErrorOf("01 02 03 04", 10), "В строке 1 файла системы \"s.dat\" меньше пяти чисел!");
  EXPECT_EQ(ErrorOf("01 02 03 04 x5", 10), "Строка 1 файла системы \"s.dat\": \"x5\" не является целым числом!");
  // A tab is not a separator, so "03\t04" is read as one word and fails as a number.
  EXPECT_EQ(ErrorOf("01 02 03\t04 05 06", 10),
            "Строка 1 файла системы \"s.dat\": \"03\t04\" не является целым числом!");
  // Outside 1..k never reaches the numbers.
  EXPECT_EQ(ErrorOf("00 02 03 04 05", 10), "Строка 1 файла системы \"s.dat\": позиция 0 вне диапазона от 1 до 10!");
  EXPECT_EQ(ErrorOf("01 02 03 04 05\n01 02 03 04 11", 10),
            "Строка 2 файла системы \"s.dat\": позиция 11 вне диапазона от 1 до 10!");
  // A value too large for an integer is reported as not an integer, not as out of range.
  EXPECT_EQ(ErrorOf("01 02 03 04 99999999999", 10),
            "Строка 1 файла системы \"s.dat\": \"99999999999\" не является целым числом!");
  EXPECT_EQ(ErrorOf("01 02 03 02 05", 10), "Строка 1 файла системы \"s.dat\": позиция 2 повторяется!");
  // The count is checked even when every line would be valid: here 37 and 0 are refused.
  EXPECT_EQ(ErrorOf("01 02 03 04 05", 37), "Некорректное количество чисел системы: 37!");
  EXPECT_EQ(ErrorOf("01 02 03 04 05", 0), "Некорректное количество чисел системы: 0!");

  // Each position is written with two digits and spaces between them, and every line, the last
  // included, ends with "\r\n".
  EXPECT_EQ(SystemText({{1, 2, 3, 4, 5}, {10, 9, 36, 7, 6}}), "01 02 03 04 05\r\n10 09 36 07 06\r\n");
  EXPECT_EQ(ParseSystemText(SystemText(lines), 10, "s.dat"), lines);
}

// Each test gets a fresh temporary folder and recording host. Put creates the Systems folder
// before writing, so tests can add files in any order.
class SystemStoreTest : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(dir.File("Systems"));
    test::WriteBytes(dir.File("Systems/" + name), bytes);
  }
  test::TempDir dir;
  test::RecordingHost host;
  // The store is declared after dir and host, so both are constructed before the store that is
  // given them.
  SystemStore store{Env::Real(), host, dir.Path()};
};

TEST_F(SystemStoreTest, LoadMapsPositionsOntoTheNumbersInTheCallersOrder) {
  Put("5-10-3_0017.dat", "01 02 03 04 05\r\n10 09 08 07 06\r\n02 04 06 08 10\r\n");
  Put("5-09-0_0001.dat", "09 09 09 09 09\r\n");  // another k is never read
  // Position p picks numbers[p-1]: the line "02 04 06 08 10" becomes 3, 15, 28, 30, 32, with no
  // sorting applied.
  const std::vector<int> numbers = {7, 3, 22, 15, 16, 28, 29, 30, 31, 32};
  const SystemLoad load = test::Told(host, store.LoadSystemFor(numbers));
  ASSERT_TRUE(load.ok) << (host.errors.empty() ? "" : host.errors[0]);
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(load.text, dir.File("Systems/5-10-3_0017.dat"));
  ASSERT_EQ(load.combinations.size(), 3u);
  EXPECT_EQ(load.combinations[0], (Combination{7, 3, 22, 15, 16}));  // unsorted, as written
  EXPECT_EQ(load.combinations[1], (Combination{32, 31, 30, 29, 28}));
  EXPECT_EQ(load.combinations[2], (Combination{3, 15, 28, 30, 32}));

  // No file for k: the box, and the short text as the failure.
  const SystemLoad none = test::Told(host, store.LoadSystemFor({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(none.ok);
  EXPECT_TRUE(none.combinations.empty());
  EXPECT_EQ(none.text, "Система для 8 чисел не найдена или не загружена на компьютер!");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0],
            "Система для 8 чисел не найдена или не загружена на компьютер!\r\rПеред системной игрой необходимо "
            "предварительно загрузить системы на Ваш компьютер через меню \"Системы\" - \"Загрузить\".");

  // The five numbers of a single combination look for a five-number system.
  host.Reset();
  // rfind from position 0 tests that the error starts with the not-found text for five numbers.
  EXPECT_FALSE(test::Told(host, store.LoadSystemFor({1, 2, 3, 4, 5})).ok);
  EXPECT_EQ(host.errors.at(0).rfind(SystemNotFoundText(5), 0), 0u);
}

TEST_F(SystemStoreTest, TheFirstFileByNameServesAndFoldersAreNoFiles) {
  Put("5-07-2_0005.dat", "01 02 03 04 05\r\n");
  Put("5-07-1_0009.dat", "03 04 05 06 07\r\n");
  std::filesystem::create_directories(dir.File("Systems/5-07-0_0001.dat"));
  // The folder named like a system file is skipped. Of the two files, "5-07-1" sorts before
  // "5-07-2", so the file with id 9 serves, and its positions 03..07 map to 13..17.
  EXPECT_EQ(store.FindFile(7), dir.File("Systems/5-07-1_0009.dat"));
  const SystemLoad load = test::Told(host, store.LoadSystemFor({11, 12, 13, 14, 15, 16, 17}));
  ASSERT_TRUE(load.ok);
  EXPECT_EQ(load.combinations, (std::vector<Combination>{{13, 14, 15, 16, 17}}));

  // The listing is in name order and holds files only; serves marks the file that would be loaded
  // for its count.
  const std::vector<LocalSystemFile> files = store.LocalFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "5-07-1_0009.dat");
  EXPECT_TRUE(files[0].serves);
  EXPECT_EQ(files[1].name, "5-07-2_0005.dat");
  EXPECT_FALSE(files[1].serves);
  EXPECT_EQ(files[1].facts.id, 5);

  // Without the folder there is nothing to find.
  SystemStore elsewhere(Env::Real(), host, dir.File("missing"));
  EXPECT_FALSE(elsewhere.FindFile(7));
  EXPECT_TRUE(elsewhere.LocalFiles().empty());
}

TEST_F(SystemStoreTest, AMalformedFileFailsTheLoadWithItsReason) {
  // With its only file of count 6 broken, the load fails and returns the parse message as its
  // text. The host error prefixes a general heading to it.
  Put("5-06-0_0001.dat", "01 02 03 04 05\r\n01 02 03 04 07\r\n");
  const SystemLoad load = test::Told(host, store.LoadSystemFor({1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(load.ok);
  EXPECT_TRUE(load.combinations.empty());
  EXPECT_EQ(load.text, "Строка 2 файла системы \"5-06-0_0001.dat\": позиция 7 вне диапазона от 1 до 6!");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Ошибка загрузки комбинаций системы!\r\r" + load.text);

  // The file is cp1251: its words are shown as the person wrote them.
  host.Reset();
  // The file is written in cp1251, and the message shows the offending word converted back to
  // UTF-8.
  Put("5-06-0_0001.dat", Utf8ToCp1251("01 02 03 04 пять\r\n"));
  EXPECT_FALSE(test::Told(host, store.LoadSystemFor({1, 2, 3, 4, 5, 6})).ok);
  EXPECT_EQ(host.errors.at(0), "Ошибка загрузки комбинаций системы!\r\rСтрока 1 файла системы \"5-06-0_0001.dat\": "
                               "\"пять\" не является целым числом!");
}

TEST_F(SystemStoreTest, ADamagedFileIsPassedOverForTheNextOfItsK) {
  const std::string bad = "Строка 2 файла системы \"5-10-0_0001.dat\": позиция 12 вне диапазона от 1 до 10!";
  Put("5-10-0_0001.dat", "01 02 03 04 05\r\n01 02 03 04 12\r\n");
  Put("5-10-1_0002.dat", "10 09 08 07 06\r\n");
  Put("5-11-0_0003.dat", "01 02 03\r\n");
  const std::vector<int> numbers = {7, 3, 22, 15, 16, 28, 29, 30, 31, 32};
  SystemLoad load = test::Told(host, store.LoadSystemFor(numbers));
  ASSERT_TRUE(load.ok) << (host.errors.empty() ? "" : host.errors[0]);
  EXPECT_EQ(load.text, dir.File("Systems/5-10-1_0002.dat"));
  EXPECT_EQ(load.combinations, (std::vector<Combination>{{32, 31, 30, 29, 28}}));
  EXPECT_TRUE(host.errors.empty());
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_EQ(host.warnings[0], "Система для 10 чисел загружена из файла \"5-10-1_0002.dat\", поврежденные файлы "
                              "пропущены:\r\r" + bad);
  EXPECT_EQ(store.FindFile(10), dir.File("Systems/5-10-1_0002.dat"));

  // Told once: a test run loads the system at every pass.
  host.Reset();
  EXPECT_TRUE(test::Told(host, store.LoadSystemFor(numbers)).ok);
  EXPECT_TRUE(host.warnings.empty());
  // Damaged another way, it is told again.
  Put("5-10-0_0001.dat", "01 02 03 04 05 06\r\n01 01 02 03 04\r\n");
  EXPECT_TRUE(test::Told(host, store.LoadSystemFor(numbers)).ok);
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_NE(host.warnings[0].find("Строка 2 файла системы \"5-10-0_0001.dat\": позиция 1 повторяется!"),
            std::string::npos);
  // The original damage is restored so that the listing below reports the reason held in bad.
  Put("5-10-0_0001.dat", "01 02 03 04 05\r\n01 02 03 04 12\r\n");

  // The listing agrees: the damaged file serves nothing and says why.
  const std::vector<LocalSystemFile> files = store.LocalFiles();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, "5-10-0_0001.dat");
  EXPECT_FALSE(files[0].serves);
  EXPECT_EQ(files[0].problem, bad);
  EXPECT_TRUE(files[0].lines.empty());
  EXPECT_EQ(files[1].name, "5-10-1_0002.dat");
  EXPECT_TRUE(files[1].serves);
  EXPECT_EQ(files[1].problem, "");
  EXPECT_EQ(files[1].lines, (std::vector<SystemLine>{{10, 9, 8, 7, 6}}));
  EXPECT_EQ(files[2].name, "5-11-0_0003.dat");
  EXPECT_FALSE(files[2].serves);
  EXPECT_EQ(files[2].problem, "В строке 1 файла системы \"5-11-0_0003.dat\" меньше пяти чисел!");

  // No file of k reads: the load fails with every reason, the first as its text.
  Put("5-11-1_0004.dat", "01 02 03 04 05\r\nx\r\n");
  host.Reset();
  load = test::Told(host, store.LoadSystemFor({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_FALSE(load.ok);
  EXPECT_TRUE(load.combinations.empty());
  EXPECT_EQ(load.text, files[2].problem);
  EXPECT_TRUE(host.warnings.empty());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Ошибка загрузки комбинаций системы!\r\r" + files[2].problem +
                                "\rВ строке 2 файла системы \"5-11-1_0004.dat\" меньше пяти чисел!");
  EXPECT_FALSE(store.FindFile(11));
  // After the failed load of count 11, only the 5-10 file that loaded still serves.
  for (const LocalSystemFile& f : store.LocalFiles()) EXPECT_EQ(f.serves, f.name == "5-10-1_0002.dat") << f.name;

  // A file that cannot be read at all is passed over the same way.
  test::FaultEnv faulty;
  faulty.failRead = true;
  faulty.only = "5-10-0_0001.dat";
  SystemStore unreadable(faulty, host, dir.Path());
  host.Reset();
  EXPECT_EQ(test::Told(host, unreadable.LoadSystemFor(numbers)).text, dir.File("Systems/5-10-1_0002.dat"));
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_NE(host.warnings[0].find("Ошибка ввода-вывода"), std::string::npos);
  EXPECT_EQ(unreadable.LocalFiles()[0].problem, "Ошибка ввода-вывода");
}

TEST_F(SystemStoreTest, SavedFilesCarryTheirLinesAndTheCreationTime) {
  // Line ends are normalized to "\r\n" with a final one, the modification time is set to created,
  // and no temporary files remain in the folder.
  tSystemData data;
  data.id = 42;
  data.numberCount = 8;
  data.blockLength = 2;
  data.created = 1700000000;
  data.combinations = "01 02 03 04 05\n04 05 06 07 08\r03 04 05 06 07";
  store.SaveLocalFile(data);
  const std::string path = dir.File("Systems/5-08-2_0042.dat");
  EXPECT_EQ(test::ReadBytes(path), "01 02 03 04 05\r\n04 05 06 07 08\r\n03 04 05 06 07\r\n");
  EXPECT_EQ(ModifiedSeconds(path), 1700000000);
  EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
  EXPECT_EQ(store.ReadLines(path, 8).size(), 3u);

  // No creation time: the time of the write.
  data.created = 0;
  data.id = 43;
  const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  store.SaveLocalFile(data);
  EXPECT_GE(ModifiedSeconds(dir.File("Systems/5-08-2_0043.dat")), before.time_since_epoch().count());

  // Deleting: gone, and a file that is not there is no failure.
  EXPECT_TRUE(Report(host, store.DeleteLocalFile(data)));
  EXPECT_FALSE(std::filesystem::exists(dir.File("Systems/5-08-2_0043.dat")));
  EXPECT_TRUE(Report(host, store.DeleteLocalFile(data)));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(host.errors.empty());
}

}  // namespace
}  // namespace px
