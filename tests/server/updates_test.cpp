/*
 * Tests the update check from version comparison up to the whole exchange with the real server
 * binary. Version strings are compared part by part, answers are formatted and parsed as text, and
 * the notes file the server reads is bounded and must be text. The end-to-end tests start the
 * binary through ServerProcess, passing the announced version and notes as extra flags.
 * BoundLoopbackSocket supplies two kinds of port: one released at once, so connections are
 * refused, and one listening but never answering, so a check waits until its timeout or a cancel
 * flag ends it.
 */
#include "catalogue/updates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/env.h"
#include "core/errors.h"
#include "server/served_binary.h"
#include "support/temp_dir.h"

namespace px::test {
namespace {

using Clock = std::chrono::steady_clock;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A port of the loopback that refuses connections: bound once, then let go.
int ClosedPort() {
  // Port stays 0 if binding fails. Otherwise the socket is closed at once, so nothing listens
  // there.
  int port = 0;
  ::close(BoundLoopbackSocket(port, false));
  return port;
}

TEST(Updates, VersionsCompareNumberByNumber) {
  // Missing parts count as equal to zero, so 1.0.0 equals 1.0. 1.9 below 1.10 shows that numbers
  // are compared, not strings.
  EXPECT_EQ(CompareVersions("1.0.0", "1.0"), 0);
  EXPECT_EQ(CompareVersions("1.9", "1.10"), -1);
  EXPECT_EQ(CompareVersions("2", "1.99.99"), 1);
  EXPECT_EQ(CompareVersions("1.2.3.4", "1.2.3.5"), -1);
  // Each malformed input yields an empty optional rather than a result. The cases include empty
  // parts, letters, a sign, a trailing space, a prefix, five parts and a seven-digit part.
  for (const char* bad : {"", "1.", ".1", "a.b", "1.2.3.4.5", "1..2", "-1", "1234567", "1.2 ", "v1.0"})
    EXPECT_FALSE(CompareVersions(bad, "1.0").has_value()) << bad;
}

TEST(Updates, AnAnswerReadsBackAndAStrangersAnswerIsRefused) {
  const VersionAnnouncement full{"1.4.0", "Быстрее фильтры.\n\n- описания методов"};
  // Formatting then parsing gives back the same version and notes, blank lines within the notes
  // included.
  EXPECT_EQ(ParseVersionAnswer(FormatVersionAnswer(full)), full);
  EXPECT_EQ(ParseVersionAnswer(FormatVersionAnswer({"2.0", ""})), (VersionAnnouncement{"2.0", ""}));
  // CRLF line ends are accepted, and the notes lose their trailing line end.
  EXPECT_EQ(ParseVersionAnswer("Версия: 3.1\r\n\r\nНовое\r\n"), (VersionAnnouncement{"3.1", "Новое"}));
  // A full kMaxVersionAnswer of notes plus the head line exceeds the limit.
  std::string tooLong = "Версия: 1.0\n\n" + std::string(kMaxVersionAnswer, 'x');
  for (const std::string& bad :
       {std::string(), std::string("Version: 1.0"), std::string("Версия: x.y"), std::string("\nВерсия: 1.0"),
        std::string("Версия: 1.0\n\n\xff"), std::string("Версия: 1.0\n\n\xC0\xAF"),
        std::string("Версия: 1.0\n\n\xED\xA0\x80"), std::string("Версия: 1.0\n\n\xE2\x82"),
        std::string("<html>404</html>"), tooLong}) {
    // Every refused answer throws Error with the same message. The cases are an empty answer,
    // another head word, a bad version, a leading blank line, notes bytes the parser rejects, an
    // HTML page and an answer that is too long.
    try {
      ParseVersionAnswer(bad);
      ADD_FAILURE() << "read: " << bad.substr(0, 40);
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Сервер обновлений прислал непонятный ответ");
    }
  }
}

TEST(Updates, TheNotesFileIsBoundedText) {
  TempDir dir;
  WriteBytes(dir.File("notes.txt"), "Что нового\n");
  EXPECT_EQ(ReadVersionNotes(Env::Real(), "1.1", dir.File("notes.txt")), (VersionAnnouncement{"1.1", "Что нового"}));
  // An empty path means no notes file, which gives the version with empty notes.
  EXPECT_EQ(ReadVersionNotes(Env::Real(), "1.1", ""), (VersionAnnouncement{"1.1", ""}));
  WriteBytes(dir.File("binary.txt"), "\x01\xff\xfe");
  WriteBytes(dir.File("big.txt"), std::string(kMaxVersionAnswer + 1, 'a'));
  // Binary bytes, one byte over kMaxVersionAnswer, a missing file and a version that is not
  // numbers all throw.
  EXPECT_THROW(ReadVersionNotes(Env::Real(), "1.1", dir.File("binary.txt")), Error);
  EXPECT_THROW(ReadVersionNotes(Env::Real(), "1.1", dir.File("big.txt")), Error);
  EXPECT_THROW(ReadVersionNotes(Env::Real(), "1.1", dir.File("missing.txt")), Error);
  EXPECT_THROW(ReadVersionNotes(Env::Real(), "one", dir.File("notes.txt")), Error);
}

TEST(Updates, TheServerAnnouncesAndTheCheckTellsNewerSameAndFailed) {
  TempDir dir;
  WriteBytes(dir.File("notes.txt"), "Проверка ставок вдвое быстрее.\n");
  ServerProcess server(dir.File("c.db"), dir.File("log.txt"),
                       {"--latest-version", "2.5.0", "--notes", dir.File("notes.txt")});
  ASSERT_GT(server.Port(), 0) << server.Log();

  // The URL is given here with a trailing slash and below without one; both reach the
  // announcement.
  const UpdateCheck newer = CheckForUpdate(server.Url() + "/", "2.4.9", 5000);
  ASSERT_EQ(newer.state, UpdateCheck::Newer) << newer.error;
  EXPECT_EQ(newer.latest, (VersionAnnouncement{"2.5.0", "Проверка ставок вдвое быстрее."}));
  const std::string built = UpdateMessage(newer, "2.4.9", false);
  // rfind at position 0 is a prefix test. The message breaks lines with bare CR.
  EXPECT_EQ(built.rfind("Вышла новая версия программы: 2.5.0 (у вас 2.4.9).\r\rЧто нового:\rПроверка ставок", 0), 0u)
      << built;
  EXPECT_TRUE(Has(built, "git pull")) << built;
  // The last flag switches the advice from a source checkout to a package upgrade.
  EXPECT_TRUE(Has(UpdateMessage(newer, "2.4.9", true), "apt install --only-upgrade pentalux"));

  // An equal version, 2.5 read as 2.5.0, and a newer local version all count as Same.
  for (const char* current : {"2.5.0", "2.5", "3.0"}) {
    const UpdateCheck same = CheckForUpdate(server.Url(), current, 5000);
    EXPECT_EQ(same.state, UpdateCheck::Same) << current << ": " << same.error;
  }
  EXPECT_EQ(UpdateMessage(CheckForUpdate(server.Url(), "2.5.0", 5000), "2.5.0", false),
            "У вас последняя версия программы (2.5.0).");
  EXPECT_TRUE(Has(server.Log(), "версия 2.5.0")) << server.Log();

  // A catalogue that announces nothing, and no server at all.
  ServerProcess plain(dir.File("d.db"), dir.File("plain.txt"));
  // A server started without --latest-version answers 404, which the check reports as Failed with
  // the status in its error.
  const UpdateCheck none = CheckForUpdate(plain.Url(), "1.0", 5000);
  EXPECT_EQ(none.state, UpdateCheck::Failed);
  EXPECT_EQ(none.error, "Сервер ответил кодом 404");
  const auto start = Clock::now();
  // A refused connection must fail quickly: well inside 2 s, against a 5000 ms timeout.
  const UpdateCheck refused = CheckForUpdate("http://127.0.0.1:" + std::to_string(ClosedPort()), "1.0", 5000);
  EXPECT_EQ(refused.state, UpdateCheck::Failed);
  EXPECT_TRUE(Has(UpdateMessage(refused, "1.0", false), "Не удалось проверить обновления: Не удалось соединиться"))
      << refused.error;
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST(Updates, ASilentServerFailsTheCheckInItsTimeOrWhenCancelled) {
  // Connections are taken into the backlog and never answered.
  int port = 0;
  const int fd = BoundLoopbackSocket(port, true);
  ASSERT_GE(fd, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port);

  auto start = Clock::now();
  // Connections complete in the kernel backlog, but no reply ever comes, so only the 1000 ms
  // timeout ends this check.
  const UpdateCheck slow = CheckForUpdate(url, "1.0", 1000);
  EXPECT_EQ(slow.state, UpdateCheck::Failed);
  EXPECT_TRUE(Has(slow.error, "Превышено время ожидания")) << slow.error;
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));

  std::atomic<bool> cancel{false};
  // Cancelling after 200 ms against a 30 s timeout, and finishing within 3 s, shows the flag ended
  // the check, not the timeout.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = true;
  });
  start = Clock::now();
  const UpdateCheck cancelled = CheckForUpdate(url, "1.0", 30000, &cancel);
  stopper.join();
  EXPECT_EQ(cancelled.state, UpdateCheck::Failed);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  ::close(fd);
}

TEST(Updates, TheServerRefusesAnAnnouncementItCannotServe) {
  TempDir dir;
  WriteBytes(dir.File("binary.txt"), "\xff\xfe");
  const std::string db = dir.File("c.db");
  // A version that is not numbers, or binary notes given without --listen, ends with exit 2. With
  // --listen, the same notes give exit 1 and the UTF-8 message.
  EXPECT_EQ(RunToEnd({CatalogueServerPath(), "--db", db, "--latest-version", "next"}, dir.File("1.txt")), 2);
  EXPECT_EQ(RunToEnd({CatalogueServerPath(), "--db", db, "--notes", dir.File("binary.txt")}, dir.File("2.txt")), 2);
  EXPECT_EQ(RunToEnd({CatalogueServerPath(), "--db", db, "--listen", "127.0.0.1:0", "--latest-version", "1.0",
                      "--notes", dir.File("binary.txt")},
                     dir.File("3.txt")),
            1);
  EXPECT_TRUE(Has(FileText(dir.File("3.txt")), "должен быть текстом в UTF-8")) << FileText(dir.File("3.txt"));
}

}  // namespace
}  // namespace px::test
