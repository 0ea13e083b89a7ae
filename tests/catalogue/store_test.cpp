/*
 * Tests CatalogueStore, the SQLite file behind the catalogue server: how it numbers ids, orders
 * the list, counts downloads, links systems to accounts, keeps rate limits and upgrades old files.
 * SetStatementHook installs a callback that can throw at a named step. DumpFile reads every table
 * through a separate connection, so a test can check that a failed change left the file exactly as
 * before. Other tests reopen the file to show that state persists, build a first-version file by
 * hand, and feed it files that are not databases.
 */
#include "catalogue/store.h"

#include <sqlite3.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "support/temp_dir.h"

namespace px {
namespace {

// Each system has one combination and number count k; the title and owner mail vary so tests can
// tell rows apart and match them to accounts.
tSystemData System(int k, const std::string& title, const std::string& owner) {
  tSystemData d;
  d.numberCount = uint8_t(k);
  d.blockLength = 1;
  d.combinationCount = 1;
  d.title = title;
  d.author = "Автор";
  d.ownerMail = owner;
  d.description = "описание";
  d.created = 1700000000;
  d.url = "http://x.ru";
  d.combinations = "01 02 03 04 05\r\n";
  return d;
}

// Every row of every table, through a connection of its own.
std::string DumpFile(const std::string& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string s;
  for (const char* table : {"systems", "accounts", "answers", "events", "counted", "settings"}) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &st, nullptr), SQLITE_OK);
    s += table;
    s += ":\n";
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        // Each column is read as a blob so its bytes come out whatever its type, and NULL is
        // written as a word so it differs from an empty value.
        const auto* v = sqlite3_column_blob(st, c);
        s += v ? std::string(static_cast<const char*>(v), size_t(sqlite3_column_bytes(st, c))) : "NULL";
        s += "|";
      }
      s += "\n";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return s;
}

TEST(CatalogueStore, NumbersSystemsListsByNumberCountAndCountsDownloads) {
  test::TempDir dir;
  const std::string path = dir.File("c.db");
  {
    CatalogueStore store(path);
    // Ids count up from 1 in the order of saving.
    EXPECT_EQ(store.Save(System(10, "десять", "a@x")), 1);
    EXPECT_EQ(store.Save(System(6, "шесть", "b@x")), 2);
    EXPECT_EQ(store.Save(System(10, "ещё десять", "")), 3);
    auto list = store.List();
    ASSERT_EQ(list.size(), 3u);
    // The list is ordered by number count: the system with 6 numbers (id 2) comes first, then the
    // two with 10 numbers, ids 1 and 3.
    EXPECT_EQ(list[0].id, 2);
    EXPECT_EQ(list[1].id, 1);
    EXPECT_EQ(list[2].id, 3);
    // The first take counts. The second comes 100 seconds later from the same who and does not
    // count. The third names another who and does count, so after reopening the count is 2 and the
    // last download is the third take's time.
    EXPECT_EQ(store.TakeText(1, 1700000500), "01 02 03 04 05\r\n");
    EXPECT_EQ(store.TakeText(1, 1700000600), "01 02 03 04 05\r\n");  // the same who, the same day: once
    EXPECT_EQ(store.TakeText(1, 1700000700, "a:1"), "01 02 03 04 05\r\n");
    // An unknown id gives no text.
    EXPECT_FALSE(store.TakeText(99, 1));
    // A change keeps the download count.
    tSystemData changed = System(10, "десять, новая", "a@x");
    changed.id = 1;
    // Saving with an existing id updates that row in place and returns the same id.
    EXPECT_EQ(store.Save(changed), 1);
    EXPECT_TRUE(store.Remove(3));
    EXPECT_FALSE(store.Remove(3));
    changed.id = 3;
    EXPECT_THROW(store.Save(changed), Error);  // gone
    // Ids are never given again, even after a removal.
    EXPECT_EQ(store.Save(System(7, "семь", "")), 4);
  }
  // The reopened file shows the change kept the creation time, the url and the two counted
  // downloads.
  CatalogueStore reopened(path);
  auto one = reopened.Find(1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->title, "десять, новая");
  EXPECT_EQ(one->downloads, 2);
  EXPECT_EQ(one->lastDownload, 1700000700);
  EXPECT_EQ(one->created, 1700000000);
  EXPECT_EQ(one->url, "http://x.ru");

  // The index by number count is part of the file.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'systems_nums'", -1, &st,
                     nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).find("nums"), std::string::npos);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST(CatalogueStore, AChangeThatFailsInTheMiddleLeavesTheStoreAsItWas) {
  test::TempDir dir;
  const std::string path = dir.File("c.db");
  CatalogueStore store(path);
  store.Save(System(10, "десять", "a@x"));
  store.Save(System(6, "шесть", "b@x"));
  // Two systems, an account and a rate event give the tables rows before the snapshot is taken.
  const int32_t owner = store.AddAccount("Первый", "first@x", std::string(32, 'k'), 1700000000, false);
  store.Admit("change", "ip:1", 1700000000, {{60, 5}});
  const std::string before = DumpFile(path);

  tSystemData changed = System(12, "новая", "a@x");
  changed.id = 1;
  // change runs a Save through Once with a request key, so it also writes the answer tables.
  auto change = [&] { return store.Once(owner, "request-1", 1800000000, [&] { store.Save(changed); return std::string("ok"); }); };
  // Each statement a change runs, and the changes that run it.
  const std::vector<std::pair<std::string, std::vector<std::function<void()>>>> cases = {
      {"insert", {[&] { store.Save(System(8, "восемь", "")); }}},
      {"update", {[&] { store.Save(changed); }, change}},
      {"seen", {[&] { store.TakeText(1, 1800000000, "ip:2"); }}},
      {"count", {[&] { store.TakeText(1, 1800000000); }}},
      {"forget", {[&] { store.TakeText(1, 1800000000); }}},
      {"delete", {[&] { store.Remove(2); }}},
      // register
      {"account", {[&] { store.AddAccount("Второй", "a@x", std::string(32, 'z'), 1800000000, true); }}},
      {"claim", {[&] { store.AddAccount("Второй", "a@x", std::string(32, 'z'), 1800000000, true); }}},
      // rate
      {"events", {[&] { store.Admit("change", "ip:1", 1800000000, {{60, 5}}); }}},
      {"event", {[&] { store.Admit("change", "ip:1", 1800000000, {{60, 5}}); }}},
      {"expire events", {[&] { store.Admit("change", "ip:1", 1800000000, {{60, 5}}); }}},
      {"set limit", {[&] { store.SetLimits({1, 2, 3, 4, 5}); }}},
      // assign
      {"find account", {[&] { store.Assign(2, owner); }}},
      {"assign", {[&] { store.Assign(2, owner); }}},
      // a change and its first answer
      {"answered", {change}},
      {"answer", {change}},
      {"expire answers", {change}},
      {"begin", {[&] { store.Save(System(8, "восемь", "")); }, [&] { store.Remove(2); }, change,
                 [&] { store.AddAccount("Второй", "a@x", std::string(32, 'z'), 1800000000, true); },
                 [&] { store.Assign(2, owner); }, [&] { store.Admit("change", "ip:1", 1800000000, {{60, 5}}); }}},
      {"commit",
       {[&] { store.Save(System(8, "восемь", "")); }, [&] { store.Save(changed); }, [&] { store.TakeText(1, 1800000000); },
        [&] { store.Remove(2); }, change, [&] { store.AddAccount("Второй", "a@x", std::string(32, 'z'), 1800000000, true); },
        [&] { store.Assign(2, owner); }, [&] { store.Admit("change", "ip:1", 1800000000, {{60, 5}}); },
        [&] { store.SetLimits({1, 2, 3, 4, 5}); }}},
  };
  for (const auto& [step, changes] : cases) {
    // The init-capture copies the step name, so the hook holds its own string.
    store.SetStatementHook([step = step](std::string_view name) {
      if (name == step) throw Error("сбой посреди записи");
    });
    for (const auto& change : changes) EXPECT_THROW(change(), Error) << step;
    store.SetStatementHook({});
    // After each case the dump must equal the snapshot, so no partial row, counter or event
    // survives a throw.
    EXPECT_EQ(DumpFile(path), before) << step;
  }
  // After the failures the store works on; a rolled-back insert gives its id back.
  EXPECT_EQ(store.Save(System(8, "восемь", "")), 3);
  EXPECT_EQ(change(), "ok");
  EXPECT_EQ(change(), "ok");  // the first answer again, nothing applied twice
  // The mail here has capitals and a trailing blank, yet registering still claims system 1, and
  // the new account takes the next id after owner.
  EXPECT_EQ(store.AddAccount("Второй", "A@X ", std::string(32, 'z'), 1800000000, true), owner + 1);
  EXPECT_EQ(store.Find(1)->ownerAccount, owner + 1);  // "a@x": the first registration with it claims
  EXPECT_EQ(store.Find(2)->ownerAccount, 0);      // "b@x"
  EXPECT_TRUE(store.Assign(2, owner));
  EXPECT_EQ(store.Find(2)->ownerAccount, owner);
  // Assigning to a missing account throws, while assigning a missing system just returns false.
  EXPECT_THROW(store.Assign(2, 999), Error);
  EXPECT_FALSE(store.Assign(99, owner));
  // The changes that succeeded do reach the file.
  EXPECT_NE(DumpFile(path), before);
}

TEST(CatalogueStore, AnOldFileIsBroughtUpToDateKeepingItsSystemsAndTheirEMails) {
  test::TempDir dir;
  const std::string path = dir.File("old.db");
  {  // The first version's schema and rows, as files made before accounts hold them.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE systems (id INTEGER PRIMARY KEY AUTOINCREMENT, nums INTEGER NOT NULL,"
                           " olap INTEGER NOT NULL, csize INTEGER NOT NULL, title TEXT NOT NULL, author TEXT NOT NULL,"
                           " owner TEXT NOT NULL, descr TEXT NOT NULL, created INTEGER NOT NULL,"
                           " downloads INTEGER NOT NULL DEFAULT 0, last_download INTEGER NOT NULL DEFAULT 0,"
                           " url TEXT NOT NULL, clist TEXT NOT NULL);"
                           "CREATE INDEX systems_nums ON systems(nums);"
                           "INSERT INTO systems (nums, olap, csize, title, author, owner, descr, created, downloads, url, clist)"
                           " VALUES (10, 1, 1, 'старая', 'Автор', ' Ivan@X.ru ', 'о', 1600000000, 7, '', '01 02 03 04 05\r\n');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  CatalogueStore store(path);
  auto old = store.Find(1);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->title, "старая");
  EXPECT_EQ(old->downloads, 7);
  EXPECT_EQ(old->ownerMail, " Ivan@X.ru ");
  EXPECT_EQ(old->ownerAccount, 0);
  // Opening the old file adds a 32-byte secret, and a later open reads the same secret back.
  EXPECT_EQ(store.Secret().size(), 32u);
  const std::string secret = store.Secret();
  EXPECT_EQ(CatalogueStore(path).Secret(), secret);  // made once, with the file

  // A file of a newer version is refused rather than misread.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // A user_version of 9 marks the file as newer than the schema the store writes.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_THROW(CatalogueStore{path}, Error);
}

TEST(CatalogueStore, LimitsAreKeptInTheFileAndCountOnlyWhatTheyAdmit) {
  test::TempDir dir;
  const std::string path = dir.File("c.db");
  {
    CatalogueStore store(path);
    // A new file starts with the default limits.
    EXPECT_EQ(store.Limits().changesPerAddressMinute, CatalogueLimits{}.changesPerAddressMinute);
    store.SetLimits({7, 2, 3, 4, 5});
    // Admit returns -1 when the event fits every window and is recorded, and otherwise returns the
    // index of the first full window. Two events in 60 seconds fill the minute, so the third call,
    // at 1002, gets 0.
    EXPECT_EQ(store.Admit("change", "ip:1", 1000, {{60, 2}, {3600, 3}}), -1);
    EXPECT_EQ(store.Admit("change", "ip:1", 1001, {{60, 2}, {3600, 3}}), -1);
    EXPECT_EQ(store.Admit("change", "ip:1", 1002, {{60, 2}, {3600, 3}}), 0);
    // Counts are kept per address, so ip:2 starts empty.
    EXPECT_EQ(store.Admit("change", "ip:2", 1002, {{60, 2}, {3600, 3}}), -1);  // another address
  }
  CatalogueStore reopened(path);  // a restart keeps what was counted
  EXPECT_EQ(reopened.Limits().changesPerAccountHour, 7);
  EXPECT_EQ(reopened.Limits().systemsPerAccount, 5);
  // At 1030 the minute still holds the events at 1000 and 1001. The refused events at 1002 and
  // 1030 were never recorded.
  EXPECT_EQ(reopened.Admit("change", "ip:1", 1030, {{60, 2}, {3600, 3}}), 0);
  EXPECT_EQ(reopened.Admit("change", "ip:1", 1061, {{60, 2}, {3600, 3}}), -1);  // the minute is over
  // At 1200 the minute is empty, but the hour holds the events at 1000, 1001 and 1061, which fills
  // it, so the answer is 1, the hour window.
  EXPECT_EQ(reopened.Admit("change", "ip:1", 1200, {{60, 2}, {3600, 3}}), 1);   // the hour is not
  // At 4600 the event at 1000 has left the hour, leaving two, so the event is admitted again.
  EXPECT_EQ(reopened.Admit("change", "ip:1", 1000 + 3600, {{60, 2}, {3600, 3}}), -1);
}

TEST(CatalogueStore, AFileThatIsNoDatabaseIsRefused) {
  test::TempDir dir;
  {
    std::FILE* f = std::fopen(dir.File("bad.db").c_str(), "wb");
    // The text is longer than SQLite's 100-byte header, so the open reads a full header that is
    // not SQLite's.
    std::fputs("это не база данных, а текст длиной больше заголовка SQLite...........", f);
    std::fclose(f);
  }
  EXPECT_THROW(CatalogueStore(dir.File("bad.db")), Error);
  // A path in a directory that does not exist is refused as well.
  EXPECT_THROW(CatalogueStore(dir.File("missing/dir/c.db")), Error);
}

}  // namespace
}  // namespace px
