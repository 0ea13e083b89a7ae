// The subcommands of the headless tool, registered on the CLI11 app.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "stakes/systems.h"

namespace CLI {
class App;
}

namespace px {
class Host;
struct MainSettings;
struct RatingEntry;
}  // namespace px

namespace px::cli {

struct Context;
using Action = std::function<void(Context&)>;
// Each register function adds its subcommands; the chosen one stores its
// action in `chosen`, which runs after parsing.
void RegisterDrawCommands(CLI::App& app, Action& chosen);
void RegisterConfigCommands(CLI::App& app, Action& chosen);
void RegisterStatsCommands(CLI::App& app, Action& chosen);
void RegisterCombsCommands(CLI::App& app, Action& chosen);
void RegisterDownloadCommand(CLI::App& app, Action& chosen);
void RegisterStakesCommands(CLI::App& app, Action& chosen);
void RegisterRatingsCommands(CLI::App& app, Action& chosen);
void RegisterScenarioCommands(CLI::App& app, Action& chosen);
void RegisterRunCommands(CLI::App& app, Action& chosen);
void RegisterTablesCommands(CLI::App& app, Action& chosen);
void RegisterLayoutCommands(CLI::App& app, Action& chosen);
// repeats, sums
void RegisterViewCommands(CLI::App& app, Action& chosen);
void RegisterCardWeekCommands(CLI::App& app, Action& chosen);
// systems local, game, import, check
void RegisterSystemsCommands(CLI::App& app, Action& chosen);
// odds: the exact odds of a stake or a number system
void RegisterOddsCommand(CLI::App& app, Action& chosen);
// systems list | refresh | download | publish | delete | identity | build,
// beside any other subcommands of "systems".
void RegisterCatalogueCommands(CLI::App& app, Action& chosen);

// A number system named on the command line: a file's path, or the id of a
// file in the data folder's store. Its number count is `numbers`, else the
// file name's, else its largest position; the lines are five different
// positions of 1..numbers. Anything else throws OperationError "Ошибка
// загрузки комбинаций системы!" with the cause; a missing file or id throws
// Error. The store tells `host` of what it passes over.
struct CommandSystem {
  std::string name;  // the file's name
  int numbers = 0;
  std::vector<SystemLine> lines;
};
CommandSystem LoadCommandSystem(Context& ctx, Host& host, const std::string& system, std::optional<int> numbers);

// The window-state store's main settings; defaults when the file is missing.
MainSettings StoredMainSettings(Context& ctx);
// The mode the rating page was left in; an unusable value means the default.
int EffModeOf(const MainSettings& settings);
int StoredEffMode(Context& ctx);
// The rating as `ratings` prints it: the titles, then one row per entry.
void PrintRatings(std::ostream& out, const std::vector<RatingEntry>& entries, int effMode);

// The command that repairs the stakes file and the rating file (writing
// commands repair what they open) and rebuilds a rating left behind.
inline constexpr const char* kRepairStakesCommand = "pentalux stakes check";
// Every command that shows the rating: when it lacks checked stakes, says
// so on the host and how to rebuild it.
void WarnIfRatingsBehind(Host& host, bool behind);

}  // namespace px::cli
