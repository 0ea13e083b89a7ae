// The "Справка" menu past the manual: the lottery's site, the web links of
// the configuration, the update check and "О программе". The check runs on
// a thread of its own, so the window never waits for a server.
#pragma once

#include <QObject>
#include <atomic>
#include <string>
#include <thread>

#include "catalogue/updates.h"
#include "ui/commands.h"

namespace px::ui {

class PageContext;

// The web links' commands, in menu order; their addresses are the keys of
// the same names in section [Links] of the configuration.
inline constexpr const char* kLinkCommands[] = {"urlMainSite", "urlBlog", "urlYT",       "urlAuthText",
                                                "urlVK",       "urlOK",   "urlAuthSite", "urlTG"};

class HelpCommands final : public QObject, public CommandOwner {
  Q_OBJECT
 public:
  explicit HelpCommands(PageContext& context) : context_(context) {}
  // A check under way is cancelled and waited for (about a second at most).
  ~HelpCommands() override;
  void BindCommands(CommandBinder& commands) override;

  // Shows the links and the update commands the configuration has
  // addresses for; the others are hidden, not grey.
  void ShowConfigured(CommandBinder& commands);
  // At start with "Автоматическое обновление" on: a newer version is
  // announced in a box, anything else only in the status line.
  void CheckAtStart();
  bool Checking() const { return thread_.joinable(); }
  // The text "О программе" shows: version, build and the libraries' licences.
  static std::string AboutText(const std::string& caption);

 signals:
  void CheckFinished();

 private:
  void StartCheck(bool quiet);
  void Finish(const UpdateCheck& check, bool quiet);

  PageContext& context_;
  std::string address_;  // of the update server; empty: none
  std::thread thread_;
  std::atomic<bool> cancel_{false};
};

// Whether this program runs from an installed package rather than a build folder.
bool RunsFromPackage();

}  // namespace px::ui
