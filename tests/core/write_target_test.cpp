// What a whole-file write does with the path it is given: a link stays a
// link and its target gets the bytes, a device or a pipe is written as it
// stands, a folder is refused; reads end at their ceiling however endless
// the input; a killed run's temporary files go, a living one's stay.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/env.h"
#include "core/errors.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"
#include "support/write_faults.h"

namespace px {
namespace {

namespace fs = std::filesystem;

bool IsLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

// The pid of a process that has ended and been reaped.
long DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Reads a pipe to its end on a thread of its own, as another program would.
class PipeReader {
 public:
  explicit PipeReader(std::string path)
      : thread_([this, path = std::move(path)] {
          const int fd = ::open(path.c_str(), O_RDONLY);
          char buf[4096];
          for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) got_.append(buf, size_t(n));
          if (fd >= 0) ::close(fd);
        }) {}
  std::string Finish() {
    thread_.join();
    return got_;
  }

 private:
  std::string got_;
  std::thread thread_;
};

TEST(WriteTarget, ALinkStaysALinkAndItsTargetTakesTheBytes) {
  test::TempDir dir, elsewhere;
  Env& env = Env::Real();
  // Absolute, relative and chained links, and one whose target is not there yet.
  test::WriteBytes(elsewhere.File("a.ldr"), "old");
  fs::create_symlink(elsewhere.File("a.ldr"), dir.File("a.ldr"));
  fs::create_symlink("a.ldr", dir.File("b.ldr"));
  fs::create_symlink(elsewhere.File("new.ldr"), dir.File("c.ldr"));

  WriteFileAtomic(env, dir.File("a.ldr"), "first");
  EXPECT_TRUE(IsLink(dir.File("a.ldr")));
  EXPECT_EQ(test::ReadBytes(elsewhere.File("a.ldr")), "first");
  WriteFileAtomic(env, dir.File("b.ldr"), "second", true);
  env.SyncFile(dir.File("b.ldr"));
  EXPECT_TRUE(IsLink(dir.File("b.ldr")));
  EXPECT_TRUE(IsLink(dir.File("a.ldr")));
  EXPECT_EQ(test::ReadBytes(elsewhere.File("a.ldr")), "second");
  WriteFileAtomic(env, dir.File("c.ldr"), "third", std::chrono::system_clock::now());
  EXPECT_TRUE(IsLink(dir.File("c.ldr")));
  EXPECT_EQ(test::ReadBytes(elsewhere.File("new.ldr")), "third");
  EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
  EXPECT_TRUE(test::TempFilesIn(elsewhere.Path()).empty());

  // Links that go round end in an error, not a hang; nothing is created.
  fs::create_symlink(dir.File("loop2"), dir.File("loop1"));
  fs::create_symlink(dir.File("loop1"), dir.File("loop2"));
  EXPECT_THROW(WriteFileAtomic(env, dir.File("loop1"), "x"), Error);
  EXPECT_TRUE(IsLink(dir.File("loop1")));
}

TEST(WriteTarget, ADeviceOrPipeIsWrittenAsItStandsAndAFolderIsRefused) {
  test::TempDir dir;
  Env& env = Env::Real();
  WriteFileAtomic(env, "/dev/null", "nothing");
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null was replaced";
  EXPECT_TRUE(test::TempFilesIn("/dev").empty());

  // A full device says so, and stays a device.
  try {
    WriteFileAtomic(env, "/dev/full", "x");
    ADD_FAILURE() << "a write to /dev/full succeeded";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Недостаточно места на диске"), std::string::npos) << e.what();
  }
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PipeReader reader(fifo);
  WriteFileAtomic(env, fifo, "through the pipe");
  EXPECT_EQ(reader.Finish(), "through the pipe");
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  fs::create_directory(dir.File("folder"));
  test::WriteBytes(dir.File("folder/inside"), "kept");
  try {
    WriteFileAtomic(env, dir.File("folder"), "x");
    ADD_FAILURE() << "a folder was written";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Не удалось записать файл \"" + dir.File("folder") + "\": это не обычный файл");
  }
  EXPECT_EQ(test::ReadBytes(dir.File("folder/inside")), "kept");
  EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
}

TEST(WriteTarget, AFailedWriteAtALinksTargetKeepsTheTargetAndTheLink) {
  test::TempDir dir, elsewhere;
  const std::string target = elsewhere.File("Pentalux5_5v36.ldr"), link = dir.File("Pentalux5_5v36.ldr");
  fs::create_symlink(target, link);
  test::WriteFaultMatrix m;
  m.target = target;
  m.before = "the archive as it was";
  m.write = [&](test::FaultEnv& env, test::WriteFault f) {
    try {
      WriteFileAtomic(env, link, "the archive with one more draw");
      EXPECT_EQ(f, test::WriteFault::None);
    } catch (const Error& e) {
      EXPECT_NE(f, test::WriteFault::None) << e.what();
    }
    EXPECT_TRUE(IsLink(link));
    EXPECT_TRUE(test::TempFilesIn(dir.Path()).empty());
  };
  test::ExpectAllKept(m.Run());
}

TEST(ReadCeiling, AnEndlessInputEndsAtItsCeiling) {
  test::TempDir dir;
  Env& env = Env::Real();
  test::WriteBytes(dir.File("big"), std::string(1000, 'x'));
  EXPECT_EQ(env.ReadFile(dir.File("big"), 1000).size(), 1000u);
  try {
    env.ReadFile(dir.File("big"), 999);
    ADD_FAILURE() << "read past the ceiling";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Файл \"" + dir.File("big") + "\" слишком велик: допускается не более 999 байт");
  }

  // A device without end and a pipe fed without end.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(env.ReadFile("/dev/zero", size_t(1) << 20), Error);
  const std::string fifo = dir.File("endless");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    ::signal(SIGPIPE, SIG_IGN);
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    const std::string zeros(65536, '\0');
    while (fd >= 0 && !stop && ::write(fd, zeros.data(), zeros.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
  });
  try {
    env.ReadFile(fifo, size_t(4) << 20);
    ADD_FAILURE() << "an endless pipe was read to its end";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Файл \"" + fifo + "\" слишком велик: допускается не более 4 МБ");
  }
  stop = true;
  writer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(Leftovers, AKilledRunsTemporariesGoAndALivingOnesStay) {
  test::TempDir dir;
  Env& env = Env::Real();
  const long dead = DeadPid();
  fs::create_directory(dir.File("Prefetchs"));
  const std::vector<std::string> gone = {
      dir.File("Pentalux5_5v36.ldr." + std::to_string(dead) + "-1.tmp"),
      dir.File("Pentalux5_5v36.lrt." + std::to_string(dead) + "-17.tmp"),
      dir.File("Prefetchs/Pentalux5_5v36_NUMS.dfc." + std::to_string(dead) + "-3.tmp"),
      dir.File("Pentalux5_5v36.~tmp"),
  };
  const std::vector<std::string> stay = {
      dir.File("Pentalux5_5v36.ldr." + std::to_string(::getpid()) + "-1.tmp"),  // a living writer's
      dir.File("notes.tmp"),                                                    // not a name of ours
      dir.File("Pentalux5_5v36.ldr.12x-1.tmp"),
      dir.File("Pentalux5_5v36.ldr"),
      dir.File("Prefetchs/Pentalux5_5v36.~tmp"),  // the stakes file never lives there
  };
  for (const auto& p : gone) test::WriteBytes(p, "left");
  for (const auto& p : stay) test::WriteBytes(p, "mine");
  RemoveLeftovers(env, dir.Path(), {"Pentalux5_5v36.~tmp"});
  for (const auto& p : gone) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : stay) EXPECT_TRUE(fs::exists(p)) << p;
  // A missing folder is no error.
  EXPECT_NO_THROW(RemoveLeftovers(env, dir.File("missing"), {}));
}

}  // namespace
}  // namespace px
