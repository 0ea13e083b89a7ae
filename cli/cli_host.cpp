/*
 * Host for the headless tool: every message goes to the error stream as plain text, status lines
 * only when verbose, and every question is answered no. Beside it are a Ctrl+C scope that sets a
 * shared flag for commands to poll, a tab-separated row printer, and the lock that claims the data
 * folder through the stakes file.
 */
#include "cli/cli_host.h"

#include <signal.h>

#include <csignal>
#include <ostream>

#include "core/env.h"
#include "core/errors.h"
#include "frame/frame.h"
#include "frame/messages.h"
#include "stakes/stake_store.h"

namespace px::cli {

void CliHost::SetStatusText(const std::string& text) {
  if (verbose_ && !text.empty()) err_ << PlainText(text) << '\n';
}
void CliHost::ShowError(const std::string& text) { err_ << PlainText(text) << '\n'; }
void CliHost::ShowInfo(const std::string& text) { err_ << PlainText(text) << '\n'; }
void CliHost::ShowWarning(const std::string& text) { err_ << PlainText(text) << '\n'; }
// No one can answer here, so a question always takes the no branch.
bool CliHost::AskYesNo(const std::string&) { return false; }

namespace {
// One flag and one saved handler for the whole process, which is why only one scope may exist at a
// time.
volatile std::sig_atomic_t interrupted = 0;
struct sigaction previousAction;

void OnInterrupt(int) { interrupted = 1; }
}  // namespace

InterruptScope::InterruptScope() {
  // Cleared so that a Ctrl+C from an earlier scope does not stop this one.
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // One-shot, so that a run stuck between stop checks can still be killed.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, &previousAction);
}

InterruptScope::~InterruptScope() { sigaction(SIGINT, &previousAction, nullptr); }

bool InterruptScope::Requested() { return interrupted != 0; }

void PrintRow(std::ostream& out, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) out << '\t';
    // A tab or line break inside a cell would break the table.
    for (char c : cells[i]) out << ((c == '\t' || c == '\n' || c == '\r') ? ' ' : c);
  }
  out << '\n';
}

DataFolderLock::DataFolderLock(Context& ctx) {
  // The folder is made first so that the lock file can be opened even in a new data folder.
  ctx.env.MakeDirs(ctx.dataDir);
  try {
    file_ = ctx.env.OpenFile(StakesPath(ctx.dataDir), FileMode::Locked);
  } catch (const std::exception&) {
    // Any failure to open the file locked, whatever its cause, is reported as the exclusive-access
    // message.
    throw Error(kExclusiveAccess);
  }
  // Leftovers are removed only once the lock is held, never under another process.
  RemoveDataLeftovers(ctx.env, ctx.dataDir);
}

DataFolderLock::~DataFolderLock() = default;

void OpenStakesFile(Context& ctx, Host& host, StakeStore& store) { OpenStakesOrThrow(ctx.env, host, ctx.dataDir, store); }

}  // namespace px::cli
