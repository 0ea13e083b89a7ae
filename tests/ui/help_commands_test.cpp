/*
 * Drives the Help menu commands of the main window through the shared window fixture: the link
 * commands, the results site, the About message and the update check. Each test writes the
 * configuration before Open, because the commands are shown or hidden from what it holds. Tests
 * then trigger actions and read the captured messages and status panels. The update check runs
 * without blocking the window, so tests pump the event loop through CheckOver until
 * HelpMenu().Checking() turns false. SilentPort keeps a loopback socket open until the fixture is
 * destroyed, which happens after TearDown has closed the window.
 */
#include "ui/help_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <chrono>
#include <string>

#include "catalogue/catalogue_support.h"
#include "core/config.h"
#include "core/download.h"
#include "core/version.h"
#include "server/served_binary.h"
#include "window_fixture.h"

namespace px::test {
namespace {

using Clock = std::chrono::steady_clock;

class HelpCommandsTest : public WindowTest {
 protected:
  // Closing here runs before the fixture's destructor, so the window and any pending check are
  // gone before the silent socket is closed.
  void TearDown() override {
    if (window) Close();
  }
  void Configure(const std::string& global, const std::string& links = "") {
    // Both sections are always written, in this order, with CRLF line ends, so callers pass each
    // key as "Name=value\r\n".
    WriteBytes(ConfigPath(dir.Path()), "[GLOBAL]\r\n" + global + "[Links]\r\n" + links);
  }
  bool Shown(const char* command) const { return window->Commands().Action(command)->isVisible(); }
  // The event loop runs until the check has reported, at most `seconds`.
  bool CheckOver(int seconds = 15) {
    // Events are processed in slices of at most 20 ms, so the end of the check is seen soon after
    // it arrives; the result is false only if the deadline passed first.
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (window->HelpMenu().Checking() && Clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !window->HelpMenu().Checking();
  }
  bool Said(const std::string& part) const {
    // Matches a captured message of any kind by substring, so callers can test for a fragment of a
    // longer text.
    for (const auto& [kind, text] : messages)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }
  // A listening port that takes connections and never answers them.
  int SilentPort() {
    int port = 0;
    // BoundLoopbackSocket fills in the port it bound; the descriptor is kept, so connections stay
    // pending without a reply for the whole test.
    silent_ = BoundLoopbackSocket(port, true);
    return port;
  }
  ~HelpCommandsTest() override {
    // Runs after TearDown, so the window that was waiting on this socket is already closed.
    if (silent_ >= 0) ::close(silent_);
  }

 private:
  // A value of -1 means no socket was opened; only SilentPort sets it.
  int silent_ = -1;
};

TEST_F(HelpCommandsTest, WithoutAddressesTheLinksAndTheUpdateCommandsAreHidden) {
  Open();
  ClearMessages();  // what an empty data folder says at start
  for (const char* link : ui::kLinkCommands) EXPECT_FALSE(Shown(link)) << link;
  EXPECT_FALSE(Shown("CheckUpdate"));
  EXPECT_FALSE(Shown("AutoSelfUpdate"));
  EXPECT_FALSE(window->HelpMenu().Checking());
  ASSERT_TRUE(Shown("OpenLotoSite"));
  EXPECT_TRUE(window->Trigger("OpenLotoSite"));
  // With no ResultsSite configured, the command still shows and falls back to kDefaultResultsSite.
  EXPECT_EQ(desktop->LastOpened(), kDefaultResultsSite);

  EXPECT_TRUE(window->Trigger("About"));
  ASSERT_EQ(messages.size(), 1u);
  const std::string about = messages[0].second;
  // The About text must hold the version and the build in the form "Версия X (B)", plus each of
  // the listed library names.
  EXPECT_NE(about.find(std::string("Версия ") + ProgramVersion() + " (" + ProgramBuild() + ")"), std::string::npos)
      << about;
  for (const char* library : {"Qt ", "libcurl", "zlib", "SQLite", "OpenSSL", "libxlsxwriter"})
    EXPECT_NE(about.find(library), std::string::npos) << library;
}

TEST_F(HelpCommandsTest, TheLinksOfTheConfigurationOpenTheirAddresses) {
  // The spaces around the urlTG value must be trimmed before the address is opened, and urlVK,
  // absent here, stays hidden.
  Configure("ResultsSite=https://results.test\r\n", "urlBlog=https://blog.test/\r\nurlTG= https://t.test \r\n");
  Open();
  EXPECT_TRUE(Shown("urlBlog"));
  EXPECT_TRUE(Shown("urlTG"));
  EXPECT_FALSE(Shown("urlVK"));
  EXPECT_TRUE(window->Trigger("urlTG"));
  EXPECT_EQ(desktop->LastOpened(), "https://t.test");
  EXPECT_TRUE(window->Trigger("OpenLotoSite"));
  EXPECT_EQ(desktop->LastOpened(), "https://results.test");
}

TEST_F(HelpCommandsTest, TheCheckAtStartAndOnRequestTellsNewerAndSame) {
  ServedCatalogue served(dir.File("catalogue.db"));
  served.server.SetLatestVersion({"99.0", "Всё быстрее."});
  Configure("UpdateServer=" + served.Url() + "\r\n");
  const auto start = Clock::now();
  Open();
  // Open must return within 2 seconds while the check is still outstanding, which shows that the
  // check runs alongside the event loop.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "the window never waits for the server";
  EXPECT_TRUE(Shown("CheckUpdate"));
  EXPECT_TRUE(Shown("AutoSelfUpdate"));
  ASSERT_TRUE(CheckOver());
  EXPECT_TRUE(Said(std::string("Вышла новая версия программы: 99.0 (у вас ") + ProgramVersion() + ")")) << messages.size();
  EXPECT_TRUE(Said("Всё быстрее."));
  // Panel 6 of the status line carries the short form of the result.
  EXPECT_EQ(Panel(6), "Вышла новая версия программы");

  ClearMessages();
  // Serving the program's own version makes the answer the single "latest version" message.
  served.server.SetLatestVersion({ProgramVersion(), ""});
  EXPECT_TRUE(window->Trigger("CheckUpdate"));
  EXPECT_FALSE(window->Commands().Action("CheckUpdate")->isEnabled()) << "one check at a time";
  ASSERT_TRUE(CheckOver());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].second, std::string("У вас последняя версия программы (") + ProgramVersion() + ").");
  EXPECT_TRUE(window->Commands().Action("CheckUpdate")->isEnabled());

  // Switched off, the next start asks nothing.
  window->Frame().StoreSetting(&MainSettings::AutoUpdates, false);
  Close();
  ClearMessages();
  served.server.SetLatestVersion({"99.0", ""});
  // The stored AutoUpdates value of false is read at open, so no check starts and no version text
  // appears.
  Open();
  EXPECT_FALSE(window->HelpMenu().Checking());
  EXPECT_FALSE(Said("верси"));
}

TEST_F(HelpCommandsTest, ASilentOrAbsentServerNeitherHoldsTheWindowNorInterrupts) {
  // The address points at the socket that accepts connections but never answers, so the check
  // stays pending.
  Configure("UpdateServer=http://127.0.0.1:" + std::to_string(SilentPort()) + "\r\n");
  auto start = Clock::now();
  Open();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  // The check is still running after Open, which proves the window did not wait for the answer.
  EXPECT_TRUE(window->HelpMenu().Checking());
  // The window is in use while the server keeps silent, and closes without waiting it out.
  ClearMessages();
  EXPECT_TRUE(window->Trigger("About"));
  EXPECT_EQ(messages.size(), 1u);
  start = Clock::now();
  Close();
  // Closing must abandon the pending check rather than wait for a timeout.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));

  // Asked by hand, an unreachable server is a warning; at start only the status line says so.
  ClearMessages();
  // Port 1 on loopback is expected to have no listener, so the check ends quickly with a
  // connection failure.
  Configure("UpdateServer=http://127.0.0.1:1\r\n");
  Open();
  ASSERT_TRUE(CheckOver());
  // At start the failure shows no message, only the status panel.
  EXPECT_FALSE(Said("проверить обновления"));
  EXPECT_EQ(Panel(6), "Не удалось проверить обновления");
  ClearMessages();
  EXPECT_TRUE(window->Trigger("CheckUpdate"));
  ASSERT_TRUE(CheckOver());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "warning");
  // rfind at position 0 is a prefix test: the warning starts with the failure text, and the
  // connection error's details follow it.
  EXPECT_EQ(messages[0].second.rfind("Не удалось проверить обновления: Не удалось соединиться", 0), 0u)
      << messages[0].second;
}

}  // namespace
}  // namespace px::test
