// Every file the program rewrites or appends, with each write step failing
// in turn: the file stays as it was or is whole and new, the message names
// the failure, and what is in memory is what the failed operation leaves.
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "combs/combination_set.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/form_settings.h"
#include "core/ini.h"
#include "export/xlsx_export.h"
#include "scenario/run_log.h"
#include "scenario/scenario_file.h"
#include "stakes/ratings.h"
#include "stakes/regular.h"
#include "stakes/stake_store.h"
#include "stakes/systems.h"
#include "stats/prefetch.h"
#include "stats/stat_list.h"
#include "support/draws.h"
#include "support/number_sets.h"
#include "support/recording_host.h"
#include "support/report.h"
#include "support/write_faults.h"

namespace px {
namespace {

using test::CauseOf;
using test::FaultEnv;
using test::WriteFault;
using test::WriteFaultMatrix;

// An operation that throws on failure: none without a fault, else exactly
// prefix + the fault's cause.
void ExpectThrownFor(WriteFault f, const std::string& prefix, const std::function<void()>& op) {
  // A fault-free run must not throw at all. Returning here keeps the exact-message check below for
  // faulted runs only.
  if (f == WriteFault::None) {
    EXPECT_NO_THROW(op());
    return;
  }
  try {
    op();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    // Both the step's own prefix and the fault's cause must appear, with nothing around them. A
    // message that names the file but drops the cause, or the reverse, fails here.
    EXPECT_EQ(std::string(e.what()), prefix + CauseOf(f));
  }
}

// An operation that reports through the host: no error without a fault,
// else exactly one, prefix + the fault's cause.
void ExpectShownFor(WriteFault f, test::RecordingHost& host, const std::string& prefix) {
  // Without a fault, any recorded error fails the check, and the first one is streamed so the
  // failure shows its text.
  if (f == WriteFault::None) {
    EXPECT_TRUE(host.errors.empty()) << (host.errors.empty() ? "" : host.errors[0]);
  } else {
    // ASSERT rather than EXPECT: if the count is not one, the test stops before errors[0] is read
    // from an empty or longer list.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], prefix + CauseOf(f));
  }
  // Cleared on every path, so each run of a matrix starts with no errors left over from the
  // previous fault.
  host.errors.clear();
}

// Gives the fault env a fixed clock, so time-stamped names such as the backups in the repair tests
// and the run log's file name are known in advance.
std::chrono::system_clock::time_point Fixed() {
  std::tm tm{};
  tm.tm_year = 2026 - 1900, tm.tm_mon = 2, tm.tm_mday = 4, tm.tm_hour = 9, tm.tm_min = 5, tm.tm_sec = 7;
  // A value of -1 lets mktime decide daylight saving itself, so the local time it reads back keeps
  // the fields set above in any season.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// The fixture gives each test its own temporary folder and a recording host that collects the
// errors and warnings shown. It also holds a prize table shared by every stake the tests make.
class WriteFaults : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::RecordingHost host;
  TConfigData prizes;

  void SetUp() override {
    // Cost and Profits feed MakeStake and CheckAll below. Profits pairs a match count with its
    // payout, from 2 matches up to 5.
    prizes.Cost = 10000;
    prizes.Profits = {{2, 10000}, {3, 250000}, {4, 5000000}, {5, 1000000000}};
  }
  // Draw i holds {i, 10, 20, 30, 36-i}: draw 1 is {1,10,20,30,35} and draw 3 is {3,10,20,30,33}.
  // The draws stay distinct, and every number is in range.
  DrawArchive ThreeDraws() {
    DrawArchive a;
    for (int i = 1; i <= 3; ++i) a.Append(test::Draw(i, {uint8_t(i), 10, 20, 30, uint8_t(36 - i)}));
    return a;
  }
  // Builds a stakes file with the real env, keeps its bytes and deletes it. A matrix can then seed
  // the file with those exact bytes before each faulted run.
  std::string StakesFileOf(int stakes) {
    const std::string path = StakesPath(dir.Path());
    {
      // The inner scope ends the store before its file is read and removed. Stakes get indexes 1,
      // 2, … so each record differs.
      StakeStore store(Env::Real(), host, dir.Path());
      EXPECT_TRUE(Report(host, store.Load()));
      for (int i = 0; i < stakes; ++i)
        EXPECT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, 1 + i, test::Set({1, 10, 20, 30, 35}), 0, "A", prizes), 1)));
    }
    const std::string bytes = test::ReadBytes(path);
    std::filesystem::remove(path);
    return bytes;
  }
};

TEST_F(WriteFaults, Archive) {
  const std::string path = ArchivePath(dir.Path());
  // The starting archive is written with the real env. Only the save inside the matrix runs under
  // faults.
  ThreeDraws().Save(Env::Real(), path);
  WriteFaultMatrix m{path, test::ReadBytes(path), [&](FaultEnv& env, WriteFault f) {
                       DrawArchive a;
                       // Loading goes through Env::Real, so a fault can only hit the save. Each
                       // run reloads the three seeded draws and then adds a fourth.
                       a.Load(Env::Real(), path);
                       a.Append(test::Draw(4, {4, 5, 6, 7, 8}));
                       ExpectThrownFor(f, "Ошибка записи в файл тиражей!\r\r", [&] { a.Save(env, path); });
                       EXPECT_EQ(a.Count(), 4);  // the draw stays in memory for the next save
                     }};
  test::ExpectAllKept(m.Run());
}

TEST_F(WriteFaults, Configuration) {
  const std::string path = ConfigPath(dir.Path());
  test::WriteBytes(path, "[STAKES]\r\nCost=2\r\n");
  WriteFaultMatrix m{path, test::ReadBytes(path), [&](FaultEnv& env, WriteFault f) {
                       GameConfig config;
                       // The seed file sets only one key. Load then changes two generation fields,
                       // and only the save of those runs under the fault env.
                       LoadGameConfig(Env::Real(), path, config);
                       config.CombsGenerateMode = 2;
                       config.CombsGenerateParameters = "1;2;3;4;5;6";
                       ExpectThrownFor(f, "Ошибка записи в файл конфигурации!\r\r",
                                       [&] { SaveGenerationDefaults(env, path, config); });
                       // A failed save must not roll back the values in memory.
                       EXPECT_EQ(config.CombsGenerateMode, 2);
                     }};
  test::ExpectAllKept(m.Run());
}

TEST_F(WriteFaults, WindowState) {
  const std::string path = FormSettingsPath(dir.Path(), kDataBaseName);
  test::WriteBytes(path, "[Main]\r\nLeft=10\r\n");
  WriteFaultMatrix m{path, test::ReadBytes(path), [&](FaultEnv& env, WriteFault f) {
                       // The prefix is empty: a window-state write failure reports only the
                       // fault's cause, with no message of its own.
                       ExpectThrownFor(f, "", [&] { FormSettings(env, path).WriteInt("Main", "Left", 20); });
                     }};
  test::ExpectAllKept(m.Run());
}

TEST_F(WriteFaults, FavouritesAndNames) {
  const std::string path = NamesFilePath(dir.Path(), kDataBaseName);
  // std::nullopt as the before-state means the names file does not exist when each run starts. A
  // failed save must leave no file behind.
  WriteFaultMatrix m{path, std::nullopt, [&](FaultEnv& env, WriteFault f) {
                       TStatList registry;
                       registry.Fill();
                       // The Report result must match success exactly: true without a fault and
                       // false with any.
                       EXPECT_EQ(Report(host, registry.SaveNames(env, path, true, true)), f == WriteFault::None);
                       ExpectShownFor(f, host, "Ошибка сохранения списка фильтров!\r\r");
                     }};
  test::ExpectAllKept(m.Run());
}

TEST_F(WriteFaults, CombinationList) {
  const std::string path = dir.File("list.lcv");
  test::WriteBytes(path, "1;2;3;4;5\r\n");
  WriteFaultMatrix m{path, test::ReadBytes(path), [&](FaultEnv& env, WriteFault f) {
                       // The set is built with the real env, so generation cannot fail. Only
                       // WriteFile sees the fault env.
                       CombinationSet set(&host);
                       set.Init(64);
                       Report(host, GenerateSet(set, Env::Real(), false, 2, "1;2;3;4;5;6"));
                       EXPECT_EQ(Report(host, set.WriteFile(env, path)), f == WriteFault::None);
                       ExpectShownFor(f, host, "Ошибка записи в файл \"" + path + "\"!\r\r");
                       // The generated set keeps its 6 combinations whether or not the write
                       // succeeds.
                       EXPECT_EQ(set.Count(), 6);
                     }};
  test::ExpectAllKept(m.Run());
}

TEST_F(WriteFaults, ScenarioFile) {
  const std::string path = dir.File("s.lsc"), working = dir.File("Pentalux5_5v36.lss");
  test::WriteBytes(path, "FULL:0#FIRST| | | | | | | |\r\n");
  WriteFaultMatrix m{path, test::ReadBytes(path), [&](FaultEnv& env, WriteFault f) {
                       // The working file is a different path from the one saved. The one added
                       // line is the only line in memory, and it stays after a failed save.
                       Scenario scenario(env, host, working);
                       scenario.Add("FULL:0#LAST| | | | | | | |Последняя");
                       EXPECT_EQ(scenario.Save(path), f == WriteFault::None);
                       ExpectShownFor(f, host, "Ошибка записи в файл \"" + path + "\"!\r\r");
                       EXPECT_EQ(scenario.Lines().size(), 1u);
                     }};
  test::ExpectAllKept(m.Run());
}

TEST_F(WriteFaults, StakesFileAppend) {
  const std::string path = StakesPath(dir.Path());
  const std::string two = StakesFileOf(2);
  for (int draws : {1, 3}) {
    SCOPED_TRACE(draws);
    // Each matrix starts from the two-stake file. On success one draw brings the count to 3 and
    // three draws bring it to 8; on any failure it stays at 2.
    WriteFaultMatrix m{path, two, [&](FaultEnv& env, WriteFault f) {
                         StakeStore store(env, host, dir.Path());
                         if (f == WriteFault::Open) {
                           // Opening is the store's first step: nothing can go in.
                           EXPECT_FALSE(Report(host, store.Load()));
                           // The Open fault reports through the read message, not the append one,
                           // because Load is where the file is first opened.
                           EXPECT_EQ(host.errors.at(0), "Ошибка чтения файла ставок!\r\r" + CauseOf(f));
                           host.errors.clear();
                           return;
                         }
                         ASSERT_TRUE(Report(host, store.Load()));
                         const NumberSet s = test::Set({2, 3, 4, 5, 6});
                         EXPECT_EQ(Report(host, store.Append(MakeStake(StakeKind::Manual, 7, s, 0, "B", prizes), draws)),
                                   f == WriteFault::None);
                         ExpectShownFor(f, host, "Ошибка добавления записи в файл ставок!\r\r");
                         EXPECT_EQ(store.RecordCount(), f == WriteFault::None ? (draws == 1 ? 3 : 8) : 2);
                         // The new stake (index 7, set {2,3,4,5,6}) can be found only if the
                         // append succeeded. A failed append leaves no partial record that reads
                         // as a stake.
                         EXPECT_EQ(store.Contains(7, s), f == WriteFault::None);
                       }};
    // Records are not flushed one by one; a room of one record and a bit
    // lets the first of several draws in before the disk is full.
    m.faults = {WriteFault::Open, WriteFault::Write, WriteFault::ShortWrite, WriteFault::DiskFull};
    // For one draw the disk gets 100 bytes of room. For several draws it gets one record plus 100,
    // as the comment above explains.
    m.room = draws == 1 ? 100 : long(kStakeRecordSize) + 100;
    test::ExpectAllKept(m.Run());
  }
}

TEST_F(WriteFaults, StakesFileRewrite) {
  const std::string path = StakesPath(dir.Path());
  const std::string temp = dir.File("Pentalux5_5v36.~tmp");
  WriteFaultMatrix m{path, StakesFileOf(3), [&](FaultEnv& env, WriteFault f) {
                       // Faults hit the rewrite's temporary file and its rename.
                       env.only = temp;
                       StakeStore store(env, host, dir.Path());
                       ASSERT_TRUE(Report(host, store.Load()));
                       // Deleting row 1 of 3 leaves 2 records on success. Any failure must leave
                       // all 3, both on disk and in memory.
                       EXPECT_EQ(Report(host, store.DeleteRows(1, 1)), f == WriteFault::None);
                       // A rename failure adds a second message naming the temporary file. Every
                       // other fault shows only the delete prefix.
                       if (f == WriteFault::Rename)
                         ExpectShownFor(f, host,
                                        "Ошибка удаления записи из файла ставок!\r\rОшибка переименования / удаления "
                                        "временного файла ставок " + temp + "!\r\r");
                       else
                         ExpectShownFor(f, host, "Ошибка удаления записи из файла ставок!\r\r");
                       EXPECT_EQ(store.RecordCount(), f == WriteFault::None ? 2 : 3);
                       // The temporary file must be gone after every fault, including a failed
                       // rename.
                       EXPECT_FALSE(Env::Real().Exists(temp));
                       // Still open and locked either way.
                       StakeStore other(Env::Real(), host, dir.Path());
                       // A second store opened with the real env must be refused. The failed
                       // rewrite did not give up the first store's open handle or lock.
                       EXPECT_THROW(other.Open(), Error);
                     }};
  // No Open fault here: the store already has the file open, so only the steps that write and
  // rename the temporary file are varied.
  m.faults = {WriteFault::Write, WriteFault::ShortWrite, WriteFault::Flush, WriteFault::Rename, WriteFault::DiskFull};
  test::ExpectAllKept(m.Run());
}

// The repair of a torn stakes file: the whole file is copied, then the torn
// end cut. Each step failing in turn leaves the file as it was.
TEST_F(WriteFaults, StakesFileRepair) {
  const std::string path = StakesPath(dir.Path());
  // A torn file is the whole three-record file followed by 100 bytes that make no full record.
  // That tail is what the repair must cut.
  const std::string whole = StakesFileOf(3), torn = whole + std::string(100, 'x');
  // The backup name carries the stamp that Fixed() gives the fault env, so the test knows in
  // advance where the copy lands.
  const std::string backup = path + ".2026-03-04-09-05-07.bak";
  WriteFaultMatrix m{path, torn, [&](FaultEnv& env, WriteFault f) {
                       env.now = Fixed();
                       // Faults hit only the backup copy, so the repair's first step fails and the
                       // stakes file itself is never cut.
                       env.only = backup;
                       StakeStore store(env, host, dir.Path());
                       EXPECT_EQ(Report(host, store.Load()), f == WriteFault::None);
                       ExpectShownFor(f, host, "Ошибка чтения файла ставок!\r\r");
                       if (f == WriteFault::None) {
                         // On success the backup holds the torn bytes as they were, and the store
                         // loads the three whole records.
                         EXPECT_EQ(test::ReadBytes(backup), torn);
                         EXPECT_EQ(store.RecordCount(), 3);
                       } else {
                         EXPECT_FALSE(std::filesystem::exists(backup));
                       }
                       // A successful repair leaves a warning. It is cleared so the next run
                       // starts with none.
                       host.warnings.clear();
                     }};
  // Between runs the backup is deleted, so a copy left by one fault cannot satisfy the next run's
  // checks.
  m.reset = [&] { std::filesystem::remove(backup); };
  test::ExpectAllKept(m.Run());

  // The copy is made and the cut fails: the file is as it was, and so is its copy.
  test::WriteBytes(path, torn);
  FaultEnv env;
  env.now = Fixed();
  // The second part lets the copy succeed and fails only the truncate on the stakes file itself.
  env.only = path;
  env.failTruncate = true;
  {
    StakeStore store(env, host, dir.Path());
    EXPECT_FALSE(Report(host, store.Load()));
    // A truncate failure is reported with the same cause text as a Flush fault, under the read
    // message.
    ExpectShownFor(WriteFault::Flush, host, "Ошибка чтения файла ставок!\r\r");
  }
  EXPECT_EQ(test::ReadBytes(path), torn);
  // The copy made before the failed cut is still whole, and so is the uncut file.
  EXPECT_EQ(test::ReadBytes(backup), torn);
  host.warnings.clear();
}

TEST_F(WriteFaults, StakesLog) {
  const std::string stakesFile = StakesFileOf(1);
  DrawArchive archive = ThreeDraws();
  // The probe store serves only to learn the path of the log for record count 5. That log file is
  // the matrix's target.
  StakeStore probe(Env::Real(), host, dir.Path());
  const std::string path = probe.LogPath(5);
  WriteFaultMatrix m{path, std::string("old line\r\n"), [&](FaultEnv& env, WriteFault f) {
                       StakeStore store(env, host, dir.Path());
                       ASSERT_TRUE(Report(host, store.Load()));
                       store.SetLogEnabled(true);
                       // The check itself is done whatever happens to its log.
                       EXPECT_EQ(test::Counted(host, [&](int* n) { return store.CheckAll(archive, prizes, nullptr, n); }), 1);
                       ExpectShownFor(f, host, "Ошибка записи в файл \"" + path + "\"!\r\r");
                       // The record on disk is marked checked even when writing its log line
                       // failed.
                       EXPECT_EQ(store.ReadRecord(0).checked, 1);
                     }};
  // The stakes file is restored before each run, because CheckAll marked its record checked in the
  // previous run.
  m.reset = [&] { test::WriteBytes(StakesPath(dir.Path()), stakesFile); };
  m.faults = test::AppendFaults();
  // Run returns, for each fault, whether the file kept its starting bytes.
  const auto kept = m.Run();
  // The line reached the file before its close failed.
  for (const auto& [f, k] : kept) EXPECT_EQ(k, f != WriteFault::Flush) << test::FaultName(f);
}

TEST_F(WriteFaults, Ratings) {
  const std::string path = RatingsPath(dir.Path());
  {
    Ratings first(Env::Real(), host, dir.Path());
    StakeRecord r = MakeStake(StakeKind::Manual, 1, test::Set({1, 2, 3, 4, 5}), 0, "A", prizes);
    r.checked = 1;
    r.matches.count = 2;
    first.AddStake(r);
    // The first rating is saved with the real env, so each faulted run starts from a one-rating
    // file.
    ASSERT_TRUE(test::Shown(host, first.Save()));
  }
  WriteFaultMatrix m{path, test::ReadBytes(path), [&](FaultEnv& env, WriteFault f) {
                       Ratings ratings(env, host, dir.Path());
                       ASSERT_TRUE(Report(host, ratings.Read()));
                       StakeRecord r = MakeStake(StakeKind::Manual, 1, test::Set({1, 2, 3, 4, 6}), 0, "B", prizes);
                       r.checked = 1;
                       r.matches.count = 3;
                       ratings.AddStake(r);
                       EXPECT_EQ(Report(host, ratings.Save()), f == WriteFault::None);
                       ExpectShownFor(f, host, "Ошибка записи в файл рейтинга!\r\r");
                       // Both ratings stay in memory either way. Unsaved counts the one not yet on
                       // disk: 0 after a good save, 1 after a failed one.
                       EXPECT_EQ(ratings.Count(), 2u);
                       EXPECT_EQ(ratings.Unsaved(), f == WriteFault::None ? 0 : 1);
                     }};
  test::ExpectAllKept(m.Run());
}

TEST_F(WriteFaults, RegularStakes) {
  const std::string path = RegularsPath(dir.Path());
  {
    RegularStakes first(Env::Real(), host, dir.Path());
    RegularStake r;
    r.comment = "Регулярная ставка";
    r.start = r.current = {1, 2, 3, 4, 5};
    first.Add(r);
    ASSERT_TRUE(test::Shown(host, first.Save()));
  }
  WriteFaultMatrix m{path, test::ReadBytes(path), [&](FaultEnv& env, WriteFault f) {
                       RegularStakes rules(env, host, dir.Path());
                       ASSERT_TRUE(Report(host, rules.Load()));
                       RegularStake r;
                       r.comment = "Вторая";
                       r.useLastDraw = true;
                       // The second rule differs from the first in comment, step and draw source,
                       // so a partial write could not pass for the seed file.
                       r.step = -3;
                       rules.Add(r);
                       EXPECT_EQ(Report(host, rules.Save()), f == WriteFault::None);
                       ExpectShownFor(f, host, "Ошибка записи в файл регулярных ставок!\r\r");
                       EXPECT_EQ(rules.Count(), 2);
                     }};
  test::ExpectAllKept(m.Run());
}

// A torn rating or rules file is repaired by its writer's load: the whole
// file copied first, then rewritten with its whole records. Faults hit the
// copy, then the rewrite; the original bytes are never only in memory.
TEST_F(WriteFaults, RatingsAndRegularStakesRepair) {
  const std::string ratingsPath = RatingsPath(dir.Path()), rulesPath = RegularsPath(dir.Path());
  std::string ratingsFile, rulesFile;
  {
    Ratings ratings(Env::Real(), host, dir.Path());
    for (const char* comment : {"A", "B"}) {
      StakeRecord r = MakeStake(StakeKind::Manual, 1, test::Set({1, 2, 3, 4, 5}), 0, comment, prizes);
      r.checked = 1;
      r.matches.count = 2;
      ratings.AddStake(r);
    }
    ASSERT_TRUE(Report(host, ratings.Save()));
    ratingsFile = test::ReadBytes(ratingsPath);
    RegularStakes rules(Env::Real(), host, dir.Path());
    RegularStake r;
    r.comment = "Регулярная ставка";
    r.start = r.current = {1, 2, 3, 4, 5};
    rules.Add(r);
    r.comment = "Вторая";
    rules.Add(r);
    ASSERT_TRUE(Report(host, rules.Save()));
    rulesFile = test::ReadBytes(rulesPath);
  }
  struct Case {
    std::string path, whole, prefix;
    // Each load returns how many records are in memory, so the test can check that both whole
    // records survive every fault.
    std::function<size_t(FaultEnv&, WriteFault)> load;  // the records kept in memory
  };
  const std::vector<Case> cases = {
      {ratingsPath, ratingsFile, "Ошибка записи в файл рейтинга!\r\r",
       [&](FaultEnv& env, WriteFault) {
         Ratings ratings(env, host, dir.Path());
         // A ratings load succeeds even when its repair cannot be saved. A rules load must instead
         // report the fault, as the next case shows.
         EXPECT_TRUE(Report(host, ratings.Load()));  // read it is, whatever its save did
         return ratings.Count();
       }},
      {rulesPath, rulesFile, "Ошибка записи в файл регулярных ставок!\r\r",
       [&](FaultEnv& env, WriteFault f) {
         RegularStakes rules(env, host, dir.Path());
         EXPECT_EQ(Report(host, rules.Load()), f == WriteFault::None);
         return size_t(rules.Count());
       }},
  };
  for (const Case& c : cases) {
    // The same 100-byte torn tail as in the stakes repair test, added to each writer's own whole
    // file.
    const std::string torn = c.whole + std::string(100, 'x');
    const std::string backup = c.path + ".2026-03-04-09-05-07.bak";
    for (bool copy : {true, false}) {
      SCOPED_TRACE(c.path + (copy ? ": the copy fails" : ": the rewrite fails"));
      WriteFaultMatrix m{c.path, torn, [&](FaultEnv& env, WriteFault f) {
                           env.now = Fixed();
                           // When copy is false no restriction is set. The rewrite is the step
                           // that fails, after the backup has been made.
                           if (copy) env.only = backup;
                           EXPECT_EQ(c.load(env, f), 2u);
                           ExpectShownFor(f, host, c.prefix);
                           // The file counts as repaired only if it now equals the whole file
                           // exactly, which must happen only without a fault.
                           const bool repaired = test::ReadBytes(c.path) == c.whole;
                           EXPECT_EQ(repaired, f == WriteFault::None);
                           // Once the file is cut, its copy holds the original.
                           if (repaired || !copy) {
                             EXPECT_EQ(test::ReadBytes(backup), torn);
                           } else {
                             EXPECT_FALSE(std::filesystem::exists(backup));
                           }
                           // One warning reports a completed repair. A failed repair shows only
                           // the error.
                           EXPECT_EQ(host.warnings.size(), f == WriteFault::None ? 1u : 0u);
                           host.warnings.clear();
                         }};
      m.reset = [&] { std::filesystem::remove(backup); };
      test::ExpectAllKept(m.Run());
    }
  }
}

TEST_F(WriteFaults, FullSetFile) {
  DrawArchive archive = ThreeDraws();
  TStatList registry;
  registry.SetDraws(&archive);
  registry.Fill();
  int method = -1;
  // Picks the first method of the registry that has a full set. The ASSERT below stops the test if
  // none does.
  for (int i = 0; i < registry.Count() && method < 0; ++i)
    if (registry.HasFullSet(i)) method = i;
  ASSERT_GE(method, 0);
  PrefetchFiles files(Env::Real(), dir.Path());
  // The path comes from a real-env PrefetchFiles. The faulted Build below must write that same
  // file.
  const std::string path = files.PathOf(registry, method);
  WriteFaultMatrix m{path, std::nullopt, [&](FaultEnv& env, WriteFault f) {
                       // The message carries the file name between a fixed lead and the cause, so
                       // a fault can be traced to its file.
                       ExpectThrownFor(f,
                                       "Ошибка создания файла данных для полного набора вариантов!\r\rИмя файла: " +
                                           path + "\r\r",
                                       [&] { PrefetchFiles(env, dir.Path()).Build(registry, method, nullptr); });
                     }};
  test::ExpectAllKept(m.Run());
}

TEST_F(WriteFaults, RunLog) {
  // The name's stamp is the one Fixed() gives, which the ASSERT on log.Path() confirms once Start
  // runs.
  const std::string path = dir.File("ScriptLog_2026-03-04-09-05-07.txt");
  WriteFaultMatrix m{path, std::string("[2026-03-04 09:05:06]: earlier\r\n"), [&](FaultEnv& env, WriteFault f) {
                       env.now = Fixed();
                       RunLog log(env, host, dir.Path());
                       log.enabled = true;
                       log.Start();
                       ASSERT_EQ(log.Path(), path);
                       log.Write("Запуск сценария");  // the run goes on either way
                       if (f == WriteFault::None) {
                         EXPECT_TRUE(host.errors.empty());
                       } else {
                         // An Open fault is reported with a different verb than every other fault.
                         // The rest of the message names the file and the cause.
                         const std::string how = f == WriteFault::Open ? "открыть" : "записать";
                         ASSERT_EQ(host.errors.size(), 1u);
                         EXPECT_EQ(host.errors[0], "Ошибка записи журнала: Не удалось " + how + " файл \"" + path +
                                                       "\": " + CauseOf(f) + "!");
                       }
                       host.errors.clear();
                     }};
  // Log and run-log tests use the append faults rather than the default list, because these files
  // are added to and not rewritten.
  m.faults = test::AppendFaults();
  const auto kept = m.Run();
  // The line reached the file before its close failed.
  for (const auto& [f, k] : kept) EXPECT_EQ(k, f != WriteFault::Flush) << test::FaultName(f);
}

TEST_F(WriteFaults, SpreadsheetExport) {
  const std::string path = dir.File("out.xlsx");
  test::WriteBytes(path, "an older export");
  // A small two-column, two-row table, enough to make the export write a whole workbook. A failure
  // must leave the older export in place.
  const SheetTable table{"Ставки", {"№", "Комбинация"}, {{"1", "1;2;3;4;5"}, {"2", "6;7;8;9;10"}}, {}};
  WriteFaultMatrix m{path, test::ReadBytes(path), [&](FaultEnv& env, WriteFault f) {
                       ExpectThrownFor(f, "Ошибка экспорта в файл \"" + path + "\"!\r\r",
                                       [&] { WriteXlsx(env, path, table); });
                     }};
  test::ExpectAllKept(m.Run());
}

// A system file of the store, with its time set before it takes its place.
TEST_F(WriteFaults, SystemFile) {
  tSystemData data;
  data.id = 7;
  data.numberCount = 6;
  // created is the time the save must set on the file before it takes the target's place.
  data.created = 1700000000;
  data.combinations = "01 02 03 04 05\r\n02 03 04 05 06";
  const std::string path = SystemFilePath(dir.Path(), data);
  std::filesystem::create_directories(SystemsDirectory(dir.Path()));
  const std::string old = "01 02 03 04 06\r\n";
  WriteFaultMatrix m{path, old, [&](FaultEnv& env, WriteFault f) {
                       SystemStore store(env, host, dir.Path());
                       // The prefix is empty: the system store's error text is only the fault's
                       // cause.
                       ExpectThrownFor(f, "", [&] { store.SaveLocalFile(data); });
                     }};
  test::ExpectAllKept(m.Run());

  // The time cannot be set: the old file stays, and no temporary file.
  test::WriteBytes(path, old);
  FaultEnv env;
  // Only the time-setting step fails here. It comes after the temporary file is written, so that
  // file must be removed and the target left alone.
  env.failTimes = true;
  SystemStore store(env, host, dir.Path());
  EXPECT_EQ(test::ErrorText([&] { store.SaveLocalFile(data); }), "Отказано в доступе");
  EXPECT_EQ(test::ReadBytes(path), old);
  EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
  env.failTimes = false;
  store.SaveLocalFile(data);
  // A good save writes the two lines with a closing CRLF that the data itself lacks.
  EXPECT_EQ(test::ReadBytes(path), "01 02 03 04 05\r\n02 03 04 05 06\r\n");
  EXPECT_TRUE(host.errors.empty());
}

// Two writers of one file at once each go through a temporary file of their
// own, so neither finds the other's gone.
TEST_F(WriteFaults, TwoWritersOfOneFileNeverShareATemporaryFile) {
  const std::string path = ArchivePath(dir.Path());
  // Bodies of different lengths make any mix of the two writers' bytes visible in the final read.
  const std::string a(2000, 'a'), b(3000, 'b');
  std::atomic<int> failures{0};
  auto writer = [&](const std::string& bytes) {
    // Each thread writes 300 times. A shared temporary name would let one writer rename or remove
    // the other's file, which would show up as failures.
    for (int i = 0; i < 300; ++i) {
      try {
        WriteFileAtomic(Env::Real(), path, bytes);
      } catch (const std::exception&) {
        ++failures;
      }
    }
  };
  std::thread first(writer, a), second(writer, b);
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0);
  const std::string now = test::ReadBytes(path);
  // The final file must be one writer's whole body, never a blend or a truncation.
  EXPECT_TRUE(now == a || now == b);
  EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
  // Two calls for the same path must give different temporary names.
  EXPECT_NE(UniqueTempPath(path), UniqueTempPath(path));
}

// The archive and the stakes file kept on another disk, linked into the
// data folder: every failure keeps the target and the link, and a success
// writes the target.
TEST_F(WriteFaults, LinkedArchiveAndStakesFile) {
  test::TempDir elsewhere;
  const std::string archive = elsewhere.File("Pentalux5_5v36.ldr");
  ThreeDraws().Save(Env::Real(), archive);
  // The data folder holds only a link, while the archive itself sits in another temporary folder.
  // Temporary files must stay out of that folder too.
  std::filesystem::create_symlink(archive, ArchivePath(dir.Path()));
  WriteFaultMatrix m{archive, test::ReadBytes(archive), [&](FaultEnv& env, WriteFault f) {
                       DrawArchive a;
                       // Load and Save both go through the link path. The fault matrix watches the
                       // target, since that is where the bytes must land.
                       a.Load(Env::Real(), ArchivePath(dir.Path()));
                       a.Append(test::Draw(4, {4, 5, 6, 7, 8}));
                       ExpectThrownFor(f, "Ошибка записи в файл тиражей!\r\r", [&] { a.Save(env, ArchivePath(dir.Path())); });
                       EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(ArchivePath(dir.Path()))));
                       EXPECT_TRUE(test::TempFilesIn(elsewhere.Path()).empty());
                     }};
  test::ExpectAllKept(m.Run());

  const std::string stakes = elsewhere.File("Pentalux5_5v36.lsk");
  // StakesFileOf writes through the stakes path before the link exists, and then removes the file
  // it made. The link is created after that, pointing at the target.
  const std::string three = StakesFileOf(3);
  std::filesystem::create_symlink(stakes, StakesPath(dir.Path()));
  // The rewrite's temporary file is expected beside the target, not beside the link, so faults are
  // aimed at that path.
  const std::string temp = elsewhere.File("Pentalux5_5v36.~tmp");
  WriteFaultMatrix r{stakes, three, [&](FaultEnv& env, WriteFault f) {
                       env.only = temp;
                       StakeStore store(env, host, dir.Path());
                       ASSERT_TRUE(Report(host, store.Load()));
                       EXPECT_EQ(Report(host, store.DeleteRows(1, 1)), f == WriteFault::None);
                       // Errors are cleared without checking their text, because the exact
                       // messages are checked in StakesFileRewrite.
                       host.errors.clear();
                       EXPECT_EQ(store.RecordCount(), f == WriteFault::None ? 2 : 3);
                       EXPECT_FALSE(Env::Real().Exists(temp));
                       EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(StakesPath(dir.Path()))));
                       // The lock is on the target, and still held.
                       StakeStore other(Env::Real(), host, dir.Path());
                       EXPECT_THROW(other.Open(), Error);
                     }};
  // The same rewrite faults as the unlinked stakes test, so both layouts are held to the same
  // rules.
  r.faults = {WriteFault::Write, WriteFault::ShortWrite, WriteFault::Flush, WriteFault::Rename, WriteFault::DiskFull};
  test::ExpectAllKept(r.Run());
}

}  // namespace
}  // namespace px
