// `pentalux odds`: the exact odds of a stake of K numbers or of a number
// system against the configured prize table, as the odds window shows them.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "core/arith.h"
#include "core/errors.h"
#include "core/text.h"
#include "stakes/odds.h"

namespace px::cli {

namespace {

struct OddsArgs {
  std::optional<int> numbers;
  std::optional<std::string> system;
};

void Odds(Context& ctx, const OddsArgs& a) {
  if (a.system && a.numbers && (*a.numbers < kDrawSize || *a.numbers > kNumbers))
    throw CommandExit(2, Fmt("Количество чисел системы должно быть от %d до %d", kDrawSize, kNumbers));
  ToolFrame frame(ctx);
  frame.LoadConfiguration(TTemplateMain::Failure::Throw);
  const TConfigData& config = frame.Config().data;

  StakeOdds odds;
  if (a.system) {
    const CommandSystem system = LoadCommandSystem(ctx, ctx.host, *a.system, a.numbers);
    odds = SystemOdds(config, system.lines, system.numbers);
  } else {
    const int k = a.numbers.value_or(kDrawSize);
    // The configuration decides how large a stake may be made, so no larger is priced.
    const int most = config.LargestExtendedStake();
    if (k < kDrawSize || k > most)
      throw CommandExit(2, Fmt("Количество чисел ставки должно быть от %d до %d", kDrawSize, most));
    odds = ExtendedStakeOdds(config, k);
  }
  PrintRow(ctx.out, OddsTitles());
  for (const std::vector<std::string>& row : OddsTable(odds)) PrintRow(ctx.out, row);
}

}  // namespace

void RegisterOddsCommand(CLI::App& app, Action& chosen) {
  auto a = std::make_shared<OddsArgs>();
  auto* odds = app.add_subcommand("odds", "Шансы и ожидаемый выигрыш ставки или числовой системы");
  odds->add_option("--numbers", a->numbers,
                   "Количество чисел ставки (по умолчанию 5) или системы (по умолчанию из имени файла, иначе "
                   "наибольшая позиция)");
  odds->add_option("--system", a->system, "Файл системы или номер системы в каталоге Systems");
  odds->callback([&chosen, a] { chosen = [a](Context& c) { Odds(c, *a); }; });
}

}  // namespace px::cli
