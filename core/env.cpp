/*
 * Implements the Env file, folder and clock operations with POSIX calls, plus helpers built on
 * Env. PosixEnv and PosixFile do the raw I/O, retrying on EINTR and turning errno into an Error
 * with a localized message from SystemErrorText. WriteFileAtomic resolves the real destination
 * through RenameTarget and ResolveWrite. It then writes a unique temporary file beside that
 * destination and renames it over the destination. Character devices and FIFOs get an append
 * instead. Temporary names carry the process id, which RemoveLeftovers uses to delete the
 * temporary files of processes that no longer run.
 */
#include "core/env.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/errors.h"
#include "core/text.h"

namespace px {

std::string SystemErrorText(int errnum) {
  // Listed errno values get a localized message; any other value falls back to std::strerror.
  switch (errnum) {
    case ENOENT: return "Файл или каталог не найден";
    case EACCES:
    case EPERM: return "Отказано в доступе";
    case ENOSPC: return "Недостаточно места на диске";
    case EDQUOT: return "Превышена дисковая квота";
    case EROFS: return "Файловая система доступна только для чтения";
    case EISDIR: return "Указанный путь является каталогом";
    case ENOTDIR: return "Часть пути не является каталогом";
    case EIO: return "Ошибка ввода-вывода";
    case EEXIST: return "Файл уже существует";
    case ENAMETOOLONG: return "Слишком длинное имя файла";
    default: return std::strerror(errnum);
  }
}

namespace {

Error FileError(const char* what, const std::string& path, int errnum) {
  return Error(Fmt("%s \"%s\": %s", what, path.c_str(), SystemErrorText(errnum).c_str()));
}

// Writes everything or closes the file and throws.
void WriteAll(int fd, std::string_view data, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    // write may store only part of the data, so the loop continues from done until everything is
    // written.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      throw FileError("Не удалось записать файл", path, e);
    }
    done += static_cast<size_t>(n);
  }
}

Error SystemError(int errnum) { return Error(SystemErrorText(errnum)); }

// Opens the path only to fsync it. An EINVAL from fsync, which the call returns for objects that
// cannot be synchronized, is ignored.
void SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) throw FileError("Не удалось записать файл", path, errno);
  if (::fsync(fd) != 0 && errno != EINVAL) {
    int e = errno;
    ::close(fd);
    throw FileError("Не удалось записать файл", path, e);
  }
  ::close(fd);
}

class PosixFile final : public File {
 public:
  // Takes ownership of fd. The destructor closes it unless Close already did.
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int64_t Size() override { return Stat().st_size; }
  int64_t ModifiedNs() override {
    const struct stat st = Stat();
    // Joins seconds and nanoseconds into one count: 2 s and 5 ns give 2000000005.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }

  void ReadAt(int64_t position, char* out, size_t size) override {
    RequireOpen();
    size_t done = 0;
    while (done < size) {
      // pread reads at an explicit position and leaves the file offset alone. The loop covers
      // short reads.
      ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(position + int64_t(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw SystemError(errno);
      }
      // Zero bytes before size is filled means the file ended early, which is reported as EIO.
      if (n == 0) throw SystemError(EIO);
      done += static_cast<size_t>(n);
    }
  }

  void WriteAt(int64_t position, std::string_view data) override {
    RequireOpen();
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(position + int64_t(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw SystemError(errno);
      }
      done += static_cast<size_t>(n);
    }
  }

  void Append(std::string_view data) override {
    RequireOpen();
    // The size before writing is kept so that a partly written append can be cut back. The
    // truncate's own result is ignored, and the write's errno is thrown.
    const int64_t size = Size();
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        if (done > 0) {
          const int ignored = ::ftruncate(fd_, static_cast<off_t>(size));
          (void)ignored;
        }
        throw SystemError(e);
      }
      done += static_cast<size_t>(n);
    }
  }

  void Truncate(int64_t size) override {
    RequireOpen();
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw SystemError(errno);
  }

  void Flush() override {
    RequireOpen();
    if (::fsync(fd_) != 0 && errno != EINVAL) throw SystemError(errno);
  }

  void Close() override {
    if (fd_ < 0) return;
    // fd_ is reset before close, so a failing close is not repeated by the destructor, and a
    // second Close does nothing.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw SystemError(errno);
  }

 private:
  void RequireOpen() const {
    // Calls after Close fail with EBADF instead of using a stale descriptor number.
    if (fd_ < 0) throw SystemError(EBADF);
  }
  struct stat Stat() const {
    RequireOpen();
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw SystemError(errno);
    return st;
  }

  int fd_;
};

class PosixEnv final : public Env {
 public:
  bool Exists(const std::string& path) override {
    struct stat st;
    // Any successful stat counts, whatever the kind of entry. stat follows links, so a broken link
    // does not exist.
    return ::stat(path.c_str(), &st) == 0;
  }

  std::string ReadFile(const std::string& path, size_t limit) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("Не удалось открыть файл", path, errno);
    std::string data;
    struct stat st;
    // For a regular file, the size is checked against limit before reading and reserved. Other
    // files, such as pipes, are checked only as data arrive.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      if (static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        throw Error(TooLargeText(path, limit));
      }
      data.reserve(static_cast<size_t>(st.st_size));
    }
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        int e = errno;
        ::close(fd);
        throw FileError("Не удалось прочитать файл", path, e);
      }
      if (n == 0) break;
      // This running check also catches a regular file that grew after fstat.
      if (data.size() + static_cast<size_t>(n) > limit) {
        ::close(fd);
        throw Error(TooLargeText(path, limit));
      }
      data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
  }

  void WriteFile(const std::string& path, std::string_view data) override {
    // Creates or truncates the file with mode 0644 before umask. The fsync before close means the
    // data are on disk when the call returns.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw FileError("Не удалось создать файл", path, errno);
    WriteAll(fd, data, path);
    if (::fsync(fd) != 0 && errno != EINVAL) {
      int e = errno;
      ::close(fd);
      throw FileError("Не удалось записать файл", path, e);
    }
    if (::close(fd) != 0) throw FileError("Не удалось записать файл", path, errno);
  }

  void WriteFileLazily(const std::string& path, std::string_view data) override {
    // Same as WriteFile without the fsync.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw FileError("Не удалось создать файл", path, errno);
    WriteAll(fd, data, path);
    if (::close(fd) != 0) throw FileError("Не удалось записать файл", path, errno);
  }

  void SyncFile(const std::string& path) override {
    // Syncs the file's data first, then the folder that holds its entry.
    SyncPath(path, O_RDONLY);
    // The rename that put the file there is an entry of its folder: the
    // target's, when the path is a link.
    const std::string folder = std::filesystem::path(ResolveWrite(path).path).parent_path().string();
    SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
  }

  void Rename(const std::string& from, const std::string& to) override {
    // The error names the destination path.
    if (::rename(from.c_str(), to.c_str()) != 0) throw FileError("Не удалось заменить файл", to, errno);
  }

  void Remove(const std::string& path) override {
    // Removing a file that is already gone is not an error.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw FileError("Не удалось удалить файл", path, errno);
  }

  WriteTarget ResolveWrite(const std::string& path) override {
    struct stat st;
    // Character devices and FIFOs are Stream, and any other existing non-regular entry, folders
    // included, is Other. A regular file or a missing path goes on to the link walk.
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return {PathKind::Stream, path};
      if (!S_ISREG(st.st_mode)) return {PathKind::Other, path};
    } else if (errno != ENOENT) {
      throw FileError("Не удалось открыть файл", path, errno);
    }
    // A regular file or nothing: the last link's target is where the
    // rename must land.
    std::string at = path;
    // Follows symbolic links by hand, at most 40 of them, then fails with ELOOP. A final target
    // that does not exist yet is returned as Missing.
    for (int hops = 0; hops < 40; ++hops) {
      if (::lstat(at.c_str(), &st) != 0) {
        if (errno == ENOENT) return {PathKind::Missing, at};
        throw FileError("Не удалось открыть файл", path, errno);
      }
      if (!S_ISLNK(st.st_mode)) return {S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Other, at};
      std::string target(4096, '\0');
      const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
      // A result that fills the whole 4096-byte buffer may be cut short, so it is reported as
      // ENAMETOOLONG.
      if (n < 0 || static_cast<size_t>(n) >= target.size())
        throw FileError("Не удалось открыть файл", path, n < 0 ? errno : ENAMETOOLONG);
      target.resize(static_cast<size_t>(n));
      if (target.empty()) throw FileError("Не удалось открыть файл", path, ENOENT);
      // A relative target is taken relative to the link's own folder: link a/b pointing to c
      // resolves to a/c.
      if (target[0] != '/') target = JoinPath(std::filesystem::path(at).parent_path().string(), target);
      at = target;
    }
    throw FileError("Не удалось открыть файл", path, ELOOP);
  }

  void MakeDirs(const std::string& path) override {
    std::error_code ec;
    // create_directories also succeeds when the folder already exists.
    std::filesystem::create_directories(path, ec);
    if (ec) throw FileError("Не удалось создать каталог", path, ec.value());
  }

  std::vector<std::string> ListDir(const std::string& dir) override {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder ends the listing quietly, with whatever names were gathered.
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
      names.push_back(it->path().filename().string());
    return names;
  }

  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }

  void SetFileTime(const std::string& path, std::chrono::system_clock::time_point when) override {
    // Sub-second parts are dropped; access and modification times are both set to the whole
    // seconds.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(when.time_since_epoch()).count();
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
      throw FileError("Не удалось установить время файла", path, errno);
  }
};

}  // namespace

void Env::AppendFile(const std::string& path, std::string_view data) {
  std::unique_ptr<File> file;
  try {
    // Open and write failures are wrapped again with the path, so the message names the file.
    file = OpenFile(path, FileMode::Append);
  } catch (const std::exception& e) {
    throw Error(Fmt("Не удалось открыть файл \"%s\": %s", path.c_str(), e.what()));
  }
  try {
    file->Append(data);
    file->Close();
  } catch (const std::exception& e) {
    throw Error(Fmt("Не удалось записать файл \"%s\": %s", path.c_str(), e.what()));
  }
}

std::unique_ptr<File> Env::OpenFile(const std::string& path, FileMode mode) {
  // Append mode opens write-only with O_APPEND, and every other mode opens read-write. Each
  // creates the file when it is absent.
  const int flags = mode == FileMode::Append ? O_WRONLY | O_APPEND : O_RDWR;
  int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Only Locked mode names the path in an open failure.
    if (mode == FileMode::Locked) throw FileError("Не удалось открыть файл", path, errno);
    throw SystemError(errno);
  }
  // The lock belongs to the open file, so it ends with the handle.
  if (mode == FileMode::Locked && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    throw FileError("Файл занят другим процессом", path, e);
  }
  return std::make_unique<PosixFile>(fd);
}

Env& Env::Real() {
  // One instance for the whole process, built on first use.
  static PosixEnv env;
  return env;
}

std::string UniqueTempPath(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  // The pid plus an atomic counter keeps names distinct across processes and threads:
  // data.bin.1234-1.tmp, then data.bin.1234-2.tmp.
  return Fmt("%s.%ld-%u.tmp", path.c_str(), static_cast<long>(::getpid()), ++counter);
}

std::optional<std::string> RenameTarget(Env& env, const std::string& path) {
  // Missing and Regular return the resolved path to rename onto, Stream returns nullopt, and Other
  // throws.
  WriteTarget t = env.ResolveWrite(path);
  switch (t.kind) {
    case PathKind::Missing:
    case PathKind::Regular: return std::move(t.path);
    case PathKind::Stream: return std::nullopt;
    case PathKind::Other: break;
  }
  throw Error(Fmt("Не удалось записать файл \"%s\": это не обычный файл", path.c_str()));
}

namespace {

// The temporary file is removed whatever failed; the failure is rethrown.
void ReplaceThrough(Env& env, const std::string& target, const std::function<void(const std::string&)>& write) {
  // The temporary sits beside the resolved target, so the rename stays within one folder.
  const std::string temp = UniqueTempPath(target);
  try {
    write(temp);
    // rename replaces the target in one step, so readers see either the old content or the new.
    env.Rename(temp, target);
  } catch (...) {
    try {
      env.Remove(temp);
    } catch (...) {
      // The original error is the one worth reporting.
    }
    throw;
  }
}

}  // namespace

void WriteFileAtomic(Env& env, const std::string& path, std::string_view data, bool lazily) {
  const std::optional<std::string> target = RenameTarget(env, path);
  // A stream cannot be replaced by rename, so the data are appended to it.
  if (!target) return env.AppendFile(path, data);
  ReplaceThrough(env, *target, [&](const std::string& temp) {
    // lazily skips the fsync of the temporary file.
    if (lazily)
      env.WriteFileLazily(temp, data);
    else
      env.WriteFile(temp, data);
  });
}

void WriteFileAtomic(Env& env, const std::string& path, std::string_view data,
                     std::chrono::system_clock::time_point modified) {
  const std::optional<std::string> target = RenameTarget(env, path);
  if (!target) return env.AppendFile(path, data);
  ReplaceThrough(env, *target, [&](const std::string& temp) {
    env.WriteFile(temp, data);
    // The time is set on the temporary before the rename, so the target appears with it already
    // set.
    env.SetFileTime(temp, modified);
  });
}

namespace {

// "<name>.<pid>-<n>.tmp" as UniqueTempPath makes it: the pid, or 0.
long TempOwner(const std::string& name) {
  // Parses from the end: data.1234-7.tmp gives 1234. Both the pid and the counter must be
  // non-empty and all digits, and the pid at most 9 digits so std::stol fits. Anything else yields
  // 0.
  if (name.size() < 9 || name.compare(name.size() - 4, 4, ".tmp") != 0) return 0;
  const size_t dash = name.rfind('-', name.size() - 5);
  if (dash == std::string::npos) return 0;
  const size_t dot = name.rfind('.', dash);
  if (dot == std::string::npos || dot == 0 || dash - dot < 2 || name.size() - 4 - dash < 2) return 0;
  const std::string pid = name.substr(dot + 1, dash - dot - 1), n = name.substr(dash + 1, name.size() - 5 - dash);
  if (pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos ||
      n.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stol(pid);
}

// Signal 0 only probes the process. ESRCH means it does not exist, while pid 0 or EPERM counts as
// still present.
bool ProcessGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

void RemoveLeftoversIn(Env& env, const std::string& folder, const std::vector<std::string>& ours) {
  for (const std::string& name : env.ListDir(folder)) {
    // Names in ours are removed as well, whichever process wrote them.
    const bool leftover = ProcessGone(TempOwner(name)) || std::find(ours.begin(), ours.end(), name) != ours.end();
    if (!leftover) continue;
    const std::string path = JoinPath(folder, name);
    try {
      // Only entries that resolve to regular files are removed, and a failure skips that entry.
      if (env.ResolveWrite(path).kind == PathKind::Regular) env.Remove(path);
    } catch (const std::exception&) {
      // Only room is lost.
    }
  }
}

}  // namespace

// Cleans the folder, then each direct subfolder (folders resolve as Other) without the ours list;
// it goes only one level deep. Any failure ends the cleaning quietly.
void RemoveLeftovers(Env& env, const std::string& folder, const std::vector<std::string>& ours) {
  try {
    RemoveLeftoversIn(env, folder, ours);
    for (const std::string& name : env.ListDir(folder)) {
      const std::string sub = JoinPath(folder, name);
      if (env.ResolveWrite(sub).kind == PathKind::Other) RemoveLeftoversIn(env, sub, {});
    }
  } catch (const std::exception&) {
    // Only room is lost.
  }
}

std::string TooLargeText(const std::string& path, size_t limit) {
  const unsigned long long bytes = limit;
  // A limit in whole mebibytes is shown in MB, so 8388608 gives 8 МБ; any other limit is shown in
  // bytes.
  if (bytes % (1u << 20) == 0)
    return Fmt("Файл \"%s\" слишком велик: допускается не более %llu МБ", path.c_str(), bytes >> 20);
  return Fmt("Файл \"%s\" слишком велик: допускается не более %llu байт", path.c_str(), bytes);
}

DeleteSummary DeleteLogFiles(Env& env, const std::string& folder, const std::vector<std::string>& names) {
  DeleteSummary s;
  if (names.empty()) {
    s.text = "Файлы журналов не найдены!";
    return s;
  }
  int deleted = 0;
  std::string failures;
  // Tries every name, counting successes and appending each error message. Any failure clears
  // s.ok, which picks the partial summary.
  for (const std::string& name : names) {
    try {
      env.Remove(JoinPath(folder, name));
      ++deleted;
    } catch (const std::exception& e) {
      s.ok = false;
      failures += "\r" + std::string(e.what());
    }
  }
  s.text = s.ok ? "Удаление файлов журналов завершено\r\r" + Fmt("Удалено файлов: %d", deleted)
                : "Не все файлы журналов удалены\r\r" +
                      Fmt("Удалено файлов: %d из %d", deleted, static_cast<int>(names.size())) + failures;
  return s;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // An empty folder gives the bare name, and a folder ending in a slash gets no second one.
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace px
