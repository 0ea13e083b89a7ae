/*
 * Prints the stake rating file as the `ratings` subcommand and holds the rating helpers that the
 * run commands share. Show reads the file without changing it, decodes only whole entries, and
 * prints them in file order with the effectiveness mode from --mode or from the stored settings.
 * It can also write a CSV copy, then warns when the rating is behind, and only after all that
 * fails if the file had a torn tail.
 */
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "core/arith.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/form_settings.h"
#include "core/ini.h"
#include "core/text.h"
#include "cli/session.h"
#include "stakes/ratings.h"

namespace px::cli {

namespace {

struct RatingsArgs {
  std::optional<int> mode;
  std::string exportPath;
};

void Show(Context& ctx, const RatingsArgs& a) {
  // Read only: printing must not sort, rewrite or repair the rating file.
  std::vector<RatingEntry> entries;
  std::string damage;
  const std::string path = RatingsPath(ctx.dataDir);
  // A missing rating file is not an error: the list stays empty and only the titles are printed.
  if (ctx.env.Exists(path)) {
    StatusScope status(ctx.host, "Загрузка файла рейтинга...");
    std::string bytes;
    try {
      bytes = ctx.env.ReadFile(path);
    } catch (const std::exception& e) {
      throw OperationError("Ошибка чтения файла рейтинга!", e.what());
    }
    damage = TornTailText(bytes.size(), kRatingEntrySize);
    // Only whole entries are decoded: a file holding 2 entries plus 3 stray bytes is cut to
    // exactly the bytes of 2 entries.
    DecodeRatingEntries(std::string_view(bytes).substr(0, bytes.size() - bytes.size() % kRatingEntrySize), entries);
  }
  const int mode = a.mode ? *a.mode : StoredEffMode(ctx);
  PrintRatings(ctx.out, entries, mode);
  if (!a.exportPath.empty()) {
    StatusScope status(ctx.host, "Экспорт в CSV-файл...");
    WriteFileAtomic(ctx.env, a.exportPath, RatingsCsvText(entries));
  }
  WarnIfRatingsBehind(ctx.host, RatingsBehind(ctx.env, ctx.dataDir));
  // The damage exit comes last, so the listing, the export and the warning still happen for a torn
  // file.
  if (!damage.empty())
    throw CommandExit(1, Fmt("Файл рейтинга поврежден: %s; для восстановления выполните %s", damage.c_str(),
                             kRepairStakesCommand));
}

}  // namespace

MainSettings StoredMainSettings(Context& ctx) {
  ToolFrame frame(ctx);
  frame.LoadSettings(TTemplateMain::Failure::Throw);
  return frame.Settings();
}

int EffModeOf(const MainSettings& settings) {
  const int mode = settings.RatingsEffMode;
  // Stored values outside 0..2 fall back to the mode of default settings, so a stored 7 prints as
  // the default mode.
  return mode >= 0 && mode <= 2 ? mode : MainSettings{}.RatingsEffMode;
}

int StoredEffMode(Context& ctx) { return EffModeOf(StoredMainSettings(ctx)); }

void PrintRatings(std::ostream& out, const std::vector<RatingEntry>& entries, int effMode) {
  PrintRow(out, RatingTitles());
  for (const RatingEntry& e : entries) PrintRow(out, RatingRow(e, effMode));
}

void WarnIfRatingsBehind(Host& host, bool behind) {
  if (behind)
    host.ShowWarning(Fmt("Рейтинг устарел: в нем учтены не все проверенные ставки; для пересчета выполните %s",
                         kRepairStakesCommand));
}

void RegisterRatingsCommands(CLI::App& app, Action& chosen) {
  auto a = std::make_shared<RatingsArgs>();
  auto* ratings = app.add_subcommand("ratings", "Рейтинг ставок в порядке файла рейтинга");
  ratings->add_option("--mode", a->mode, "Значения эффективности: 0 ожидаемые, 1 абсолютные, 2 относительные")
      ->check(CLI::Range(0, 2));
  ratings->add_option("--export", a->exportPath, "Записать рейтинг в CSV-файл");
  // Parsing only records the action; it runs later with the Context and reads the shared args
  // filled by parsing.
  ratings->callback([&chosen, a] { chosen = [a](Context& c) { Show(c, *a); }; });
}

}  // namespace px::cli
