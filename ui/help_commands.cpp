/*
 * Binds the help menu's commands: the "О программе" text, the lottery's site, the web links of the
 * configuration and the update check. Link addresses are read from section [Links] of the
 * configuration at each click, while the update address is read once by ShowConfigured; until then
 * the link and update actions stay hidden. StartCheck runs CheckForUpdate on a worker thread that
 * shares the cancel_ flag with the destructor, and the result comes back to the GUI thread through
 * a queued call to Finish, which joins the thread, reports and emits CheckFinished.
 */
#include "ui/help_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QMetaObject>
#include <exception>
#include <functional>

#include "core/config.h"
#include "core/download.h"
#include "core/ini.h"
#include "core/text.h"
#include "core/version.h"
#include "frame/frame.h"
#include "ui/desktop.h"
#include "ui/page_context.h"

namespace px::ui {

namespace {

// A manual check waits this long for a silent server; the one at start less.
constexpr long kCheckTimeoutMs = 10000;
// The quiet check at start waits half as long as a manual one; both are passed to CheckForUpdate
// as milliseconds.
constexpr long kStartCheckTimeoutMs = 5000;

// Loads the configuration file anew on each call and returns the trimmed value of key command in
// section [Links], or an empty string when the key is absent.
std::string LinkOf(TFormMain& f, const char* command) {
  return Trim(IniFile::Load(f.GetEnv(), ConfigPath(f.DataDir())).ReadString("Links", command, ""));
}

}  // namespace

// The flag is set before the join: the worker checks it after CheckForUpdate returns and then
// skips queuing Finish on an object being destroyed.
HelpCommands::~HelpCommands() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

// Judged only by the executable's folder: any path under /usr/ counts as a package; Finish passes
// this to UpdateMessage.
bool RunsFromPackage() { return QCoreApplication::applicationDirPath().startsWith(QStringLiteral("/usr/")); }

// Lines are separated by "\r" and paragraphs by "\r\r"; version and build come from ProgramVersion
// and ProgramBuild, the Qt version from the compile-time QT_VERSION_STR.
std::string HelpCommands::AboutText(const std::string& caption) {
  return caption + "\r\rАнализатор статистики лотереи: архив тиражей, статистика, фильтры, сценарии, ставки и "
                   "рейтинги.\r\rВерсия " +
         ProgramVersion() + " (" + ProgramBuild() +
         ").\r\rБиблиотеки и их лицензии:\r"
         "Qt " QT_VERSION_STR " — GNU LGPL 3\r"
         "libcurl — лицензия curl (MIT/X)\r"
         "zlib — лицензия zlib\r"
         "SQLite — общественное достояние\r"
         "OpenSSL (libcrypto) — Apache 2.0\r"
         "libxlsxwriter — BSD (2 пункта)";
}

void HelpCommands::BindCommands(CommandBinder& c) {
  PageContext& context = context_;
  TFormMain& f = context.Frame();
  c.Bind("About", [&context, &f] { context.GetHost().ShowInfo(AboutText(f.Caption())); });
  c.Bind("OpenLotoSite", [&context, &f] {
    context.GetDesktop().OpenUrl(LoadResultsSite(f.GetEnv(), ConfigPath(f.DataDir())));
  });
  for (const char* name : kLinkCommands) {
    c.Bind(name, [&context, &f, name] {
      const std::string url = LinkOf(f, name);
      if (!url.empty()) context.GetDesktop().OpenUrl(url);
    });
  }
  // Checking stays true until Finish joins the thread, so the command is grey meanwhile and no
  // second thread is assigned over a joinable one, which would make std::thread terminate the
  // program.
  c.Bind("CheckUpdate", [this] { StartCheck(false); }, [this] { return !address_.empty() && !Checking(); });
  // Until the configuration is read at start, nothing has an address.
  for (const char* name : kLinkCommands) c.Action(name)->setVisible(false);
  for (const char* name : {"CheckUpdate", "AutoSelfUpdate"}) c.Action(name)->setVisible(false);
}

void HelpCommands::ShowConfigured(CommandBinder& c) {
  TFormMain& f = context_.Frame();
  // A configuration that cannot be read was reported when it was loaded: here it only gives no addresses.
  auto quietly = [](const std::function<std::string()>& read) {
    // Any std::exception from reading becomes an empty string, which here means a hidden action or
    // no update address.
    try {
      return read();
    } catch (const std::exception&) {
      return std::string();
    }
  };
  for (const char* name : kLinkCommands)
    c.Action(name)->setVisible(!quietly([&] { return LinkOf(f, name); }).empty());
  address_ = quietly([&] { return LoadUpdateAddress(f.GetEnv(), ConfigPath(f.DataDir())); });
  for (const char* name : {"CheckUpdate", "AutoSelfUpdate"}) c.Action(name)->setVisible(!address_.empty());
}

void HelpCommands::CheckAtStart() {
  // Needs ShowConfigured first; before it address_ is empty and nothing starts.
  if (context_.Frame().Settings().AutoUpdates && !address_.empty()) StartCheck(true);
}

void HelpCommands::StartCheck(bool quiet) {
  // quiet comes from the start-up check: no status text now and, in Finish, a box only for a newer
  // version.
  if (address_.empty() || Checking()) return;
  if (!quiet) context_.GetHost().SetStatusText("Поиск обновлений...");
  cancel_ = false;
  // The thread gets its own copy of the address and reads cancel_ only through the atomic member.
  thread_ = std::thread([this, address = address_, quiet] {
    const UpdateCheck check =
        CheckForUpdate(address, ProgramVersion(), quiet ? kStartCheckTimeoutMs : kCheckTimeoutMs, &cancel_);
    if (cancel_) return;
    // With this as the context object, Finish runs in the object's thread from its event loop; the
    // check result is copied into the queued call.
    QMetaObject::invokeMethod(this, [this, check, quiet] { Finish(check, quiet); }, Qt::QueuedConnection);
  });
  // Refreshes the actions so CheckUpdate turns grey while Checking is true.
  context_.UpdateActions();
}

void HelpCommands::Finish(const UpdateCheck& check, bool quiet) {
  // The worker queued this call as its last step, so the join returns at once and Checking is
  // false before UpdateActions below enables the command again.
  if (thread_.joinable()) thread_.join();
  Host& host = context_.GetHost();
  const std::string text = UpdateMessage(check, ProgramVersion(), RunsFromPackage());
  host.SetStatusText(check.state == UpdateCheck::Newer ? "Вышла новая версия программы"
                     : check.state == UpdateCheck::Same ? "Обновлений нет"
                                                        : "Не удалось проверить обновления");
  // Example: a quiet check with state Same sets only the status "Обновлений нет"; a manual check
  // with Failed also shows a warning box.
  if (check.state == UpdateCheck::Newer || !quiet) {
    if (check.state == UpdateCheck::Failed)
      host.ShowWarning(text);
    else
      host.ShowInfo(text);
  }
  context_.UpdateActions();
  emit CheckFinished();
}

}  // namespace px::ui
