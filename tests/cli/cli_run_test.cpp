/*
 * Tests the `test` and `forecast` commands, which run a scenario against the draw archive, print
 * the stakes, an empty line and the rating, store the stakes and check them against known draws.
 * MakeFolder builds the same folder each time: 80 draws from a fixed pseudo-random sequence, a
 * config with price 2, at most 8 numbers and two winning rows, and a scenario of a random line, a
 * blank line and a number-filter line. StakeRows and RatingsPart split the output at its first
 * empty line, and StoredStakes reads the stakes back through `stakes list`. Most tests run the
 * command in-process; one forks the built tool to send it SIGINT, and others cover a held stakes
 * file, settings read from the .frm file, usage errors and repair of a torn stakes file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>

#include "cli/cli.h"
#include "core/archive.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/text.h"
#include "frame/messages.h"
#include "stakes/ratings.h"
#include "stakes/stake_store.h"
#include "support/draws.h"
#include "support/recording_host.h"
#include "support/cli_result.h"
#include "support/temp_dir.h"
#include "support/paths.h"

namespace px {
namespace {

using Result = test::CliResult;

using Row = std::vector<std::string>;

// Splits the text into lines with getline, then each line at tabs; a trailing newline gives no
// extra row.
std::vector<Row> TsvRows(const std::string& text) {
  std::vector<Row> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) rows.push_back(SplitAny(line, "\t", false));
  return rows;
}

// The limits the tests expect follow from it: counts 1 to 79, offsets 0 to 79.
constexpr int kDraws = 80;
const Row kStakeTitles = {"Тираж", "Ставка", "Комментарий"};
const char* const kRandLine = "FULL:0#RAND| | | | | | | |Без фильтров";
// Removes the rows of three numbers, so more numbers are left than a stake holds.
const char* const kExtLine = "FULL:0#EXT|TSD1#NUMS:10#LNO:#ST:3| | | | | | |Числа";
// A stake's comment starts with the scenario line number and variant; the EXT line is 03 because
// the blank line between counts.
const char* const kRandPrefix = "01.000: Без фильтров @ ";
const char* const kExtPrefix = "03.001: Числа @ ";

// rfind from position 0 can only match at the start, so a late match elsewhere is not found.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The stake lines of a run's output: between the titles and the empty line.
std::vector<Row> StakeRows(const std::string& out) {
  // The first empty line ends the stakes; when it is missing the failure is recorded and substr
  // takes the whole text.
  const size_t end = out.find("\n\n");
  EXPECT_NE(end, std::string::npos) << out;
  std::vector<Row> rows = TsvRows(out.substr(0, end));
  EXPECT_FALSE(rows.empty());
  // Stops before rows[0] is read from an empty vector.
  if (rows.empty()) return rows;
  EXPECT_EQ(rows[0], kStakeTitles);
  rows.erase(rows.begin());
  return rows;
}

// What follows the empty line.
std::string RatingsPart(const std::string& out) {
  const size_t at = out.find("\n\n");
  // A marker text instead of an exception, so the comparison that uses it fails with readable
  // output.
  return at == std::string::npos ? std::string("<no empty line>") : out.substr(at + 2);
}

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  // std::stoi throws on a word that is not a number, which fails the test.
  for (const std::string& word : SplitAny(text, ";", false)) numbers.push_back(std::stoi(word));
  return numbers;
}

// Requiring each number above the one before also makes the numbers distinct.
bool AscendingInRange(const std::vector<int>& numbers) {
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] < 1 || numbers[i] > kNumbers || (i > 0 && numbers[i] <= numbers[i - 1])) return false;
  return true;
}

class CliRunTest : public ::testing::Test {
 protected:
  test::TempDir dir;

  void SetUp() override { MakeFolder(dir); }

  // The same folder every time: the archive's draws come from a fixed sequence.
  static void MakeFolder(const test::TempDir& d) {
    // A 32-bit linear congruential sequence from 2024 wraps modulo 2^32; bits 16 and up pick
    // 1..kNumbers, and a number already in the draw is skipped, so each draw gets kDrawSize
    // distinct numbers. Dates run 28 days a month: draw 80 gets day 1 + 79 % 28 = 24 of month 1 +
    // 79 / 28 = 3.
    DrawArchive a;
    uint32_t x = 2024;
    for (int i = 1; i <= kDraws; ++i) {
      Combination c{};
      for (int k = 0; k < kDrawSize;) {
        x = x * 1103515245u + 12345u;
        const auto n = uint8_t((x >> 16) % kNumbers + 1);
        if (!Contains(n, c)) c[size_t(k++)] = n;
      }
      a.Append(test::Draw(i, c, Fmt("%.2d/%.2d/2020", 1 + (i - 1) % 28, 1 + (i - 1) / 28)));
    }
    a.Save(Env::Real(), ArchivePath(d.Path()));
    // Price 2, at most 8 numbers a stake, two hits pay 3 and three hits pay 100.
    test::WriteBytes(d.File("Pentalux5_5v36.ini"),
                     "[STAKES]\nCost=2\nMaxStake=8\nProfits=2\nProfit_0_Overlap=2\nProfit_0_Profit=3\n"
                     "Profit_1_Overlap=3\nProfit_1_Profit=100\n");
    WriteScenario(d, "s.lsc", std::string(kRandLine) + "\r\n\r\n" + kExtLine + "\r\n");
  }
  // Scenario files are read in CP1251, so the UTF-8 text is converted before writing.
  static std::string WriteScenario(const test::TempDir& d, const std::string& name, const std::string& utf8) {
    const std::string path = d.File(name);
    test::WriteBytes(path, Utf8ToCp1251(utf8));
    return path;
  }
  // Static, so folders other than the fixture's own can be built and run on.
  static Result RunIn(const test::TempDir& d, std::vector<std::string> args) {
    return test::RunCliIn(d.Path(), std::move(args));
  }
  Result Run(std::vector<std::string> args) { return RunIn(dir, std::move(args)); }
  std::string Scenario() const { return dir.File("s.lsc"); }
  // Loaded from disk on each call, so it shows what the last command saved.
  DrawArchive Archive() const {
    DrawArchive a;
    a.Load(Env::Real(), ArchivePath(dir.Path()));
    return a;
  }
  // Only the folder's top level is searched for log files.
  std::vector<std::string> LogFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
      const std::string name = e.path().filename().string();
      if (StartsWith(name, "ScriptLog_")) names.push_back(name);
    }
    return names;
  }
  // The stakes file's non-blank rows, as `stakes list` prints them.
  std::vector<Row> StoredStakes() {
    Result r = Run({"stakes", "list"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<Row> rows = TsvRows(r.out);
    std::vector<Row> stakes;
    for (size_t i = 1; i < rows.size(); ++i)
      if (!rows[i][0].empty()) stakes.push_back(rows[i]);
    return stakes;
  }
};

TEST_F(CliRunTest, TestMakesOneStakePerLineAndCycleOnTheDrawsAfterTheOffsets) {
  Result r = Run({"test", Scenario(), "--count", "3", "--seed", "7"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<Row> stakes = StakeRows(r.out);
  ASSERT_EQ(stakes.size(), 6u) << r.out;
  // Offsets 3, 2, 1: the draws after them are 78, 79, 80; the separator line
  // counts in the line numbers.
  for (size_t i = 0; i < stakes.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(stakes[i].size(), 3u);
    // Two stakes per draw: i / 2 gives 0, 0, 1, 1, 2, 2, so draws 78, 78, 79, 79, 80, 80.
    EXPECT_EQ(stakes[i][0], std::to_string(kDraws - 2 + int(i / 2)));
    const std::vector<int> numbers = Numbers(stakes[i][1]);
    EXPECT_TRUE(AscendingInRange(numbers)) << stakes[i][1];
    // Even positions come from the random line, odd ones from the number-filter line.
    if (i % 2 == 0) {
      EXPECT_TRUE(StartsWith(stakes[i][2], kRandPrefix)) << stakes[i][2];
      EXPECT_EQ(numbers.size(), 5u);
    } else {
      EXPECT_TRUE(StartsWith(stakes[i][2], kExtPrefix)) << stakes[i][2];
      // The configured largest stake, not the default 12.
      EXPECT_EQ(numbers.size(), 8u);
    }
  }
  // The rating after the empty line is what `ratings` prints now: the two
  // comments, three checked stakes each.
  const std::string ratings = RatingsPart(r.out);
  // The printed rating must equal what `ratings` prints afterwards, so the run saved it before it
  // printed it.
  Result shown = Run({"ratings"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(ratings, shown.out);
  const std::vector<Row> rows = TsvRows(ratings);
  ASSERT_EQ(rows.size(), 3u) << ratings;
  EXPECT_EQ(rows[0][0], "Комментарий");
  std::set<std::string> comments;
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][1], "3") << rows[i][0];
    comments.insert(rows[i][0]);
  }
  // The rating is keyed by the full stake comment, line prefix included.
  EXPECT_EQ(comments, (std::set<std::string>{stakes[0][2], stakes[1][2]}));
}

TEST_F(CliRunTest, StakesAreStoredAndCheckedAgainstTheirDraws) {
  Result r = Run({"test", Scenario(), "--count", "3", "--seed", "11"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<Row> printed = StakeRows(r.out);
  const std::vector<Row> stored = StoredStakes();
  ASSERT_EQ(stored.size(), printed.size());
  const DrawArchive archive = Archive();
  for (size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(i);
    // Columns used: 0 draw, 1 source, 2 stake numbers, 4 the draw's numbers, 5 the check result, 8
    // comment.
    EXPECT_EQ(stored[i][0], printed[i][0]);
    EXPECT_EQ(stored[i][1], "Сценарий");
    EXPECT_EQ(stored[i][2], printed[i][1]);
    EXPECT_EQ(stored[i][8], printed[i][2]);
    // A negative index means the archive has no such draw.
    const int index = archive.IndexOfDraw(std::stoi(printed[i][0]));
    ASSERT_GE(index, 0);
    EXPECT_EQ(stored[i][4], CombinationText(archive.At(index).numbers, ";"));
    EXPECT_FALSE(stored[i][5].empty());
  }
  // Stakes on known draws were checked, so a ratings file now exists.
  EXPECT_TRUE(std::filesystem::exists(RatingsPath(dir.Path())));

  // A second run adds to the file and to the rating, and says it staked those draws again.
  r = Run({"test", Scenario(), "--count", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("На тиражах теста уже есть 2 ставки этих строк: тест добавит их ещё раз"), std::string::npos)
      << r.err;
  EXPECT_EQ(StoredStakes().size(), printed.size() + 2);
  for (const Row& row : TsvRows(RatingsPart(r.out))) {
    if (row[0] != "Комментарий") {
      EXPECT_EQ(row[1], "4") << row[0];
    }
  }

  // --replace deletes what the test makes again first: the last draw's stakes
  // are back to one set, and the rating counts them once.
  r = Run({"test", Scenario(), "--count", "1", "--replace"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("Удалено прежних ставок этих строк на тиражах теста: 4; рейтинг пересчитан."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(StoredStakes().size(), printed.size());
  for (const Row& row : TsvRows(RatingsPart(r.out))) {
    if (row[0] != "Комментарий") {
      EXPECT_EQ(row[1], "3") << row[0];
    }
  }
}

TEST_F(CliRunTest, SeededRunsRepeatExactlyAndAnotherSeedChoosesOtherStakes) {
  test::TempDir copy;
  MakeFolder(copy);
  // Both folders have identical content, so the same seed must give byte-identical output.
  Result a = Run({"test", Scenario(), "--count", "3", "--seed", "7"});
  Result b = RunIn(copy, {"test", copy.File("s.lsc"), "--count", "3", "--seed", "7"});
  ASSERT_EQ(a.code, 0) << a.err;
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(a.out, b.out);

  test::TempDir other;
  MakeFolder(other);
  Result c = RunIn(other, {"test", other.File("s.lsc"), "--count", "3", "--seed", "8"});
  ASSERT_EQ(c.code, 0) << c.err;
  const std::vector<Row> seven = StakeRows(a.out), eight = StakeRows(c.out);
  ASSERT_EQ(seven.size(), 6u);
  ASSERT_EQ(eight.size(), 6u);
  // Any of 376,992 combinations may be chosen: other choices, same draws.
  std::set<std::string> randSeven, randEight;
  // Only the random line's stakes are compared; the draws they target must be the same.
  for (size_t i = 0; i < 6; i += 2) {
    EXPECT_EQ(seven[i][0], eight[i][0]);
    randSeven.insert(seven[i][1]);
    randEight.insert(eight[i][1]);
  }
  EXPECT_NE(randSeven, randEight);
}

TEST_F(CliRunTest, ForecastStakesOnTheDrawAfterTheOffset) {
  // Offset 0 stakes on draw 81, which is not in the archive yet.
  Result r = Run({"forecast", Scenario()});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<Row> stakes = StakeRows(r.out);
  ASSERT_EQ(stakes.size(), 2u);
  EXPECT_EQ(stakes[0][0], std::to_string(kDraws + 1));
  EXPECT_EQ(stakes[1][0], std::to_string(kDraws + 1));
  // The next draw is unknown: nothing checked, so no rating yet.
  EXPECT_FALSE(std::filesystem::exists(RatingsPath(dir.Path())));
  // Only the rating's title row follows the empty line.
  EXPECT_EQ(TsvRows(RatingsPart(r.out)).size(), 1u) << r.out;

  // Offset 5 stakes on draw 80 - 4 = 76, which is known, so both stakes are checked and a rating
  // appears.
  r = Run({"forecast", Scenario(), "--offset", "5"});
  ASSERT_EQ(r.code, 0) << r.err;
  stakes = StakeRows(r.out);
  ASSERT_EQ(stakes.size(), 2u);
  EXPECT_EQ(stakes[0][0], std::to_string(kDraws - 4));
  EXPECT_TRUE(StartsWith(stakes[0][2], kRandPrefix));
  EXPECT_TRUE(StartsWith(stakes[1][2], kExtPrefix));
  EXPECT_TRUE(std::filesystem::exists(RatingsPath(dir.Path())));
  EXPECT_EQ(TsvRows(RatingsPart(r.out)).size(), 3u) << r.out;
}

// A run that repairs the stakes file does not rebuild the rating from it:
// the rating it prints is told to be behind, until a run on the sound file.
TEST_F(CliRunTest, ARunThatRepairsTheStakesFileTellsTheRatingIsBehind) {
  ASSERT_EQ(Run({"forecast", Scenario(), "--offset", "5"}).code, 0);
  const std::string stakesPath = StakesPath(dir.Path()), pending = RatingsPendingPath(dir.Path());
  const std::string whole = test::ReadBytes(stakesPath);
  // The stakes file holds whole records only before the 100 bytes are appended.
  ASSERT_EQ(whole.size() % kStakeRecordSize, 0u);
  test::WriteBytes(stakesPath, whole + std::string(100, 'x'));
  // The marker makes the rating count as lagging before the run starts.
  test::WriteBytes(pending, "");
  const std::string behind =
      "Рейтинг устарел: в нем учтены не все проверенные ставки; для пересчета выполните pentalux stakes check\n";

  // The run repairs the tail, keeps the whole records as they were, warns that the rating lags,
  // and leaves the marker in place.
  Result r = Run({"forecast", Scenario(), "--offset", "4"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.rfind("Файл ставок поврежден: неполная запись в конце файла (100 байт).", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\nРейтинг отстает от файла ставок"), std::string::npos) << r.err;
  ASSERT_GE(r.err.size(), behind.size());
  EXPECT_EQ(r.err.substr(r.err.size() - behind.size()), behind);
  EXPECT_EQ(test::ReadBytes(stakesPath).substr(0, whole.size()), whole);
  EXPECT_TRUE(std::filesystem::exists(pending));

  // A run on the sound file rebuilds the rating and removes the marker, so nothing is reported.
  r = Run({"forecast", Scenario(), "--offset", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(pending));
}

TEST_F(CliRunTest, CountsAndOffsetsOutsideTheArchiveAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each case is refused before the scenario is read, with exit code 2 and nothing on standard
  // output.
  const std::vector<Case> cases = {
      {{"test", Scenario(), "--count", "0"}, "Количество тестов должно быть от 1 до 79\n"},
      {{"test", Scenario(), "--count", "80"}, "Количество тестов должно быть от 1 до 79\n"},
      {{"test", Scenario(), "--count", "-3"}, "Количество тестов должно быть от 1 до 79\n"},
      {{"forecast", Scenario(), "--offset", "80"}, "Смещение должно быть от 0 до 79\n"},
      {{"forecast", Scenario(), "--offset", "-1"}, "Смещение должно быть от 0 до 79\n"},
  };
  for (const Case& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.code, 2) << c.args[2];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // --count is required by `test`, and `forecast` needs a scenario.
  EXPECT_EQ(Run({"test", Scenario()}).code, 2);
  EXPECT_EQ(Run({"forecast"}).code, 2);
  EXPECT_EQ(Run({"test", Scenario(), "--count", "x"}).code, 2);
  // Nothing ran, so nothing was made.
  EXPECT_FALSE(std::filesystem::exists(StakesPath(dir.Path())));

  // A missing scenario file is a runtime failure (1) that names the path.
  Result r = Run({"forecast", dir.File("missing.lsc")});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(StartsWith(r.err, "Ошибка чтения файла \"" + dir.File("missing.lsc") + "\"!")) << r.err;
  EXPECT_EQ(r.out, "");
  r = Run({"test", dir.File("missing.lsc"), "--count", "2"});
  EXPECT_EQ(r.code, 1);
}

TEST_F(CliRunTest, UnknownStatisticEndsTheRunWithExit1) {
  // The bad line sits between two good ones; the run stops at it.
  const std::string file = WriteScenario(
      dir, "bad.lsc",
      std::string(kRandLine) + "\r\nFULL:0#RAND|TSD1#ZORK:10#LNO:#SF:1| | | | | | |Плохая\r\n" + kRandLine + "\r\n");
  Result r = Run({"test", file, "--count", "2", "--seed", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\"ZORK\""), std::string::npos) << r.err;
  // Said once, by the run itself.
  EXPECT_EQ(r.err.find("ZORK"), r.err.rfind("ZORK")) << r.err;
  // The first line made its stake; the failure ended the run there.
  const std::vector<Row> stakes = StakeRows(r.out);
  ASSERT_EQ(stakes.size(), 1u) << r.out;
  // With --count 2 the first cycle stakes on draw 79.
  EXPECT_EQ(stakes[0][0], std::to_string(kDraws - 1));
  // The rating is still printed, even if it has only its title row.
  EXPECT_EQ(TsvRows(RatingsPart(r.out))[0][0], "Комментарий");
  EXPECT_EQ(StoredStakes().size(), 1u);
}

// The .frm file sets the log switch, mode 0 and prefetching on.
TEST_F(CliRunTest, WindowStateSettingsAndTheLogFlag) {
  // The stored log switch is the desktop's; here only --log writes a log.
  test::WriteBytes(dir.File("Pentalux5_5v36.frm"),
                   "[TFormMain]\r\nScriptLogEnabled=1\r\nRatingsEffMode=0\r\nPrefetchsEnabled=1\r\n");
  Result r = Run({"test", Scenario(), "--count", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(LogFiles().empty());
  // Full-set comparison on: the statistic of the filter got its file.
  EXPECT_TRUE(std::filesystem::exists(dir.File("Prefetchs/Pentalux5_5v36_NUMS.dfc")));
  // Mode 0: expected counts, not percentages.
  const std::vector<Row> rows = TsvRows(RatingsPart(r.out));
  ASSERT_EQ(rows.size(), 3u);
  // Column 12 is E0.
  EXPECT_EQ(rows[1][12].find('%'), std::string::npos) << rows[1][12];

  r = Run({"test", Scenario(), "--count", "1", "--log"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> logs = LogFiles();
  ASSERT_EQ(logs.size(), 1u);
  const std::string log = Cp1251ToUtf8(test::ReadBytes(dir.File(logs[0])));
  EXPECT_NE(log.find("Выполнение строки 001"), std::string::npos);
  EXPECT_NE(log.find("Выполнение строки 003"), std::string::npos);
}

TEST_F(CliRunTest, NoPrefetchFilesWithoutTheStoredSwitch) {
  Result r = Run({"test", Scenario(), "--count", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("Prefetchs/Pentalux5_5v36_NUMS.dfc")));
  // With no .frm file the default mode prints percentages.
  EXPECT_NE(TsvRows(RatingsPart(r.out))[1][12].find('%'), std::string::npos);
}

TEST_F(CliRunTest, HeldStakesFileIsACleanError) {
  // The holder loads the stakes file and keeps exclusive access while it lives.
  test::RecordingHost host;
  StakeStore holder(Env::Real(), host, dir.Path());
  ASSERT_TRUE(Report(host, holder.Load()));
  for (auto args :
       std::vector<std::vector<std::string>>{{"forecast", Scenario()}, {"test", Scenario(), "--count", "2"}}) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, PlainText(kExclusiveAccess) + "\n");
    EXPECT_EQ(r.out, "");
  }
  // Neither refused run added a record the holder can see.
  EXPECT_EQ(holder.RecordCount(), 0);
}

// The tool as a process: SIGINT once the first stake line arrived.
struct Interrupted {
  // The raw status from waitpid, or -1 when no pipe could be made.
  int status = 0;
  std::string out;
};

// Runs the built tool with stdout on a pipe and stderr in errFile, and sends SIGINT once a title
// line and a stake line have arrived. Argument strings are prepared before fork, because the child
// may only make async-signal-safe calls.
Interrupted RunAndInterrupt(const std::vector<std::string>& args, const std::string& errFile) {
  std::vector<std::string> all = {px::test::ToolPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into all, which outlives the exec call.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return {-1, {}};
  // Only async-signal-safe calls in the child.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    // If errFile cannot be opened, the child keeps the test's standard error.
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) ::dup2(err, 2);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  Interrupted result;
  bool sent = false;
  char buffer[4096];
  // Reads until end of file; a read interrupted by a signal is retried and any other error ends
  // the loop.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.out.append(buffer, size_t(n));
    // The titles and one stake: the run is under way.
    if (!sent && std::count(result.out.begin(), result.out.end(), '\n') >= 2) {
      ::kill(pid, SIGINT);
      sent = true;
    }
  }
  ::close(fds[0]);
  ::waitpid(pid, &result.status, 0);
  return result;
}

TEST_F(CliRunTest, CtrlCStopsTheRunAndKeepsWhatItMade) {
  // Many variants over many offsets: seconds of work if nothing stopped it.
  std::string counts;
  // Sixteen counts from 5 to 20 make the line produce sixteen variants.
  for (int n = 5; n <= 20; ++n) {
    if (n > 5) counts += ',';
    counts += std::to_string(n);
  }
  const std::string file =
      WriteScenario(dir, "long.lsc", "FULL:0#RAND|TSD1#NUMS:" + counts + "#LNO:#ST:3| | | | | | |Долго\r\n");
  // Uninterrupted, 79 draws times 16 variants give 1264 stakes; stopping well before half of that
  // shows SIGINT ended the run.
  const int full = (kDraws - 1) * 16;
  Interrupted r = RunAndInterrupt({"--data-dir", dir.Path(), "test", file, "--count", std::to_string(kDraws - 1)},
                                  dir.File("err.txt"));
  ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
  // An interrupted run still exits with 0 after saving what it made.
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << test::ReadBytes(dir.File("err.txt"));
  const std::vector<Row> stakes = StakeRows(r.out);
  EXPECT_GE(stakes.size(), 1u);
  EXPECT_LT(int(stakes.size()), full / 2);
  EXPECT_EQ(TsvRows(RatingsPart(r.out))[0][0], "Комментарий");
  // Everything printed was stored and checked.
  const std::vector<Row> stored = StoredStakes();
  ASSERT_EQ(stored.size(), stakes.size());
  // Every stored stake has a check result, so the stakes made before the interrupt were checked
  // too.
  for (const Row& row : stored) EXPECT_FALSE(row[5].empty());
}

TEST_F(CliRunTest, InProcessRunRestoresTheInterruptHandler) {
  // The handler in place when the in-process run starts is SIG_IGN.
  struct sigaction mine {}, before {}, after {};
  mine.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &mine, &before);
  Result r = Run({"forecast", Scenario()});
  ::sigaction(SIGINT, &before, &after);
  ASSERT_EQ(r.code, 0) << r.err;
  // The second sigaction reports the handler in place right after the run; SIG_IGN shows the run
  // put back the handler it found.
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace px
