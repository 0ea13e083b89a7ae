// The catalogue as a stranger meets it, over the real server on the
// loopback: accounts own systems, keys are checked, e-mails stay inside,
// retried changes apply once, limits hold across a restart, and files from
// before accounts keep their systems.
#include <httplib.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "catalogue/account.h"
#include "catalogue/codec.h"
#include "catalogue/service.h"
#include "core/errors.h"
#include "core/http.h"
#include "support/loopback.h"
#include "tests/catalogue/catalogue_support.h"
#include "support/paths.h"

namespace px::test {
namespace {

// The lambda takes unsigned char so that UTF-8 bytes above 0x7F never reach std::tolower as
// negative values; the result catches an e-mail echoed in any letter case.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Builds the upper-cased e-mail that one pretender sends, which must not pass for the owner's.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

// The systems with their texts and owners: what a stranger must not change.
std::string Systems(const std::string& dbPath) {
  // Opens its own store on the file, so the snapshot reads what is on disk rather than what the
  // server answers.
  CatalogueStore store(dbPath);
  std::string s;
  for (const tSystemInfo& i : store.List()) {
    auto d = store.Find(i.id);
    // One line per system with its fields joined by "|", so any change to title, author, owner,
    // creation time or combinations alters the string compared after the attempts.
    s += std::to_string(i.id) + "|" + d->title + "|" + d->author + "|" + std::to_string(d->ownerAccount) + "|" +
         std::to_string(d->created) + "|" + d->combinations + "\n";
  }
  return s;
}

// Reads the account number out of the key a registration returned; the owners' lookup below maps
// accounts to positions by it.
int32_t AccountOf(const OnlineIdentity& user) { return ParseAccountKey(user.key)->account; }

// Skips the client's answer parsing and returns the body as sent, so answers can be compared byte
// for byte or searched for text.
std::string RawPost(const std::string& url, const char* path, const FormFields& fields) {
  HttpClient client;
  return client.PostForm(url + path, FormBody(fields)).body;
}

TEST(CatalogueAccounts, AStrangerChangesNothingOfTwentyOwnersTwoHundredSystems) {
  TempDir dir;
  ServedCatalogue served(dir.File("c.db"));
  // Twenty-one registrations and two hundred saves all come from the loopback address, which the
  // per-address limits would otherwise stop.
  served.server.Store().SetLimits(RoomyLimits());
  HttpCatalogue catalogue(served.Url());
  std::vector<OnlineIdentity> owners;
  for (int o = 0; o < 20; ++o) {
    owners.push_back(RegisterOnlineIdentity(catalogue, {"Автор " + std::to_string(o), "owner" + std::to_string(o) + "@x.ru", ""}));
    // s % 5 spreads number counts over 10 to 14, and skip = s makes the ten systems of one owner
    // hold different lines.
    for (int s = 0; s < 10; ++s)
      ASSERT_GT(catalogue.SaveSystem(SampleSystem(10 + s % 5, 2, "система " + std::to_string(o * 10 + s), owners.back(), s),
                                     owners.back()),
                0);
  }
  const std::string before = Systems(dir.File("c.db"));
  const OnlineIdentity stranger = RegisterOnlineIdentity(catalogue, {"Чужой", "stranger@x.ru", ""});

  int refused = 0;
  for (const tSystemInfo& info : CatalogueStore(dir.File("c.db")).List()) {
    // Assumes accounts are numbered consecutively in registration order from the first owner; the
    // next assertion checks that mapping for each system.
    const OnlineIdentity& owner = owners[size_t(info.ownerAccount - AccountOf(owners[0]))];
    ASSERT_EQ(info.ownerAccount, AccountOf(owner));
    OnlineIdentity forged = owner;
    // The real account with a random secret of the right length, so only the secret check can
    // refuse it.
    forged.key = FormatAccountKey({AccountOf(owner), RandomBytes(kAccountSecretBytes)});
    const std::vector<OnlineIdentity> pretenders = {
        stranger,                                   // a key of its own
        forged,                                     // the owner's account, a made-up secret
        {owner.name, owner.mail, ""},               // the owner's e-mail, no key
        {owner.name, Upper(owner.mail), ""},        // upper-cased
        {owner.name, "  " + owner.mail + "  ", ""}, // padded with blanks
    };
    tSystemData changed = SampleSystem(info.numberCount, 3, "захвачено", owner);
    changed.id = info.id;
    // Every system meets a delete and a change; each pretender tries both on 40 of them.
    try {
      // Delete takes pretender id % 5 and save takes (id + 1) % 5, so the two tries on one system
      // come from different pretenders; for id 7 the delete is by the bare e-mail and the save by
      // the upper-cased one.
      catalogue.DeleteSystem(info, pretenders[size_t(info.id) % pretenders.size()]);
    } catch (const Error&) {
      ++refused;
    }
    try {
      catalogue.SaveSystem(changed, pretenders[size_t(info.id + 1) % pretenders.size()]);
    } catch (const Error&) {
      ++refused;
    }
  }
  // Each of the 400 calls must throw; the snapshot comparison then shows that none of them changed
  // stored data before failing.
  EXPECT_EQ(refused, 200 * 2);
  EXPECT_EQ(Systems(dir.File("c.db")), before);
  EXPECT_EQ(CatalogueStore(dir.File("c.db")).List().size(), 200u);
  // The owners themselves still can.
  EXPECT_EQ(catalogue.DeleteSystem(CatalogueStore(dir.File("c.db")).List().front(), owners[0]), 0);
}

TEST(CatalogueAccounts, AKeyIsRefusedWithOneMessageWhateverIsWrongWithIt) {
  TempDir dir;
  ServedCatalogue served(dir.File("c.db"));
  HttpCatalogue catalogue(served.Url());
  const OnlineIdentity me = RegisterOnlineIdentity(catalogue, {"Иван", "ivan@x.ru", ""});
  const tSystemData d = SampleSystem(6, 2, "шестёрка", me);
  std::string wrongSecret = me.key;
  // Changes only the last character, so the key keeps its shape and only the secret is wrong.
  wrongSecret.back() = wrongSecret.back() == '0' ? '1' : '0';
  // The other keys are an unknown account with a well-formed secret, a three-letter secret, and
  // 5000 digits with no separator. Every case must start with the same message, so an answer never
  // tells which part was wrong.
  for (const std::string& key : {wrongSecret, std::string("999-") + std::string(64, '0'), std::string("1-xyz"),
                                 std::string(5000, '7')}) {
    try {
      catalogue.SaveSystem(d, {me.name, me.mail, key});
      ADD_FAILURE() << key;
    } catch (const Error& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("Ключ пользователя каталога неверен.")) << e.what();
    }
  }
  try {
    // An empty key is a different case: the caller has not registered, and it gets its own
    // message.
    catalogue.SaveSystem(d, {me.name, me.mail, ""});
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Изменять каталог могут только зарегистрированные пользователи"))
        << e.what();
  }
  EXPECT_TRUE(CatalogueStore(dir.File("c.db")).List().empty());
  // The refusals stored nothing, and the good save still gets id 1.
  EXPECT_EQ(catalogue.SaveSystem(d, me), 1);
  // A registration needs a name and an address.
  EXPECT_THROW(RegisterOnlineIdentity(catalogue, {"", "a@x.ru", ""}), Error);
  EXPECT_THROW(catalogue.Register({"Имя", "не адрес", ""}), Error);
  EXPECT_THROW(catalogue.Register({"Имя<", "a@x.ru", ""}), Error);
}

TEST(CatalogueAccounts, TheEMailIsInNoAnswer) {
  const std::string mail = "Privat.Person@Example.org";
  // The same nine requests go over HTTP and straight into HandleCatalogueRequest, so neither the
  // server's framing nor the handler may add the e-mail.
  for (Way way : {Way::Http, Way::Embedded}) {
    TempDir dir;
    const std::string db = dir.File("c.db");
    std::unique_ptr<ServedCatalogue> served;
    std::vector<std::string> answers;
    auto post = [&](const char* path, const FormFields& fields) {
      std::string body;
      if (way == Way::Http) {
        body = RawPost(served->Url(), path, fields);
      } else {
        CatalogueStore store(db);
        CatalogueRequest r{path, fields, 1700000000, "", true};
        body = HandleCatalogueRequest(store, r).body;
      }
      answers.push_back(body);
      return body;
    };
    // The server is created after the lambda, which holds served by reference and reads it only
    // when called.
    if (way == Way::Http) served = std::make_unique<ServedCatalogue>(db);
    OnlineIdentity me{"Частное Лицо", mail, ""};
    me.key = ParseKeyAnswer(post(kCataloguePutPath, SystemCatalogue::RegisterFields(me)));
    tSystemData d = SampleSystem(7, 3, "семёрка", me);
    // The system carries the owner's e-mail too, so a save or list answer echoing it would fail
    // the checks.
    d.ownerMail = mail;
    const int32_t id = ParseIdAnswer(post(kCataloguePutPath, SystemCatalogue::SaveFields(d, false, me, NewRequestId())));
    ASSERT_EQ(id, 1);
    post(kCatalogueListPath, SystemCatalogue::ListFields(me));
    post(kCatalogueListPath, SystemCatalogue::ListFields({}));
    post(kCatalogueDataPath, {{"sys_id", "1"}, {"acc_key", me.key}});
    d.id = id;
    // Refused requests are checked as well: the e-mail sent by a stranger without a key, a request
    // id of "bad", and a second registration with the same e-mail, followed by the delete. Error
    // answers must not echo the e-mail either.
    post(kCataloguePutPath, SystemCatalogue::SaveFields(d, false, {"Другой", mail, ""}, NewRequestId()));
    post(kCataloguePutPath, SystemCatalogue::SaveFields(d, false, me, "bad"));
    post(kCataloguePutPath, SystemCatalogue::RegisterFields({"Второй", mail, ""}));
    post(kCataloguePutPath, SystemCatalogue::SaveFields(d, true, me, NewRequestId()));
    // Nine answers show that every request went through post and was checked.
    ASSERT_EQ(answers.size(), 9u);
    for (const std::string& a : answers) {
      // Lower-cased so an echo in any case is caught; the local part and the domain are searched
      // for separately so half an address fails too, and the name cl_mail must appear in no
      // answer.
      EXPECT_EQ(Lower(a).find("privat.person"), std::string::npos) << a;
      EXPECT_EQ(Lower(a).find("example.org"), std::string::npos) << a;
      EXPECT_EQ(Lower(a).find("cl_mail"), std::string::npos) << a;
    }
  }
}

TEST(CatalogueAccounts, ARetriedChangeIsAppliedOnceAndAnsweredAsTheFirstTime) {
  TempDir dir;
  const std::string db = dir.File("c.db");
  ServedCatalogue served(db);
  HttpCatalogue catalogue(served.Url());
  const OnlineIdentity me = RegisterOnlineIdentity(catalogue, {"Иван", "ivan@x.ru", ""});
  const OnlineIdentity other = RegisterOnlineIdentity(catalogue, {"Пётр", "petr@x.ru", ""});
  // One form with a fixed request id, sent twice as a client would send it after losing the
  // answer.
  const FormFields publish = SystemCatalogue::SaveFields(SampleSystem(6, 2, "одна", me), false, me, "request-0001");
  const std::string first = RawPost(served.Url(), kCataloguePutPath, publish);
  EXPECT_EQ(ParseIdAnswer(first), 1);
  // The repeat gets the first answer byte for byte and adds no second system.
  EXPECT_EQ(RawPost(served.Url(), kCataloguePutPath, publish), first);
  EXPECT_EQ(CatalogueStore(db).List().size(), 1u);
  // LogWith polls the log up to 500 times, 10 ms apart, until the retry note appears.
  EXPECT_NE(served.LogWith("повтор запроса").find("повтор запроса"), std::string::npos);
  // The id is the account's: another account's same id is its own change.
  EXPECT_EQ(ParseIdAnswer(RawPost(served.Url(), kCataloguePutPath,
                                  SystemCatalogue::SaveFields(SampleSystem(6, 2, "другая", other), false, other,
                                                              "request-0001"))),
            2);
  // A delete retried: the first answer, not "not found".
  tSystemData gone;
  gone.id = 1;
  const FormFields remove = SystemCatalogue::SaveFields(gone, true, me, "request-0002");
  EXPECT_EQ(ParseIdAnswer(RawPost(served.Url(), kCataloguePutPath, remove)), 0);
  EXPECT_EQ(ParseIdAnswer(RawPost(served.Url(), kCataloguePutPath, remove)), 0);
  // A change without a request id is refused.
  EXPECT_THROW(ParseIdAnswer(RawPost(served.Url(), kCataloguePutPath,
                                     SystemCatalogue::SaveFields(SampleSystem(6, 2, "без", me), false, me, ""))),
               Error);

  // The answer lost on the way back: the client sends the same request again.
  Loopback lossy;
  // A proxy on its own loopback port forwards each put to the real server and counts them.
  int puts = 0;
  lossy.server.Post(kCataloguePutPath, [&](const httplib::Request& req, httplib::Response& res) {
    httplib::Client upstream("127.0.0.1", served.port);
    auto answer = upstream.Post(kCataloguePutPath, req.body, "application/x-www-form-urlencoded");
    // The first answer declares 1000 bytes while its provider sends none, so the connection closes
    // after the server has already stored the system.
    if (++puts == 1) {
      res.set_content_provider(1000, "application/octet-stream",
                               [](size_t, size_t, httplib::DataSink&) { return false; });  // cut before the body
      return;
    }
    Send(res, answer->body);
  });
  lossy.Start();
  HttpCatalogue through(lossy.Url());
  const size_t count = CatalogueStore(db).List().size();
  // The client sends the put again, and the second pass through the proxy delivers the server's
  // answer.
  const int32_t id = through.SaveSystem(SampleSystem(8, 2, "через потери", me), me);
  EXPECT_EQ(puts, 2);
  EXPECT_GT(id, 0);
  // Exactly one new system despite two puts shows that the repeat was recognised and not stored
  // again.
  EXPECT_EQ(CatalogueStore(db).List().size(), count + 1);
  EXPECT_EQ(CatalogueStore(db).Find(id)->title, "через потери");
}

TEST(CatalogueAccounts, LimitsRefuseWithClearErrorsKeepAcrossARestartAndDownloadsCountOnce) {
  TempDir dir;
  const std::string db = dir.File("c.db");
  // The server's clock returns now by reference, so adding to now moves the server's time without
  // waiting.
  int64_t now = 1700000000;
  auto served = std::make_unique<ServedCatalogue>(db);
  served->server.SetClock([&] { return now; });
  CatalogueLimits limits = RoomyLimits();
  // Two registrations per address per day: me and other use both, so the third is refused.
  limits.registrationsPerAddressDay = 2;
  served->server.Store().SetLimits(limits);
  HttpCatalogue catalogue(served->Url());
  catalogue.SetChangeAttempts(1);
  // Returns the error text, or an empty string when the call succeeds.
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  const OnlineIdentity me = RegisterOnlineIdentity(catalogue, {"Иван", "ivan@x.ru", ""});
  const OnlineIdentity other = RegisterOnlineIdentity(catalogue, {"Пётр", "petr@x.ru", ""});
  EXPECT_EQ(message([&] { catalogue.Register({"Третий", "c@x.ru", ""}); }),
            "Слишком много регистраций с Вашего адреса: не больше 2 в сутки. Попробуйте завтра.");

  int n = 0;
  // n numbers both the title and the skip, so each published system holds different lines.
  auto publish = [&](const OnlineIdentity& who) {
    ++n;
    return message([&] { catalogue.SaveSystem(SampleSystem(10, 1, "№" + std::to_string(n), who, n), who); });
  };
  limits.changesPerAddressMinute = 3;
  limits.changesPerAddressHour = 5;
  served->server.Store().SetLimits(limits);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(publish(me), "");
  // The limit is per address, so another account from the same address is refused after three
  // saves by me.
  EXPECT_EQ(publish(other), "Слишком много изменений каталога с Вашего адреса: не больше 3 в минуту. Попробуйте позже.");
  now += 61;
  // 61 seconds later the minute is clear. The refused try did not count, since 3 + 2 successes
  // reach the hourly limit of 5 only at the next call.
  EXPECT_EQ(publish(other), "");
  EXPECT_EQ(publish(other), "");
  EXPECT_EQ(publish(other), "Слишком много изменений каталога с Вашего адреса: не больше 5 в час. Попробуйте позже.");
  // A restarted server counts on from its file.
  served.reset();
  served = std::make_unique<ServedCatalogue>(db);
  served->server.SetClock([&] { return now; });
  HttpCatalogue again(served->Url());
  // No limits are set on the new server, yet it refuses at the same hourly limit, so both the
  // limits and the counts were read from the file.
  EXPECT_NE(message([&] { again.SaveSystem(SampleSystem(10, 1, "после", me), me); }).find("не больше 5 в час"),
            std::string::npos);
  // Five systems: three by me and two by other; the refused tries stored nothing.
  EXPECT_EQ(CatalogueStore(db).List().size(), 5u);

  // An hour later the per-address window is clear, and roomy limits leave only the per-account
  // ones in play.
  now += 3600;
  limits = RoomyLimits();
  limits.changesPerAccountHour = 2;
  limits.systemsPerAccount = 7;
  served->server.Store().SetLimits(limits);
  EXPECT_EQ(message([&] { again.SaveSystem(SampleSystem(10, 1, "а", me, 40), me); }), "");
  EXPECT_EQ(message([&] { again.SaveSystem(SampleSystem(10, 1, "б", me, 41), me); }), "");
  // The third change by me within the hour is refused at the limit of 2.
  EXPECT_EQ(message([&] { again.SaveSystem(SampleSystem(10, 1, "в", me, 42), me); }),
            "Слишком много изменений каталога: не больше 2 в час. Попробуйте позже.");
  EXPECT_EQ(message([&] { again.SaveSystem(SampleSystem(10, 1, "г", other, 43), other); }), "");  // each account its own
  now += 3600;
  limits.systemsPerAccount = 5;
  served->server.Store().SetLimits(limits);
  // me now holds 5 systems, three from the first round plus "а" and "б", so a limit of 5 refuses a
  // sixth.
  EXPECT_EQ(message([&] { again.SaveSystem(SampleSystem(10, 1, "д", me, 44), me); }),
            "В каталоге уже 5 Ваших систем: больше добавить нельзя.");

  // Downloads: once a day for each account, or each address without one.
  auto downloads = [&] { return CatalogueStore(db).Find(1)->downloads; };
  // The count is read straight from the file. Five anonymous fetches from one address count once.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(again.FetchSystemText(1).empty());
  EXPECT_EQ(downloads(), 1);
  // me's account counts apart from the address, once for five fetches.
  for (int i = 0; i < 5; ++i) again.FetchSystemText(1, me);
  EXPECT_EQ(downloads(), 2);
  again.FetchSystemText(1, other);
  // A forged key falls back to the address, already counted today, so other's fetch is the only
  // new count, giving 3.
  again.FetchSystemText(1, {"", "", FormatAccountKey({AccountOf(me), RandomBytes(32)})});  // a forged key: the address
  EXPECT_EQ(downloads(), 3);
  // A day later me counts again, but only once for two fetches, giving 4.
  now += 86400;
  again.FetchSystemText(1, me);
  again.FetchSystemText(1, me);
  EXPECT_EQ(downloads(), 4);
}

// A file of the first version, as the code before accounts wrote it.
void MakeOldStore(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The first schema: owner is an e-mail text and there is no account column.
  std::string sql =
      "CREATE TABLE systems (id INTEGER PRIMARY KEY AUTOINCREMENT, nums INTEGER NOT NULL, olap INTEGER NOT NULL,"
      " csize INTEGER NOT NULL, title TEXT NOT NULL, author TEXT NOT NULL, owner TEXT NOT NULL, descr TEXT NOT NULL,"
      " created INTEGER NOT NULL, downloads INTEGER NOT NULL DEFAULT 0, last_download INTEGER NOT NULL DEFAULT 0,"
      " url TEXT NOT NULL, clist TEXT NOT NULL);"
      "CREATE INDEX systems_nums ON systems(nums);";
  // A padded, mixed-case copy of ivan's address, petr's address, and none, for systems 1 to 3.
  const char* owners[] = {" Ivan@X.ru ", "petr@x.ru", ""};
  for (int i = 0; i < 3; ++i)
    sql += "INSERT INTO systems (nums, olap, csize, title, author, owner, descr, created, url, clist) VALUES (6, 0, 2,"
           " 'старая " + std::to_string(i + 1) + "', 'Автор', '" + owners[i] + "', 'о', 1600000000, '', '" +
           Lines(6, 2) + "');";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(CatalogueAccounts, AnOldStoreIsClaimedByMailOnlyInTheUsersOwnFileAndOnAServerByAnAdministrator) {
  TempDir dir;
  const std::string db = dir.File("c.db");
  MakeOldStore(db);
  EmbeddedCatalogue embedded(Env::Real(), db);
  // The single user sees no change: every system is theirs, no key needed.
  auto list = embedded.FetchList({"Иван", "ivan@x.ru", ""});
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  // Before any registration, every system in the old file shows as Own to a keyless identity.
  for (const tSystemInfo& i : *list) EXPECT_EQ(OwnerOf(i), SystemOwner::Own);
  const OnlineIdentity ivan = RegisterOnlineIdentity(embedded, {"Иван", "ivan@x.ru", ""});
  CatalogueStore(db).SetLimits(RoomyLimits());
  EXPECT_EQ(CatalogueStore(db).Find(1)->ownerAccount, AccountOf(ivan));
  EXPECT_EQ(CatalogueStore(db).Find(2)->ownerAccount, 0);
  EXPECT_EQ(CatalogueStore(db).Find(3)->ownerAccount, 0);
  // The first registration claimed them: a second one with the address gets nothing.
  const OnlineIdentity twin = RegisterOnlineIdentity(embedded, {"Двойник", "IVAN@x.ru", ""});
  // The twin's address matches system 1 too, but that system already has an owner.
  EXPECT_EQ(CatalogueStore(db).Find(1)->ownerAccount, AccountOf(ivan));

  // The same file served: only accounts own.
  ServedCatalogue served(db);
  // The server over the same file judges only by account, so the unclaimed systems show as Nobody.
  HttpCatalogue http(served.Url());
  list = http.FetchList(ivan);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(OwnerOf((*list)[0]), SystemOwner::Own);
  EXPECT_EQ(OwnerOf((*list)[1]), SystemOwner::Nobody);
  EXPECT_EQ(OwnerOf((*list)[2]), SystemOwner::Nobody);
  EXPECT_THROW(http.DeleteSystem((*list)[0], twin), Error);
  // On a server an address claims nothing: an old system stays read-only.
  const OnlineIdentity petr = RegisterOnlineIdentity(http, {"Пётр", "petr@x.ru", ""});
  // Registering on the server claims nothing by e-mail, so system 2 stays at account 0.
  EXPECT_EQ(CatalogueStore(db).Find(2)->ownerAccount, 0);
  EXPECT_THROW(http.DeleteSystem((*list)[1], petr), Error);
  EXPECT_THROW(http.DeleteSystem((*list)[1], {"Пётр", "petr@x.ru", ""}), Error);
  EXPECT_TRUE(CatalogueStore(db).Find(2));
  // Until an administrator assigns it (the server's option over the file).
  auto assign = [&](const std::string& args) {
    // Runs the server program over the file with the given arguments, single-quoting the path for
    // the shell and discarding output; returns the exit status, or -1 if the program did not exit
    // normally.
    const int status = std::system((px::test::CatalogueServerPath() + " --db '" + db + "' " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // A missing account exits with 2; an unknown system or unknown account exits with 1 and changes
  // nothing; a valid pair exits with 0.
  EXPECT_EQ(assign("--assign 2"), 2);
  EXPECT_EQ(assign("--assign 99 " + std::to_string(AccountOf(petr))), 1);
  EXPECT_EQ(assign("--assign 2 999"), 1);
  EXPECT_EQ(CatalogueStore(db).Find(2)->ownerAccount, 0);
  EXPECT_EQ(assign("--assign 2 " + std::to_string(AccountOf(petr))), 0);
  EXPECT_EQ(CatalogueStore(db).Find(2)->ownerAccount, AccountOf(petr));
  // The list fetched anew shows system 2 as petr's, after which both he and ivan can delete their
  // own systems.
  EXPECT_EQ(OwnerOf((*http.FetchList(petr))[1]), SystemOwner::Own);
  EXPECT_EQ(http.DeleteSystem((*list)[1], petr), 0);
  EXPECT_FALSE(CatalogueStore(db).Find(2));
  EXPECT_EQ(http.DeleteSystem((*list)[0], ivan), 0);
}

}  // namespace
}  // namespace px::test
