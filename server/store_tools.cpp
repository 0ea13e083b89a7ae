/*
 * Checks and copies a catalogue's SQLite file through a small RAII wrapper that turns open and
 * query failures into Error. The check makes the connection query-only and runs SQLite's integrity
 * check. If that passes, it runs each row rule as a WHERE clause over the systems table and
 * reports the offending ids. The copy streams the live database into a temporary file with the
 * backup API and verifies the copy. It then flushes the copy to disk, renames it over the target,
 * and flushes the directory so the rename itself persists.
 */
#include "server/store_tools.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

#include "catalogue/codec.h"
#include "core/errors.h"
#include "core/text.h"
#include "stakes/systems.h"

namespace px {
namespace {

class Db {
 public:
  // Read-write without creating: a hot journal left by a killed server must be rolled back.
  explicit Db(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
    // On failure SQLite may still hand back a handle carrying the error text, and that handle must
    // be closed; a null handle means it could not even allocate, hence the fallback message.
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string cause = db_ ? sqlite3_errmsg(db_) : "нет памяти";
      sqlite3_close(db_);
      throw Error(Fmt("Не удалось открыть каталог систем \"%s\": %s", path.c_str(), cause.c_str()));
    }
    // A server holding a lock makes calls wait up to 5000 ms instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
  }
  ~Db() { sqlite3_close(db_); }
  // Copying is deleted so the handle is closed exactly once, by its one owner.
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  sqlite3* get() const { return db_; }

  // Each row's first column as text; Error when the query fails.
  std::vector<std::string> Column(const char* sql) const {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
      throw Error(Fmt("Ошибка базы каталога систем: %s", sqlite3_errmsg(db_)));
    std::vector<std::string> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      // A NULL column becomes an empty string, so the result keeps one entry per row.
      out.emplace_back(p ? p : "");
    }
    sqlite3_finalize(s);
    // A step result other than SQLITE_DONE is an error, raised only after the statement is
    // finalized.
    if (rc != SQLITE_DONE) throw Error(Fmt("Ошибка базы каталога систем: %s", sqlite3_errmsg(db_)));
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// integrity_check answers with the single row "ok" when the file is sound; any other answer is the
// list of problems, returned as is.
std::vector<std::string> Integrity(const Db& db) {
  std::vector<std::string> rows = db.Column("PRAGMA integrity_check");
  if (rows.size() == 1 && rows[0] == "ok") return {};
  return rows;
}

}  // namespace

std::vector<std::string> CheckCatalogueFile(const std::string& path) {
  Db db(path);
  // The connection refuses writes from here on, so the check changes no row even though the file
  // was opened read-write.
  db.Column("PRAGMA query_only = 1");
  std::vector<std::string> problems = Integrity(db);
  // Row rules are not run on a damaged file; the integrity problems are returned alone.
  if (!problems.empty()) return problems;
  // Without the systems table every rule query would fail, so its absence is reported as the one
  // problem.
  if (db.Column("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'systems'").empty())
    return {"нет таблицы систем"};
  struct Rule {
    const char* text;
    std::string where;
  };
  // Each rule pairs a report text with the WHERE clause that selects breaking rows. The line-count
  // rule counts newlines: a clist of "a\nb\n" has 2, so csize must be 2.
  const std::vector<Rule> rules = {
      {"номер вне диапазона", "id < 1 OR id > 2147483647"},
      {"количество чисел вне диапазона",
       Fmt("typeof(nums) != 'integer' OR nums < %d OR nums > %d", kSystemMinNumbers, kSystemMaxNumbers)},
      {"длина блока вне диапазона", Fmt("typeof(olap) != 'integer' OR olap < 0 OR olap > %d", kSystemMaxBlock)},
      {"пустое название", "trim(title) = ''"},
      {"слишком длинный текст",
       Fmt("length(CAST(title AS BLOB)) > %zu OR length(CAST(descr AS BLOB)) > %zu OR length(CAST(clist AS BLOB)) > %zu",
           kCatalogueMaxTitle, kCatalogueMaxDescription, kCatalogueMaxText)},
      {"количество строк не равно указанному",
       "typeof(csize) != 'integer' OR csize < 1 OR"
       " length(clist) - length(replace(clist, char(10), '')) != csize"},
      {"отрицательное время или счётчик", "created < 0 OR downloads < 0 OR last_download < 0"},
  };
  // LIMIT 20 keeps each rule's report short and ORDER BY keeps it stable: the 7 rules give at most
  // 140 row problems.
  for (const Rule& rule : rules)
    for (const std::string& id :
         db.Column(("SELECT id FROM systems WHERE " + rule.where + " ORDER BY id LIMIT 20").c_str()))
      problems.push_back(Fmt("система #%s: %s", id.c_str(), rule.text));
  return problems;
}

void BackupCatalogueFile(const std::string& path, const std::string& target) {
  // The pid in the name keeps two concurrent copies to one target from sharing a temporary file.
  const std::string temporary = Fmt("%s.tmp-%d", target.c_str(), int(::getpid()));
  // Removes the temporary file on every exit, exceptions included, unless the rename has already
  // taken it.
  struct Remove {
    const std::string& path;
    bool keep = false;
    ~Remove() {
      if (!keep) std::remove(path.c_str());
    }
  } cleanup{temporary};
  {
    // The inner scope closes both connections before the copy is synced and renamed.
    Db from(path);
    std::remove(temporary.c_str());
    Db to(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* b = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!b) throw Error(Fmt("Не удалось начать копию каталога: %s", sqlite3_errmsg(to.get())));
    int rc;
    // Small steps, so the server's writes wait no longer than a step.
    while ((rc = sqlite3_backup_step(b, 64)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
      if (rc != SQLITE_OK) sqlite3_sleep(20);
    // The backup is released whether it finished or not; the last step's code decides success.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw Error(Fmt("Не удалось скопировать каталог: %s", sqlite3_errstr(rc)));
    // Only a copy that passes its own integrity check can replace the target.
    std::vector<std::string> problems = Integrity(to);
    if (!problems.empty()) throw Error("Копия каталога повреждена: " + problems[0]);
  }
  // The copy's data reaches the disk before the rename, so after a crash the target name never
  // points at a partial file.
  const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced || std::rename(temporary.c_str(), target.c_str()) != 0)
    throw Error(Fmt("Не удалось записать копию каталога \"%s\"", target.c_str()));
  // After the rename the temporary name no longer exists, so the cleanup must not remove anything.
  cleanup.keep = true;
  // The target's directory: "backups/cat.db" gives "backups/", and a bare "cat.db" gives ".".
  const std::string folder = target.find('/') == std::string::npos ? "." : target.substr(0, target.rfind('/') + 1);
  // Syncing the directory persists the rename; a failure here is ignored because the copy is
  // already in place.
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace px
