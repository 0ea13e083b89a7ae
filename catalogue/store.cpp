/*
 * Keeps the catalogue in an SQLite file: systems, accounts, stored first answers, rate-limit
 * events, per-day download marks and settings. The constructor opens the file and runs Migrate,
 * which creates the first schema, upgrades older files to version 1 and loads the secret that
 * account digests are made with. Every query goes through the nested Statement class, which
 * reports its name to hook_ and throws Error on any SQLite failure. Every write goes through
 * InTransaction, whose depth_ count lets nested calls, such as Once running Admit and Save, share
 * one BEGIN IMMEDIATE transaction that commits or rolls back as a whole.
 */
#include "catalogue/store.h"

#include <sqlite3.h>

#include <algorithm>

#include "catalogue/account.h"
#include "core/errors.h"
#include "core/text.h"

namespace px {
namespace {

// The first version's table, as files made before accounts hold it.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS systems ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " nums INTEGER NOT NULL, olap INTEGER NOT NULL, csize INTEGER NOT NULL,"
    " title TEXT NOT NULL, author TEXT NOT NULL, owner TEXT NOT NULL, descr TEXT NOT NULL,"
    " created INTEGER NOT NULL, downloads INTEGER NOT NULL DEFAULT 0, last_download INTEGER NOT NULL DEFAULT 0,"
    " url TEXT NOT NULL, clist TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS systems_nums ON systems(nums);";

// Version 1: owners are accounts. `owner` keeps the e-mail of old systems
// until an account claims them; `account` NULL is nobody's.
constexpr char kAccounts[] =
    "ALTER TABLE systems ADD COLUMN account INTEGER;"
    "CREATE INDEX systems_account ON systems(account);"
    "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, mail TEXT NOT NULL,"
    " digest BLOB NOT NULL, created INTEGER NOT NULL);"
    "CREATE TABLE answers (account INTEGER NOT NULL, request TEXT NOT NULL, answer TEXT NOT NULL,"
    " at INTEGER NOT NULL, PRIMARY KEY (account, request));"
    "CREATE INDEX answers_at ON answers(at);"
    "CREATE TABLE events (kind TEXT NOT NULL, who TEXT NOT NULL, at INTEGER NOT NULL);"
    "CREATE INDEX events_who ON events(kind, who, at);"
    "CREATE INDEX events_at ON events(at);"
    "CREATE TABLE counted (system INTEGER NOT NULL, who TEXT NOT NULL, day INTEGER NOT NULL,"
    " PRIMARY KEY (system, who, day));"
    "CREATE INDEX counted_day ON counted(day);"
    "CREATE TABLE settings (name TEXT PRIMARY KEY, value);"
    "PRAGMA user_version = 1;";

// This order fixes the column indices 0 to 12 that Statement::Info reads; Find appends clist as
// column 13.
constexpr char kColumns[] =
    "id, nums, olap, csize, title, author, owner, descr, created, downloads, last_download, url, account";

constexpr int64_t kDay = 86400;
// How long a first answer is given again.
constexpr int64_t kAnswerSeconds = 7 * kDay;
// Longer than any limit's window.
constexpr int64_t kEventSeconds = 2 * kDay;
// Who texts longer than this are cut before they are stored or compared.
constexpr size_t kMaxWho = 100;
// A stored answer longer than this is treated as damage when it is read back.
constexpr size_t kMaxAnswer = 64 << 10;

// Pairs a settings name with the CatalogueLimits field it sets, so that Limits and SetLimits share
// one table.
struct LimitName {
  const char* name;
  int32_t CatalogueLimits::*field;
};
constexpr LimitName kLimitNames[] = {
    {"limit.changes_per_account_hour", &CatalogueLimits::changesPerAccountHour},
    {"limit.changes_per_address_minute", &CatalogueLimits::changesPerAddressMinute},
    {"limit.changes_per_address_hour", &CatalogueLimits::changesPerAddressHour},
    {"limit.registrations_per_address_day", &CatalogueLimits::registrationsPerAddressDay},
    {"limit.systems_per_account", &CatalogueLimits::systemsPerAccount},
};

}  // namespace

class CatalogueStore::Statement {
 public:
  // The hook sees each statement's name before the statement is prepared, and a failed prepare
  // throws with that name.
  Statement(CatalogueStore& store, std::string_view name, const char* sql) : store_(store), name_(name) {
    if (store.hook_) store.hook_(name);
    if (sqlite3_prepare_v2(store.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail();
  }
  // Finalizing runs on every exit, including when a later Bind or Step throws.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& Bind(int i, int64_t v) {
    if (sqlite3_bind_int64(stmt_, i, v) != SQLITE_OK) Fail();
    return *this;
  }
  Statement& Bind(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
    if (sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) Fail();
    return *this;
  }
  Statement& BindBlob(int i, std::string_view v) {
    if (sqlite3_bind_blob(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) Fail();
    return *this;
  }
  // 0 is NULL: nobody's.
  Statement& BindAccount(int i, int32_t account) {
    if ((account > 0 ? sqlite3_bind_int64(stmt_, i, account) : sqlite3_bind_null(stmt_, i)) != SQLITE_OK) Fail();
    return *this;
  }
  // True while there is a row.
  bool Step() {
    // Any result besides a row or the end throws, for example a constraint failure or a lock still
    // busy after the timeout.
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail();
    return false;
  }
  int64_t Int(int c) { return sqlite3_column_int64(stmt_, c); }
  std::string Text(int c) {
    // The text pointer is taken before its byte count, and the count rather than a terminator
    // gives the length. A NULL column reads as empty.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, c))) : std::string();
  }
  std::string Blob(int c) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
    return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, c))) : std::string();
  }
  tSystemInfo Info() {
    tSystemInfo i;
    i.id = int32_t(Int(0));
    i.numberCount = uint8_t(Int(1));
    i.blockLength = uint8_t(Int(2));
    i.combinationCount = int32_t(Int(3));
    i.title = Text(4);
    i.author = Text(5);
    i.ownerMail = Text(6);
    i.description = Text(7);
    i.created = Int(8);
    i.downloads = int32_t(Int(9));
    i.lastDownload = Int(10);
    i.url = Text(11);
    // A NULL account reads as 0, and anything outside 1..INT32_MAX also becomes 0, meaning
    // nobody's.
    const int64_t account = Int(12);
    i.ownerAccount = account > 0 && account <= INT32_MAX ? int32_t(account) : 0;
    return i;
  }

 private:
  [[noreturn]] void Fail() {
    throw Error(Fmt("Ошибка базы каталога систем (%s): %s", name_.c_str(), sqlite3_errmsg(store_.db_)));
  }
  CatalogueStore& store_;
  std::string name_;
  sqlite3_stmt* stmt_ = nullptr;
};

CatalogueStore::CatalogueStore(const std::string& path) : path_(path) {
  // FULLMUTEX opens the connection in SQLite's serialized threading mode.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle, which carries the message and must be closed;
    // without a handle, allocation failed.
    std::string cause = db_ ? sqlite3_errmsg(db_) : "нет памяти";
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error(Fmt("Не удалось открыть каталог систем \"%s\": %s", path.c_str(), cause.c_str()));
  }
  // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 5000);
  try {
    Migrate();
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

CatalogueStore::~CatalogueStore() { sqlite3_close(db_); }

void CatalogueStore::Exec(std::string_view name, const char* sql) {
  if (hook_ && name != "rollback") hook_(name);
  char* message = nullptr;
  // sqlite3_exec may leave its own message, which is copied and freed; without one, the
  // connection's message is used.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw Error(Fmt("Ошибка базы каталога систем (%s): %s", std::string(name).c_str(), text.c_str()));
  }
}

// Nested calls join the outer transaction, so a change and what keeps its
// answer or counts it commit together.
template <class F>
auto CatalogueStore::InTransaction(F&& change) {
  // Inside another transaction the change just runs, and its writes commit or roll back with the
  // outer one.
  if (depth_ > 0) return change();
  // IMMEDIATE takes the write lock at the start, so another connection cannot write between the
  // change's reads and its commit.
  Exec("begin", "BEGIN IMMEDIATE");
  ++depth_;
  try {
    auto result = change();
    Exec("commit", "COMMIT");
    --depth_;
    return result;
  } catch (...) {
    --depth_;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void CatalogueStore::Migrate() {
  InTransaction([&] {
    Exec("schema", kSchema);
    int64_t version = 0;
    {
      Statement v(*this, "version", "PRAGMA user_version");
      if (v.Step()) version = v.Int(0);
    }
    // A file from a newer schema is refused rather than written under older rules.
    if (version > kCatalogueSchemaVersion)
      throw Error(Fmt("Каталог систем \"%s\" создан более новой версией программы", path_.c_str()));
    // kSchema's IF NOT EXISTS lets it run on every open, but kAccounts uses plain CREATE and
    // ALTER. It therefore runs only while user_version is below 1, in the same transaction as its
    // last statement, which sets the version to 1.
    if (version < 1) {
      Exec("accounts", kAccounts);
      // The secret is created once, together with the upgrade.
      Statement s(*this, "secret", "INSERT INTO settings (name, value) VALUES ('secret', ?)");
      s.BindBlob(1, RandomBytes(kAccountSecretBytes)).Step();
    }
    Statement s(*this, "secret", "SELECT value FROM settings WHERE name = 'secret'");
    if (s.Step()) secret_ = s.Blob(0);
    // A missing secret or one of the wrong size would leave no key verifiable, so the file is
    // refused.
    if (secret_.size() != kAccountSecretBytes)
      throw Error(Fmt("Каталог систем \"%s\" повреждён: нет секрета ключей", path_.c_str()));
    // InTransaction needs a returned value.
    return 0;
  });
}

std::vector<tSystemInfo> CatalogueStore::List() {
  // Listing reads no clist, only the metadata, ordered by number count and then id.
  Statement s(*this, "list", (std::string("SELECT ") + kColumns + " FROM systems ORDER BY nums, id").c_str());
  std::vector<tSystemInfo> out;
  while (s.Step()) out.push_back(s.Info());
  return out;
}

std::optional<tSystemData> CatalogueStore::Find(int32_t id) {
  Statement s(*this, "find", (std::string("SELECT ") + kColumns + ", clist FROM systems WHERE id = ?").c_str());
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  tSystemData d;
  // Fills the tSystemInfo part from the shared columns, then takes the text from column 13.
  static_cast<tSystemInfo&>(d) = s.Info();
  d.combinations = s.Text(13);
  return d;
}

std::optional<std::string> CatalogueStore::TakeText(int32_t id, int64_t now, const std::string& who) {
  return InTransaction([&]() -> std::optional<std::string> {
    std::optional<std::string> text;
    {
      Statement s(*this, "text", "SELECT clist FROM systems WHERE id = ?");
      s.Bind(1, id);
      if (!s.Step()) return std::nullopt;
      text = s.Text(0);
    }
    // Downloads are counted per whole UTC day; for example, now = 1700000000 falls on day 19675.
    const int64_t day = now / kDay;
    Statement seen(*this, "seen", "INSERT OR IGNORE INTO counted (system, who, day) VALUES (?, ?, ?)");
    seen.Bind(1, id).Bind(2, std::string_view(who).substr(0, kMaxWho)).Bind(3, day).Step();
    if (sqlite3_changes(db_) == 0) return text;  // counted today already: nothing written
    Statement u(*this, "count", "UPDATE systems SET downloads = downloads + 1, last_download = ? WHERE id = ?");
    // The count and the last download time change only on the first take per system, who and day.
    u.Bind(1, now).Bind(2, id).Step();
    Statement old(*this, "forget", "DELETE FROM counted WHERE day < ?");
    // Marks older than yesterday are dropped, so for day 19675 only the marks of days 19674 and
    // 19675 remain.
    old.Bind(1, day - 1).Step();
    return text;
  });
}

int32_t CatalogueStore::Save(const tSystemData& d) {
  return InTransaction([&]() -> int32_t {
    // Parameters 1 to 11 are the same for insert and update, and account 0 is stored as NULL.
    auto bindFields = [&](Statement& s) {
      s.Bind(1, d.numberCount).Bind(2, d.blockLength).Bind(3, d.combinationCount).Bind(4, d.title).Bind(5, d.author);
      s.Bind(6, d.ownerMail).Bind(7, d.description).Bind(8, d.created).Bind(9, d.url).Bind(10, d.combinations);
      s.BindAccount(11, d.ownerAccount);
    };
    // An id of 0 or less inserts a new row, and its downloads and last_download take their column
    // defaults of 0.
    if (d.id <= 0) {
      Statement s(*this, "insert",
                  "INSERT INTO systems (nums, olap, csize, title, author, owner, descr, created, url, clist, account)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      bindFields(s);
      s.Step();
      int64_t id = sqlite3_last_insert_rowid(db_);
      // An id beyond int32 range throws, and the insert is rolled back with it.
      if (id <= 0 || id > INT32_MAX) throw Error("Каталог систем переполнен");
      return int32_t(id);
    }
    // The update leaves downloads and last_download alone, so the counts survive a new version.
    Statement s(*this, "update",
                "UPDATE systems SET nums = ?, olap = ?, csize = ?, title = ?, author = ?, owner = ?, descr = ?,"
                " created = ?, url = ?, clist = ?, account = ? WHERE id = ?");
    bindFields(s);
    s.Bind(12, d.id);
    s.Step();
    // Exactly one row must change; otherwise the id was unknown.
    if (sqlite3_changes(db_) != 1) throw Error(Fmt("Система #%d не найдена в каталоге", d.id));
    return d.id;
  });
}

bool CatalogueStore::Remove(int32_t id) {
  return InTransaction([&] {
    Statement s(*this, "delete", "DELETE FROM systems WHERE id = ?");
    s.Bind(1, id);
    s.Step();
    // Returns whether a row was deleted; the system's download marks are left to expire.
    return sqlite3_changes(db_) == 1;
  });
}

int32_t CatalogueStore::AddAccount(const std::string& name, const std::string& mail, const std::string& digest,
                                   int64_t now, bool claimByMail) {
  return InTransaction([&]() -> int32_t {
    Statement s(*this, "account", "INSERT INTO accounts (name, mail, digest, created) VALUES (?, ?, ?, ?)");
    s.Bind(1, name).Bind(2, mail).BindBlob(3, digest).Bind(4, now).Step();
    const int64_t id = sqlite3_last_insert_rowid(db_);
    if (id <= 0 || id > INT32_MAX) throw Error("Каталог систем переполнен");
    // Only when claimByMail is set and the e-mail is not blank do unowned systems whose owner
    // e-mail matches become this account's.
    if (claimByMail && !Trim(mail).empty()) {
      // SQLite folds ASCII case only, as the old owner check did for the addresses it met.
      Statement c(*this, "claim",
                  "UPDATE systems SET account = ? WHERE account IS NULL AND owner <> ''"
                  " AND lower(trim(owner)) = lower(trim(?))");
      c.Bind(1, id).Bind(2, mail).Step();
    }
    return int32_t(id);
  });
}

// The mail column is not read.
std::optional<CatalogueAccount> CatalogueStore::FindAccount(int32_t id) {
  Statement s(*this, "find account", "SELECT id, name, digest, created FROM accounts WHERE id = ?");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  CatalogueAccount a;
  a.id = id;
  a.name = s.Text(1).substr(0, 1024);
  a.digest = s.Blob(2).substr(0, 2 * kAccountDigestBytes);  // a wrong length compares unequal
  a.created = s.Int(3);
  return a;
}

bool CatalogueStore::Assign(int32_t system, int32_t account) {
  return InTransaction([&] {
    // The account must exist, while the result tells whether the system did.
    if (!FindAccount(account)) throw Error(Fmt("Пользователь каталога #%d не найден", account));
    Statement s(*this, "assign", "UPDATE systems SET account = ? WHERE id = ?");
    s.Bind(1, account).Bind(2, system).Step();
    return sqlite3_changes(db_) == 1;
  });
}

int32_t CatalogueStore::CountOwned(int32_t account) {
  Statement s(*this, "owned", "SELECT COUNT(*) FROM systems WHERE account = ?");
  s.Bind(1, account);
  // The count is clamped to int32 range.
  return s.Step() ? int32_t(std::min<int64_t>(s.Int(0), INT32_MAX)) : 0;
}

std::optional<std::string> CatalogueStore::Answered(int32_t account, const std::string& request) {
  Statement s(*this, "answered", "SELECT answer FROM answers WHERE account = ? AND request = ?");
  s.Bind(1, account).Bind(2, request);
  if (!s.Step()) return std::nullopt;
  std::string answer = s.Text(0);
  // An overlong stored answer throws instead of being returned.
  if (answer.size() > kMaxAnswer) throw Error("Каталог систем повреждён: слишком длинный сохранённый ответ");
  return answer;
}

// Runs the change at most once per account and request. The lookup, the change and the stored
// answer share one transaction, so a repeat on another connection waits for the write lock and
// then finds the answer. A change that throws stores nothing.
std::string CatalogueStore::Once(int32_t account, const std::string& request, int64_t now,
                                 const std::function<std::string()>& change) {
  return InTransaction([&]() -> std::string {
    if (auto first = Answered(account, request)) return *first;
    std::string answer = change();
    Statement s(*this, "answer", "INSERT INTO answers (account, request, answer, at) VALUES (?, ?, ?, ?)");
    s.Bind(1, account).Bind(2, request).Bind(3, answer).Bind(4, now).Step();
    Statement old(*this, "expire answers", "DELETE FROM answers WHERE at < ?");
    // Answers older than kAnswerSeconds are purged with each new answer, after which the same
    // request id runs again.
    old.Bind(1, now - kAnswerSeconds).Step();
    return answer;
  });
}

// Checks each window in order and returns the index of the first whose limit is reached; otherwise
// it records one event and returns -1. For example, windows {60, 5} and {3600, 30} with five
// events of this kind and who in the last minute give 0.
int CatalogueStore::Admit(std::string_view kind, std::string_view who, int64_t now, const std::vector<Window>& windows) {
  // who is cut before both the count and the insert, so both use the same text.
  who = who.substr(0, kMaxWho);
  return InTransaction([&]() -> int {
    for (size_t i = 0; i < windows.size(); ++i) {
      Statement c(*this, "events", "SELECT COUNT(*) FROM events WHERE kind = ? AND who = ? AND at > ?");
      // at > now - seconds counts only events strictly inside the window; an event exactly seconds
      // old no longer counts.
      c.Bind(1, kind).Bind(2, who).Bind(3, now - windows[i].seconds);
      if (c.Step() && c.Int(0) >= windows[i].limit) return int(i);  // a refusal is not counted: it grows nothing
    }
    Statement s(*this, "event", "INSERT INTO events (kind, who, at) VALUES (?, ?, ?)");
    s.Bind(1, kind).Bind(2, who).Bind(3, now).Step();
    Statement old(*this, "expire events", "DELETE FROM events WHERE at < ?");
    // Events older than kEventSeconds are purged with each admitted event.
    old.Bind(1, now - kEventSeconds).Step();
    return -1;
  });
}

CatalogueLimits CatalogueStore::Limits() {
  CatalogueLimits limits;
  Statement s(*this, "limits", "SELECT name, value FROM settings WHERE name LIKE 'limit.%'");
  while (s.Step()) {
    const std::string name = s.Text(0);
    const int64_t value = s.Int(1);
    // Unknown names and values outside 1..1000000000 are ignored, so that field keeps its default.
    for (const LimitName& l : kLimitNames)
      if (name == l.name && value >= 1 && value <= 1000000000) limits.*l.field = int32_t(value);
  }
  return limits;
}

void CatalogueStore::SetLimits(const CatalogueLimits& limits) {
  // All limits are written together in one transaction, each replacing its earlier value.
  InTransaction([&] {
    for (const LimitName& l : kLimitNames) {
      Statement s(*this, "set limit", "INSERT OR REPLACE INTO settings (name, value) VALUES (?, ?)");
      s.Bind(1, l.name).Bind(2, limits.*l.field).Step();
    }
    return 0;
  });
}

}  // namespace px
