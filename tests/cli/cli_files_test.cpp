// The tool as a careless script runs it: outputs named as devices, pipes,
// links and folders; standard output on a full device; inputs without end;
// temporary files of a killed run. Nothing the user names is replaced,
// nothing fails quietly, nothing grows without bound.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/text.h"
#include "stakes/ratings.h"
#include "support/cli_result.h"
#include "support/temp_dir.h"
#include "support/paths.h"
#include "support/sanitized.h"

namespace px {
namespace {

namespace fs = std::filesystem;

struct Shell {
  int code;
  std::string out, err;
};

class CliFilesTest : public ::testing::Test {
 protected:
  test::TempDir dir, elsewhere;

  void SetUp() override { ASSERT_EQ(test::PrepareDemoFolder(dir.Path(), "s.lsc").code, 0); }
  std::string Tool() const { return px::test::ToolPath() + " --data-dir " + dir.Path(); }
  // A bash script, with "TOOL" standing for the tool on the data folder;
  // its standard output and error caught in files unless it sends them
  // elsewhere itself.
  Shell Script(std::string script) {
    for (size_t at; (at = script.find("TOOL")) != std::string::npos;) script.replace(at, 4, Tool());
    const std::string file = dir.File("script.sh"), out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
    test::WriteBytes(file, script + "\n");
    const int status = std::system(("bash " + file + " >" + out + " 2>" + err).c_str());
    EXPECT_TRUE(WIFEXITED(status)) << script;
    Shell s{WEXITSTATUS(status), test::ReadBytes(out), test::ReadBytes(err)};
    for (const auto& f : {file, out, err}) fs::remove(f);
    return s;
  }
};

bool IsFifo(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST_F(CliFilesTest, OutputsTheUserNamesAreWrittenNeverReplaced) {
  // Each writer of a named file, into a pipe another program reads;
  // normalize reads the pipe first, so its reader feeds it a line.
  ASSERT_EQ(Script("TOOL ratings").code, 0);
  const std::string fifo = dir.File("pipe"), copy = dir.File("copy.txt");
  const std::vector<std::string> writers = {"draws export ", "ratings --export ", "scenario normalize "};
  for (size_t i = 0; i < writers.size(); ++i) {
    SCOPED_TRACE(writers[i]);
    // What the command writes into a regular file is what the pipe carries.
    const std::string plain = dir.File("plain.txt");
    test::WriteBytes(plain, test::ReadBytes(dir.File("s.lsc")));
    ASSERT_EQ(Script("TOOL " + writers[i] + plain).code, 0);
    const std::string expected = test::ReadBytes(plain);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string reader = i == 2 ? "(cat " + dir.File("s.lsc") + " >" + fifo + "; cat " + fifo + " >" + copy + ") &"
                                      : "cat " + fifo + " >" + copy + " &";
    const Shell r = Script(reader + "\nTOOL " + writers[i] + fifo + "\ncode=$?\nwait\nexit $code");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(IsFifo(fifo)) << "the pipe was replaced";
    EXPECT_EQ(test::ReadBytes(copy), expected);
    EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
    fs::remove(fifo);
  }

  // A folder is refused by name, and nothing appears in it.
  fs::create_directory(dir.File("folder"));
  for (const std::string command : {"draws export ", "ratings --export "}) {
    SCOPED_TRACE(command);
    const Shell r = Script("TOOL " + command + dir.File("folder"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("это не обычный файл"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir.File("folder")));
  }

  // A link stays a link and its target is written.
  test::WriteBytes(elsewhere.File("draws.csv"), "old");
  fs::create_symlink(elsewhere.File("draws.csv"), dir.File("draws.csv"));
  ASSERT_EQ(Script("TOOL draws export " + dir.File("draws.csv")).code, 0);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("draws.csv"))));
  EXPECT_NE(test::ReadBytes(elsewhere.File("draws.csv")), "old");
  EXPECT_EQ(test::ReadBytes(elsewhere.File("draws.csv")), test::ReadBytes(dir.File("draws.csv")));
}

TEST_F(CliFilesTest, AFailedStandardOutputIsAFailure) {
  const std::vector<std::string> commands = {"draws list", "draws summary", "stakes list", "ratings",
                                             "scenario show " + dir.File("s.lsc")};
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const Shell full = Script("TOOL " + command + " >/dev/full 2>" + dir.File("err.txt") + "\nexit $?");
    EXPECT_EQ(full.code, 3);
    EXPECT_EQ(test::ReadBytes(dir.File("err.txt")), "Ошибка записи: Недостаточно места на диске\n");
    // The same command into a file is a success.
    const Shell ok = Script("TOOL " + command);
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_FALSE(ok.out.empty());
  }
  // A reader that goes away early ends the tool as any pipeline's writer.
  const Shell head = Script("TOOL draws list | head -1");
  EXPECT_EQ(head.code, 0);
  EXPECT_EQ(head.out.rfind("Тираж", 0), 0u) << head.out;
}

TEST_F(CliFilesTest, AnInputWithoutEndIsRefusedWithinItsCeiling) {
  // A memory ceiling far below what an unbounded read would reach; the
  // sanitizers reserve address space of their own, so only a plain build
  // takes it.
  const std::string limit = test::kSanitized ? "" : "ulimit -v 1500000\n";
  const std::string fifo = dir.File("endless");
  const std::vector<std::string> commands = {"draws import ", "scenario show ", "scenario normalize ",
                                             "test --count 1 ", "combs --from ", "systems import --numbers 7 ",
                                             "systems check --numbers 7 "};
  for (const std::string source : {"/dev/zero", "/dev/urandom", "fifo"}) {
    for (const std::string& command : commands) {
      SCOPED_TRACE(command + source);
      std::string feed, input = source;
      if (source == "fifo") {
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        feed = "cat /dev/zero >" + fifo + " 2>/dev/null &\n";
        input = fifo;
      }
      const auto start = std::chrono::steady_clock::now();
      const Shell r = Script(limit + feed + "timeout 60 TOOL " + command + input + "\ncode=$?\nkill %1 2>/dev/null\nexit $code");
      EXPECT_EQ(r.code, 1) << r.err;
      EXPECT_NE(r.err.find("слишком велик"), std::string::npos) << r.err;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
  }
  EXPECT_EQ(Script("TOOL draws summary").code, 0);
}

TEST_F(CliFilesTest, LinkedDataFilesAreWrittenAtTheirTargets) {
  // The archive and the stakes file kept on another disk, linked in.
  for (const std::string name : {"Pentalux5_5v36.ldr", "Pentalux5_5v36.lsk"}) {
    if (fs::exists(dir.File(name))) fs::rename(dir.File(name), elsewhere.File(name));
    else test::WriteBytes(elsewhere.File(name), "");
    fs::create_symlink(elsewhere.File(name), dir.File(name));
  }
  const std::string before = test::ReadBytes(elsewhere.File("Pentalux5_5v36.ldr"));
  Shell r = Script("TOOL draws add \"1;2;3;4;5\"");
  ASSERT_EQ(r.code, 0) << r.err;
  r = Script("TOOL stakes add \"1;2;3;4;5;6\" --comment A");
  ASSERT_EQ(r.code, 0) << r.err;
  r = Script("TOOL stakes add \"7;8;9;10;11\" --comment B");
  ASSERT_EQ(r.code, 0) << r.err;
  // Deleting rewrites the stakes file whole.
  r = Script("TOOL stakes delete --rows 1-1");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const std::string name : {"Pentalux5_5v36.ldr", "Pentalux5_5v36.lsk"})
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File(name)))) << name;
  EXPECT_GT(test::ReadBytes(elsewhere.File("Pentalux5_5v36.ldr")).size(), before.size());
  EXPECT_EQ(test::ReadBytes(elsewhere.File("Pentalux5_5v36.lsk")).size(), 320u);
  r = Script("TOOL stakes list");
  EXPECT_NE(r.out.find("7;8;9;10;11"), std::string::npos) << r.out;
  EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
  EXPECT_TRUE(test::TempFilesIn(elsewhere.Path()).empty());
}

TEST_F(CliFilesTest, AKilledRunsTemporariesGoAtTheNextLockingCommand) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  fs::create_directory(dir.File("Prefetchs"));
  const std::vector<std::string> left = {"Pentalux5_5v36.ldr." + dead + "-1.tmp", "Pentalux5_5v36.lrt." + dead + "-2.tmp",
                                         "Prefetchs/Pentalux5_5v36_NUMS.dfc." + dead + "-5.tmp", "Pentalux5_5v36.~tmp"};
  for (const auto& name : left) test::WriteBytes(dir.File(name), std::string(1000, 'x'));
  test::WriteBytes(dir.File("mine.tmp"), "a file of the user's");
  // Reading commands leave the folder as it is.
  ASSERT_EQ(Script("TOOL draws summary").code, 0);
  for (const auto& name : left) EXPECT_TRUE(fs::exists(dir.File(name))) << name;
  ASSERT_EQ(Script("TOOL draws add \"1;2;3;4;5\"").code, 0);
  for (const auto& name : left) EXPECT_FALSE(fs::exists(dir.File(name))) << name;
  EXPECT_TRUE(fs::exists(dir.File("mine.tmp")));
}

}  // namespace
}  // namespace px
