/*
 * Builds a command's frame over the data folder and a session that loads the configuration,
 * archive and registry through it, then resolves statistic codes and checks offsets against the
 * loaded archive.
 */
#include "cli/session.h"

#include "cli/cli_host.h"
#include "core/config.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/text.h"

namespace px::cli {

ToolFrame::ToolFrame(Context& ctx, Host* host)
    : TFormMain(host ? *host : ctx.host, ctx.env, ctx.dataDir, JoinPath(ctx.dataDir, kDataBaseName), {}) {}

// frame is declared first, so it is built before archive, registry and set bind to its parts.
Session::Session(Context& ctx, Host* host)
    : frame(ctx, host),
      archive(frame.Archive()),
      registry(frame.Registry()),
      set(frame.List()) {
  frame.LoadConfiguration(TTemplateMain::Failure::Throw);
  frame.LoadArchive(TTemplateMain::Failure::Throw);
  frame.LoadRegistry(TTemplateMain::Failure::Throw);
}

int Session::MethodOf(const std::string& code) const {
  int i = registry.FindByCode(code);
  if (i < 0) throw Error(Fmt("Метод расчета статистики \"%s\" не найден!", code.c_str()));
  return i;
}

void Session::CheckOffset(int offset) const {
  // The max with 0 covers an empty archive: only offset 0 passes. With 10 draws, 0..9 pass.
  const int max = std::max(archive.Count() - 1, 0);
  if (offset < 0 || offset > max)
    throw Error(Fmt("Некорректное смещение: %d! Допустимые значения: от 0 до %d.", offset, max));
}

}  // namespace px::cli
