// The catalogue server as a stranger meets it on the loopback: compressed
// bombs, slow and idle connections, the longest forms, TLS, a kill in the
// middle of writes, and the operator's check and copy.
#include <sqlite3.h>
#include <poll.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include <gtest/gtest.h>

#include "catalogue/service.h"
#include "core/errors.h"
#include "core/text.h"
#include "server/store_tools.h"
#include "tests/catalogue/catalogue_support.h"
#include "tests/server/served_binary.h"
#include "support/paths.h"

namespace px::test {
namespace {

using Clock = std::chrono::steady_clock;

// Durations use the steady clock, so a change to the wall clock during a test cannot make a
// deadline seem to pass or fail.
double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// `bytes` zeros as one gzip member.
std::string GzipZeros(size_t bytes) {
  // The same 1 MiB of zeros is fed in again and again, so `bytes` is rounded up to whole MiB.
  // Window bits 15 + 16 ask zlib for a gzip wrapper rather than a zlib one. For 512 MiB that is
  // 512 passes, and only the last pass, where done + 1 MiB reaches `bytes`, uses Z_FINISH.
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string zeros(1 << 20, '\0'), out;
  char buf[1 << 16];
  for (size_t done = 0; done < bytes; done += zeros.size()) {
    zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
    zs.avail_in = uInt(zeros.size());
    const int flush = done + zeros.size() >= bytes ? Z_FINISH : Z_NO_FLUSH;
    // Output is drained in 64 KiB pieces. A piece filled to the brim means deflate may still hold
    // output, so the loop repeats until a call leaves room in buf.
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buf);
      zs.avail_out = sizeof buf;
      deflate(&zs, flush);
      out.append(buf, sizeof buf - zs.avail_out);
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return out;
}

// This writes only the head of a form POST. Content-Length is stated, but the body is left to the
// caller, so a test can claim a length it never sends. A non-empty `extra` must end in CRLF.
std::string PostHead(const char* path, size_t length, const std::string& extra = "") {
  return Fmt("POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
             "%sContent-Length: %zu\r\n\r\n",
             path, extra.c_str(), length);
}

// The body inflates to 512 MiB but travels as under 1 MiB. VmHWM is read before and after, so its
// growth shows how far the server inflated before refusing.
TEST(CatalogueTransport, AGzipBombIsRefusedWith413WithinTheBodyCeilingOfMemory) {
  TempDir dir;
  ServerProcess served(dir.File("c.db"), dir.File("log"));
  ASSERT_GT(served.Port(), 0) << served.Log();
  const std::string bomb = GzipZeros(size_t(512) << 20);
  // This guards the premise. If the compressed body were large, a 413 could come from its raw
  // length alone, and decoding would go untested.
  ASSERT_LT(bomb.size(), size_t(1) << 20);

  const long before = served.PeakKb();
  const auto start = Clock::now();
  const int fd = ConnectFrom("127.0.0.1", served.Port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, PostHead(kCatalogueListPath, bomb.size(), "Content-Encoding: gzip\r\n") + bomb));
  ::shutdown(fd, SHUT_WR);
  // The half-close tells the server the body is complete. ReceiveAll then reads until the server
  // closes or the 5 s receive timeout set by ConnectFrom runs out.
  const std::string answer = ReceiveAll(fd);
  ::close(fd);
  // VmHWM never falls, so this difference is the peak reached for this one request, in kB.
  const long grown = served.PeakKb() - before;
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer.substr(0, 200);
  EXPECT_LT(SecondsSince(start), 5.0);
  // The ceiling of a decoded body, with room for the sanitizers' shadow and
  // the inflater's buffers; the whole bomb is 512 MB.
  EXPECT_LT(grown * 1024, long(kCatalogueMaxRequest) + long(kCatalogueMaxRequest) / 4 + (8 << 20)) << grown << " kB";
  // The figure is printed on every run, so the margin under the ceiling can be watched even when
  // the test passes.
  std::printf("[ figures  ] gzip bomb: peak RSS grew by %ld kB (ceiling %zu kB)\n", grown, kCatalogueMaxRequest >> 10);

  // The server goes on serving, and a request past the ceiling by its length alone is refused unread.
  HttpCatalogue catalogue(served.Url());
  // A normal request after the bomb shows the server survived it, before the length-only check
  // follows.
  EXPECT_NO_THROW(catalogue.FetchList({}));
  const int big = ConnectFrom("127.0.0.1", served.Port());
  // Only the head is sent. A 413 while the body is still owed shows that the declared length alone
  // decided the refusal.
  ASSERT_TRUE(SendAll(big, PostHead(kCataloguePutPath, kCatalogueMaxRequest + 1)));
  const std::string refused = ReceiveAll(big);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 413")) << refused;
  ::close(big);
  // Log fields are tab-separated, so the status is searched as a field bounded by tabs.
  EXPECT_NE(served.Log().find("\t413\t"), std::string::npos) << served.Log();
}

TEST(CatalogueTransport, TwoHundredSlowConnectionsFromOneAddressDoNotDelayAnother) {
  TempDir dir;
  ServedCatalogue served(dir.File("c.db"));
  HttpCatalogue catalogue(served.Url());
  const OnlineIdentity ivan = RegisterOnlineIdentity(catalogue, {"Иван", "ivan@x.ru", ""});
  ASSERT_EQ(catalogue.SaveSystem(SampleSystem(6, 3, "шестёрка", ivan), ivan), 1);

  // Half say nothing, half send a request a byte at a time; all from 127.0.0.2.
  std::vector<int> slow;
  for (int i = 0; i < 200; ++i) {
    const int fd = ConnectFrom("127.0.0.2", served.port);
    ASSERT_GE(fd, 0) << "no connection from 127.0.0.2 (" << i << ")";
    // Each odd connection holds a head cut off mid-header. Every round below adds one byte to it.
    if (i % 2) SendAll(fd, "POST /scripts/sys_getlist.php HTTP/1.1\r\nHo");
    slow.push_back(fd);
  }
  // This gives the server time to accept or refuse all 200 connections before any timing starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  double worst = 0;
  for (int round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    auto list = catalogue.FetchList({});
    worst = std::max(worst, SecondsSince(start));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1u);
    // Each round sends one more byte on every trickling connection. MSG_DONTWAIT keeps a refused,
    // closed or full socket from stalling the loop.
    for (size_t i = 1; i < slow.size(); i += 2) ::send(slow[i], "s", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_LT(worst, 1.0);
  std::printf("[ figures  ] list under 200 slow connections: worst of 3 %.3f s\n", worst);
  for (int fd : slow) ::close(fd);
  // The cap was what held them: the connections past it were refused, and logged.
  const std::string log = served.LogWith("127.0.0.2\t-\t-\t-\t503");
  EXPECT_NE(log.find("127.0.0.2\t-\t-\t-\t503"), std::string::npos) << log;
}

// The limits are shrunk to 400 ms idle, 800 ms for the head and 2 connections per address, so each
// deadline can be measured in a few seconds.
TEST(CatalogueTransport, SlowAndIdleConnectionsAreCutAtTheirDeadlines) {
  TempDir dir;
  ServerLimits limits = CatalogueServerLimits();
  limits.idle = std::chrono::milliseconds(400);
  limits.head = std::chrono::milliseconds(800);
  limits.perAddress = 2;
  ServedCatalogue served(dir.File("c.db"), limits);

  // Seconds until the server answers or closes.
  auto closedAfter = [&](bool trickle) {
    const int fd = ConnectFrom("127.0.0.1", served.port);
    const auto start = Clock::now();
    // The loop polls up to 50 times for 100 ms each, about 5 s in all. POLLIN turns true on an
    // answer or a close, so the elapsed time is the server's deadline. With trickle set, one byte
    // goes out before each poll, so the connection is never idle but its head is never finished.
    for (int i = 0; i < 50; ++i) {
      if (trickle) ::send(fd, "P", 1, MSG_NOSIGNAL);
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) break;
    }
    const double seconds = SecondsSince(start);
    ::close(fd);
    return seconds;
  };
  const double idle = closedAfter(false);
  // The idle cut should come near 400 ms. It must exceed 0.3 s, so it is not immediate, and stay
  // under 1.5 s to leave slack.
  EXPECT_GT(idle, 0.3);
  EXPECT_LT(idle, 1.5);
  const double slow = closedAfter(true);
  // A trickling client is not idle, so it should last until the 800 ms head deadline instead.
  EXPECT_GT(slow, 0.7);
  EXPECT_LT(slow, 2.5);

  // Over the cap of one address the third connection is refused at once,
  // once the server has taken the first two (a loaded machine may be slow
  // to: the check is repeated for a while, the two held open all along).
  const int a = ConnectFrom("127.0.0.1", served.port), b = ConnectFrom("127.0.0.1", served.port);
  bool refused = false;
  // The check is tried up to 20 times, 100 ms apart, and the loop ends at the first 503.
  for (int attempt = 0; attempt < 20 && !refused; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int c = ConnectFrom("127.0.0.1", served.port);
    // If ConnectFrom failed, recv on -1 gives an empty answer, which simply counts as not refused.
    refused = ReceiveAll(c).starts_with("HTTP/1.1 503");
    ::close(c);
  }
  EXPECT_TRUE(refused);
  for (int fd : {a, b}) ::close(fd);
}

std::string MakeCertificate(const TempDir& dir) {
  const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1"
                          " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                          dir.File("key.pem") + "' -out '" + dir.File("cert.pem") + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0 ? dir.File("cert.pem") : std::string();
}

TEST(CatalogueTransport, TheTwelveNumberWheelPublishesAndReadsBackOverHttpAndHttps) {
  TempDir dir;
  const OnlineIdentity me{"Иван", "ivan@x.ru", ""};
  const tSystemData wheel = SampleSystem(12, 792, "колесо на 12", me);
  // The wheel's save form must exceed 8192 bytes, so this test covers a long form.
  ASSERT_GT(FormBody(SystemCatalogue::SaveFields(wheel, false, me, "request-0001")).size(), 8192u);

  // The embedded store is the reference that the text read back over HTTP is compared with.
  EmbeddedCatalogue embedded(Env::Real(), dir.File("embedded.db"));
  const int32_t local = embedded.SaveSystem(wheel, me);
  ASSERT_GT(local, 0);

  ServedCatalogue plain(dir.File("plain.db"));
  HttpCatalogue overHttp(plain.Url());
  const int32_t id = overHttp.SaveSystem(wheel, RegisterOnlineIdentity(overHttp, me));
  ASSERT_GT(id, 0);
  EXPECT_EQ(overHttp.FetchSystemText(id), wheel.combinations);
  EXPECT_EQ(overHttp.FetchSystemText(id), embedded.FetchSystemText(local));

  const std::string cert = MakeCertificate(dir);
  ASSERT_FALSE(cert.empty()) << "openssl did not make a certificate";
  ServerLimits limits = CatalogueServerLimits();
  std::ostringstream log;
  // The TLS server runs in this process rather than as the child binary. Its certificate and key
  // must be set before it binds and listens.
  CatalogueServer tls(dir.File("tls.db"), log, limits);
  tls.UseTls(cert, dir.File("key.pem"));
  const int port = tls.BindAnyPort("127.0.0.1");
  std::thread serving([&] { tls.Listen(); });
  while (!tls.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string url = "https://127.0.0.1:" + std::to_string(port);

  ::setenv("PENTALUX_CATALOGUE_CA", cert.c_str(), 1);
  {
    // With PENTALUX_CATALOGUE_CA pointing at the certificate, this client is expected to trust the
    // server. Its scope ends before the variable is unset.
    HttpCatalogue trusting(url);
    const int32_t secure = trusting.SaveSystem(wheel, RegisterOnlineIdentity(trusting, me));
    EXPECT_GT(secure, 0);
    EXPECT_EQ(trusting.FetchSystemText(secure), wheel.combinations);
  }
  ::unsetenv("PENTALUX_CATALOGUE_CA");
  // Without the authority the certificate is refused: nothing is sent.
  HttpCatalogue stranger(url);
  EXPECT_THROW(stranger.FetchList(me), Error);
  // Plain HTTP to the HTTPS port gets no answer either.
  HttpCatalogue wrongScheme("http://127.0.0.1:" + std::to_string(port));
  // A 1 s read timeout bounds the wait, because the TLS port never answers plain HTTP.
  wrongScheme.Client().SetReadTimeoutMs(1000);
  EXPECT_THROW(wrongScheme.FetchList(me), Error);
  tls.Stop();
  serving.join();
  // Only the trusting client's system reached tls.db; the refused attempts wrote nothing.
  EXPECT_EQ(CatalogueStore(dir.File("tls.db")).List().size(), 1u);
}

TEST(CatalogueTransport, AKilledServerLosesNoAcknowledgedWriteAndACopyTakenMeanwhileIsWhole) {
  TempDir dir;
  const std::string db = dir.File("c.db");
  {
    // Four writers on one address, as fast as they can: past a stranger's limits.
    CatalogueStore store(db);
    // Every limit is raised to a billion, so four writers on one address can save thousands of
    // systems without meeting a rate or account cap.
    CatalogueLimits open;
    open.changesPerAccountHour = open.changesPerAddressMinute = open.changesPerAddressHour = 1000000000;
    open.systemsPerAccount = 1000000000;
    store.SetLimits(open);
  }
  // The server runs as a child process, so SIGKILL later ends it without any shutdown path of its
  // own.
  ServerProcess served(db, dir.File("log"));
  ASSERT_GT(served.Port(), 0) << served.Log();

  std::mutex mutex;
  std::vector<std::pair<int32_t, std::string>> acknowledged;
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      HttpCatalogue catalogue(served.Url());
      OnlineIdentity writer;
      try {
        writer = RegisterOnlineIdentity(catalogue, {Fmt("Писатель %d", w), Fmt("w%d@x.ru", w), ""});
      } catch (const Error& e) {
        ADD_FAILURE() << e.what();
        return;
      }
      // Each writer saves up to 5000 systems, with sizes varying by i. An id is recorded only
      // after a save returned, so acknowledged holds exactly the writes the server confirmed.
      for (int i = 0; !stop && i < 5000; ++i) {
        const std::string title = Fmt("система %d-%d", w, i);
        try {
          const int32_t id = catalogue.SaveSystem(SampleSystem(6 + i % 4, 1 + i % 5, title, writer), writer);
          std::lock_guard lock(mutex);
          acknowledged.emplace_back(id, title);
        } catch (const Error&) {
          // After stop, an error comes from the killed server and ends the writer. Before stop, a
          // failed save is skipped and the next is tried.
          if (stop) return;
        }
      }
    });
  auto count = [&] {
    std::lock_guard lock(mutex);
    return acknowledged.size();
  };
  // Writes that stop coming fail the test instead of holding it.
  auto awaitWrites = [&](size_t n) {
    // The wait polls every 5 ms for up to 60 s, then reports whether n writes arrived.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (count() < n && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return count() >= n;
  };
  // The writers must be stopped and joined before FAIL returns, because their lambdas refer to
  // this test's locals.
  if (!awaitWrites(100)) {
    stop = true;
    for (auto& t : writers) t.join();
    FAIL() << "the writers stopped at " << count() << " writes";
  }
  // The backup runs while writers continue. beforeCopy is a lower bound on what the copy must
  // hold.
  const size_t beforeCopy = count();
  EXPECT_EQ(RunToEnd({px::test::CatalogueServerPath(), "--db", db, "--backup", dir.File("copy.db")}, dir.File("backup.out")),
            0)
      << FileText(dir.File("backup.out"));
  // Another 100 acknowledged writes show the server kept writing through the backup before it is
  // killed.
  EXPECT_TRUE(awaitWrites(beforeCopy + 100)) << count();
  // The kill comes before stop is set, so writers are mid-request. Saves in flight fail rather
  // than being acknowledged.
  served.Kill(SIGKILL);
  stop = true;
  for (auto& t : writers) t.join();

  // The check runs on the file exactly as the kill left it.
  EXPECT_EQ(RunToEnd({px::test::CatalogueServerPath(), "--db", db, "--check"}, dir.File("check.out")), 0)
      << FileText(dir.File("check.out"));
  CatalogueStore store(db);
  for (const auto& [id, title] : acknowledged) {
    auto found = store.Find(id);
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(found->title, title);
  }
  EXPECT_EQ(RunToEnd({px::test::CatalogueServerPath(), "--db", dir.File("copy.db"), "--check"}, dir.File("check2.out")), 0)
      << FileText(dir.File("check2.out"));
  // The check is at least, not equal, because writes kept arriving while the copy was taken.
  EXPECT_GE(CatalogueStore(dir.File("copy.db")).List().size(), beforeCopy);
}

TEST(CatalogueTransport, TheCheckFindsABrokenRuleAndADamagedFile) {
  TempDir dir;
  const std::string db = dir.File("c.db");
  {
    EmbeddedCatalogue catalogue(Env::Real(), db);
    for (int i = 0; i < 40; ++i) catalogue.SaveSystem(SampleSystem(8, 20, Fmt("система %d", i), {"Иван", "i@x.ru", ""}),
                                                 {"Иван", "i@x.ru", ""});
  }
  // A clean file gives an empty list of findings.
  EXPECT_TRUE(CheckCatalogueFile(db).empty());
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  // Two rows now break rules that the check knows: row 2's csize no longer matches its rows, and
  // row 3's nums is set to 40.
  ASSERT_EQ(sqlite3_exec(raw, "UPDATE systems SET csize = csize + 1 WHERE id = 2; UPDATE systems SET nums = 40 WHERE id = 3",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  // Exit code 1 means the check found problems; the messages name each system.
  EXPECT_EQ(RunToEnd({px::test::CatalogueServerPath(), "--db", db, "--check"}, dir.File("out")), 1);
  const std::string out = FileText(dir.File("out"));
  EXPECT_NE(out.find("система #2: количество строк не равно указанному"), std::string::npos) << out;
  EXPECT_NE(out.find("система #3: количество чисел вне диапазона"), std::string::npos) << out;

  // Pages overwritten in the middle of the file.
  {
    std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
    // The junk starts 100 bytes into the second 4 KiB of the file, and its 3000 bytes stay within
    // that 4 KiB.
    f.seekp(4096 + 100);
    const std::string junk(3000, '\x5a');
    f.write(junk.data(), std::streamsize(junk.size()));
  }
  EXPECT_EQ(RunToEnd({px::test::CatalogueServerPath(), "--db", db, "--check"}, dir.File("out")), 1) << FileText(dir.File("out"));
  // A missing file is reported, and the check must not create it.
  EXPECT_EQ(RunToEnd({px::test::CatalogueServerPath(), "--db", dir.File("missing.db"), "--check"}, dir.File("out")), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.db")));
}

TEST(CatalogueTransport, EachRequestIsOneLogLineOfTenFieldsWithoutFormFields) {
  TempDir dir;
  ServedCatalogue served(dir.File("c.db"));
  HttpCatalogue catalogue(served.Url());
  const OnlineIdentity secret = RegisterOnlineIdentity(catalogue, {"Тайный", "secret.mail@example.ru", ""});
  ASSERT_EQ(catalogue.SaveSystem(SampleSystem(6, 3, "шестёрка", secret), secret), 1);
  ASSERT_TRUE(catalogue.FetchList(secret));
  httplib::Client raw("127.0.0.1", served.port);
  // The path contains a raw newline, yet it must still make one log line of ten fields.
  auto bad = raw.Post("/scripts/sys_getdata.php\n", "sys_id=1", "application/x-www-form-urlencoded");
  // The wait is for at least four lines, one for each request made: register, save, list and the
  // bad one.
  const std::string log =
      served.LogWhen([](const std::string& text) { return std::count(text.begin(), text.end(), '\n') >= 4; });
  EXPECT_EQ(log.find("secret.mail"), std::string::npos) << log;
  // The part of the key after its first '-' must not appear anywhere in the log.
  const std::string secretPart = secret.key.substr(secret.key.find('-') + 1);
  EXPECT_EQ(log.find(secretPart), std::string::npos) << log;
  const auto lines = SplitAny(log, "\n", true);
  ASSERT_GE(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_EQ(SplitAny(line, "\t", false).size(), 10u) << line;
  // A line is written when its answer has gone: the next request's line may come first.
  auto lineOf = [&](const std::string& summary) {
    for (const auto& line : lines)
      if (auto fields = SplitAny(line, "\t", false); fields.size() == 10 && fields[9] == summary) return fields;
    ADD_FAILURE() << "no line for " << summary << "\n" << log;
    return std::vector<std::string>(10);
  };
  EXPECT_EQ(lineOf("зарегистрирован пользователь #1")[3], "POST /scripts/sys_putdata.php");
  const auto put = lineOf("добавлена система #1");
  // These tests read field 1 as the address, 2 as the account number, 3 as the method and path,
  // and 5 as the status.
  EXPECT_EQ(put[1], "127.0.0.1");
  EXPECT_EQ(put[2], "1");
  EXPECT_EQ(put[3], "POST /scripts/sys_putdata.php");
  EXPECT_EQ(put[5], "200");
}

}  // namespace
}  // namespace px::test
