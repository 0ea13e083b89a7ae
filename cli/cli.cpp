/*
 * Entry point of the headless tool. Each Register call adds its subcommands to one CLI11 app and
 * arranges for the chosen one's action to land in `chosen`; after parsing, the data folder is
 * settled and the action runs with a Context. Outcomes become exit codes: 0 for success or help, 2
 * for a parse error, a CommandExit's own code, and 1 for any other exception.
 */
#include "cli/cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "core/env.h"
#include "core/errors.h"

namespace px::cli {

namespace {
std::string ExecutableFolder() {
  std::error_code ec;
  // Linux-only; if the link cannot be read, the current directory is used.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}
}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run(args, out, err, Env::Real());
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Env& env) {
  CLI::App app{"Анализатор статистики лотереи \"Vantora 5\": работа без окна", "pentalux"};
  app.require_subcommand(1);
  std::string dataDir;
  bool verbose = false;
  app.add_option("--data-dir", dataDir, "Каталог данных (по умолчанию каталог программы)");
  app.add_flag("-v,--verbose", verbose, "Показывать ход выполнения");

  Action chosen;
  RegisterDrawCommands(app, chosen);
  RegisterConfigCommands(app, chosen);
  RegisterStatsCommands(app, chosen);
  RegisterCombsCommands(app, chosen);
  RegisterDownloadCommand(app, chosen);
  RegisterStakesCommands(app, chosen);
  RegisterRatingsCommands(app, chosen);
  RegisterScenarioCommands(app, chosen);
  RegisterRunCommands(app, chosen);
  RegisterTablesCommands(app, chosen);
  RegisterLayoutCommands(app, chosen);
  RegisterViewCommands(app, chosen);
  RegisterCardWeekCommands(app, chosen);
  RegisterSystemsCommands(app, chosen);
  RegisterCatalogueCommands(app, chosen);
  RegisterOddsCommand(app, chosen);

  try {
    // CLI11's vector form of parse takes the arguments in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    err << e.what() << '\n';
    return 2;
  }

  // Precedence: --data-dir, then a non-empty PENTALUX_DATA_DIR, then the executable's folder.
  if (dataDir.empty()) {
    const char* fromEnv = std::getenv("PENTALUX_DATA_DIR");
    dataDir = (fromEnv && *fromEnv) ? fromEnv : ExecutableFolder();
  }
  CliHost host(err, verbose);
  Context ctx{env, host, dataDir, out};
  try {
    // The guard covers a parse that left no action.
    if (chosen) chosen(ctx);
  } catch (const CommandExit& e) {
    // Flushing first keeps the command's output ahead of the error message.
    out.flush();
    if (*e.what()) err << PlainText(e.what()) << '\n';
    return e.code;
  } catch (const std::exception& e) {
    out.flush();
    err << PlainText(e.what()) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace px::cli
