// pentalux systems list | refresh | download | show | publish | change | delete |
// identity | build:
// the systems catalogue without its window, by the same engine operations.
#include <CLI/CLI.hpp>

#include "catalogue/catalogue_list.h"
#include "catalogue/client.h"
#include "catalogue/system_form.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "core/arith.h"
#include "core/config.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/form_settings.h"
#include "core/text.h"
#include "stakes/system_build.h"
#include "stakes/system_check.h"
#include "stakes/systems.h"

namespace px::cli {
namespace {

// This is the file LoadOnlineIdentity and SaveOnlineIdentity use for the author's name, mail and
// key, inside the data folder.
std::string IdentityPath(Context& ctx) { return FormSettingsPath(ctx.dataDir, kDataBaseName); }

// The catalogue, the local store and the rows over one data folder.
struct CatalogueSession {
  // Members initialise in the order they are declared (host, frame, catalogue, list). list's
  // initialiser dereferences both catalogue and frame.Systems(), so both must stay declared above
  // it.
  explicit CatalogueSession(Context& ctx)
      : host(ctx.host),
        frame(ctx),
        catalogue(Open(ctx)),
        list(*catalogue, *frame.Systems(), ctx.env, ctx.host, LoadOnlineIdentity(ctx.env, IdentityPath(ctx))) {}

  // Open is static so that Identity can open a catalogue without the local store and the list.
  // Proxy settings are read from the configuration file before the catalogue opens.
  static std::unique_ptr<SystemCatalogue> Open(Context& ctx) {
    ProxySettings proxy;
    LoadProxySettings(ctx.env, ConfigPath(ctx.dataDir), proxy);
    return OpenSystemCatalogue(ctx.env, ctx.dataDir, proxy);
  }

  void Refresh() {
    // The failure has already been reported on the host, so the command exits with code 1 and an
    // empty message.
    if (!Report(host, list.Refresh())) throw CommandExit(1, "");
  }

  Host& host;
  ToolFrame frame;  // the local store of systems
  std::unique_ptr<SystemCatalogue> catalogue;
  CatalogueList list;
};

// The rows of the list, or only the one with the id.
void PrintList(Context& ctx, const CatalogueList& list, int32_t only = 0) {
  // The header is "ID", then the catalogue's column titles, then "Своя", which marks own systems.
  std::vector<std::string> titles = {"ID"};
  for (const auto& t : CatalogueColumnTitles()) titles.push_back(t);
  titles.push_back("Своя");
  PrintRow(ctx.out, titles);
  for (const CatalogueRow& row : list.Rows()) {
    // only == 0 prints every row. Any other value prints only the row with that id.
    if (only != 0 && row.info.id != only) continue;
    std::vector<std::string> cells = {std::to_string(row.info.id)};
    for (std::string& cell : CatalogueRowTexts(row)) {
      // One row a line: the description's line ends become blanks.
      for (char& c : cell)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
      cells.push_back(std::move(cell));
    }
    // "да" appears only for rows the list reports as SystemOwner::Own; other rows leave the cell
    // blank.
    cells.push_back(list.Owner(row) == SystemOwner::Own ? "да" : "");
    PrintRow(ctx.out, cells);
  }
}

void List(Context& ctx, bool refresh) {
  CatalogueSession s(ctx);
  // A plain list looks only: outdated files are renewed by refresh.
  if (!Report(ctx.host, s.list.Refresh(refresh))) throw CommandExit(1, "");
  PrintList(ctx, s.list);
}

void Download(Context& ctx, const std::vector<int>& ids) {
  CatalogueSession s(ctx);
  // The list is refreshed first so that IndexOf checks the ids against current rows.
  s.Refresh();
  std::vector<int32_t> wanted(ids.begin(), ids.end());
  // Every id is checked before anything downloads, so one unknown id means nothing is downloaded.
  for (int32_t id : wanted)
    if (id <= 0 || s.list.IndexOf(id) < 0) throw CommandExit(1, Fmt("Система #%d не найдена в каталоге", id));
  std::vector<int32_t> written;
  // Only the ids actually written are put into `written`, and only those appear in the table.
  Report(ctx.host, s.list.Download(wanted, &written));
  PrintRow(ctx.out, {"ID", "Файл"});
  for (int32_t id : written)
    PrintRow(ctx.out, {std::to_string(id), SystemFileName(s.list.Rows()[size_t(s.list.IndexOf(id))].info)});
  // The table is printed before the exit. For example, asking for 5 and 9 when only 5 was written
  // prints a row for 5 and then exits with code 1.
  for (int32_t id : wanted)
    if (std::find(written.begin(), written.end(), id) == written.end()) throw CommandExit(1, "");
}

// Both publish and build use this struct. numbers and block are range-checked by their CLI
// options.
struct PublishArgs {
  std::string file, title, descr, url;
  int numbers = 0, block = 0;
};

tSystemData PublishData(Context& ctx, const OnlineIdentity& user, const PublishArgs& a, const std::string& text) {
  tSystemData d;
  // numbers and block are narrowed to uint8_t; their CLI ranges decide whether they fit.
  d.numberCount = uint8_t(a.numbers);
  d.blockLength = uint8_t(a.block);
  d.title = Trim(a.title);
  d.author = user.name;
  d.url = Trim(a.url);
  // The text is parsed as lines of a system of a.numbers numbers. Messages name the file, or the
  // title when there is no file, as with build.
  const auto lines = ParseSystemText(text, a.numbers, a.file.empty() ? d.title : a.file);
  // The combinations are re-serialised from the parsed lines, and the count is the number of
  // lines.
  d.combinations = SystemText(lines);
  d.combinationCount = int32_t(lines.size());
  // With no --descr, the description is the guarantee summary of the lines, checked against
  // a.numbers.
  d.description = a.descr.empty() ? "Гарантии (угадано среди чисел:совпадений): " + GuaranteeSummary(CheckSystem(lines, a.numbers))
                                  : a.descr;
  // created is in whole seconds since the epoch of the environment's clock.
  d.created = std::chrono::duration_cast<std::chrono::seconds>(ctx.env.Now().time_since_epoch()).count();
  // The text is parsed before these checks, so a bad text fails first. A missing title exits with
  // code 2; a missing author exits with code 1 and a hint on how to set one.
  if (d.title.empty()) throw CommandExit(2, "Название системы должно быть указано обязательно!");
  if (Trim(d.author).empty())
    throw CommandExit(1, "Имя автора должно быть указано обязательно! (pentalux systems identity --name ИМЯ --mail АДРЕС)");
  return d;
}

void Publish(Context& ctx, const tSystemData& data) {
  CatalogueSession s(ctx);
  s.Refresh();
  int32_t id = 0;
  // Add puts the new system's id in `id`. A failure has already been reported, so the exit message
  // is empty.
  if (!Report(ctx.host, s.list.Add(data, &id))) throw CommandExit(1, "");
  PrintRow(ctx.out, {"ID", "Название", "Комбинаций"});
  PrintRow(ctx.out, {std::to_string(id), data.title, std::to_string(data.combinationCount)});
}

const CatalogueRow& RowOf(CatalogueSession& s, int id) {
  if (id <= 0 || s.list.IndexOf(id) < 0) throw CommandExit(1, Fmt("Система #%d не найдена в каталоге", id));
  // The returned reference points into list.Rows() and holds only while the list is unchanged.
  return s.list.Rows()[size_t(s.list.IndexOf(id))];
}

// The text of a system; a failed request has shown its box.
std::string TextOf(CatalogueSession& s, const tSystemInfo& info) {
  std::string text;
  // An empty text counts as a failure too, just as a failed request does.
  if (!Report(s.host, s.list.FetchText(info, &text)) || text.empty()) throw CommandExit(1, "");
  return text;
}

// "Свойства": the row, an empty line, then the system's lines.
void Show(Context& ctx, int id) {
  CatalogueSession s(ctx);
  s.Refresh();
  // info is copied, so it stays valid whatever the list does later.
  const tSystemInfo info = RowOf(s, id).info;
  const std::string text = TextOf(s, info);
  // Only the shown system's row is printed; PrintList filters by info.id.
  PrintList(ctx, s.list, info.id);
  ctx.out << '\n';
  PrintRow(ctx.out, {"Комбинация"});
  for (const std::string& line : SplitSystemLines(text)) PrintRow(ctx.out, {line});
}

// The optionals tell "not given" apart from "given empty": for example, --descr "" clears the
// description.
struct ChangeArgs {
  int id = 0;
  std::optional<std::string> title, descr, url, file;
  std::optional<int> block, numbers;
};

// What the dialog does for an own system: the fields given replace the
// system's, a new text goes through the dialog's check, and OK's checks hold.
void Change(Context& ctx, const ChangeArgs& a) {
  CatalogueSession s(ctx);
  s.Refresh();
  const CatalogueRow& row = RowOf(s, a.id);
  // Only systems the list reports as Own can be changed.
  if (s.list.Owner(row) != SystemOwner::Own) throw CommandExit(1, "Вы можете изменять только свои системы!");
  tSystemData d;
  // The base-class assignment copies every tSystemInfo field of the row into d, and the stored
  // text is then fetched on top.
  static_cast<tSystemInfo&>(d) = row.info;
  d.combinations = TextOf(s, row.info);
  if (a.title) d.title = *a.title;
  if (a.descr) d.description = *a.descr;
  if (a.url) d.url = *a.url;
  if (a.block) d.blockLength = uint8_t(*a.block);
  // The stored count is the starting value. A --file replaces it with the count found in the file,
  // and --numbers overrides both. For example, stored 36, file 40 and --numbers 42 gives 42.
  int numbers = d.numberCount;
  if (a.file) {
    SystemTextCheck check;
    try {
      // The file is read up to kSystemReadLimit and converted from CP1251. A failed check exits
      // with code 2 and its message.
      check = CheckSystemCombinations(Cp1251ToUtf8(ctx.env.ReadFile(*a.file, kSystemReadLimit)));
    } catch (const Error& e) {
      throw CommandExit(2, e.what());
    }
    d.combinations = check.text;
    numbers = check.numbers;
  }
  if (a.numbers) numbers = *a.numbers;
  const SystemFormTexts form{d.title, std::to_string(numbers), std::to_string(d.blockLength), d.author,
                             d.description, d.combinations};
  // The form is validated from text fields, as the dialog's OK does, and any fault exits with code
  // 2.
  if (std::optional<SystemFormFault> fault = ValidateSystemForm(form)) throw CommandExit(2, fault->message);
  // numberCount is set only after validation has accepted the count.
  d.numberCount = uint8_t(numbers);
  bool changed = false;
  // A change the list reports as not made also exits with code 1.
  if (!Report(ctx.host, s.list.Change(d, &changed)) || !changed) throw CommandExit(1, "");
  PrintList(ctx, s.list, d.id);
}

void Delete(Context& ctx, int id) {
  CatalogueSession s(ctx);
  s.Refresh();
  if (s.list.IndexOf(id) < 0 || id <= 0) throw CommandExit(1, Fmt("Система #%d не найдена в каталоге", id));
  bool deleted = false;
  // A deletion reported as not done exits with code 1, just as a failed request does.
  if (!Report(ctx.host, s.list.Delete(id, &deleted)) || !deleted) throw CommandExit(1, "");
  PrintRow(ctx.out, {"ID", "Удалена"});
  PrintRow(ctx.out, {std::to_string(id), "да"});
}

struct IdentityArgs {
  std::optional<std::string> name, mail, key;
  bool forget = false;
};

// Without a key held, a name and an e-mail register with the configured
// catalogue; its key is printed this once.
void Identity(Context& ctx, const IdentityArgs& a) {
  OnlineIdentity user = LoadOnlineIdentity(ctx.env, IdentityPath(ctx));
  // The identity as loaded is kept so that the file is written only when name, mail or key
  // actually changed.
  const OnlineIdentity before = user;
  if (a.name) user.name = Trim(*a.name);
  if (a.mail) user.mail = Trim(*a.mail);
  // --forget clears the key before anything else happens, so "--forget --name X" renames without
  // registering.
  if (a.forget) user.key.clear();
  std::string issued;
  try {
    // --key signs in, and its errors exit with code 2. Registration runs only when there is no
    // --key, no --forget, a --name or --mail was given, and no key is held; its errors exit with
    // code 1.
    if (a.key) {
      user = SignInOnlineIdentity(user, *a.key);
    } else if (!a.forget && (a.name || a.mail) && user.key.empty()) {
      std::unique_ptr<SystemCatalogue> catalogue = CatalogueSession::Open(ctx);
      user = RegisterOnlineIdentity(*catalogue, user);
      issued = user.key;
    }
  } catch (const Error& e) {
    throw CommandExit(a.key ? 2 : 1, e.what());
  }
  if (user.name != before.name || user.mail != before.mail || user.key != before.key)
    SaveOnlineIdentity(ctx.env, IdentityPath(ctx), user);
  PrintRow(ctx.out, {"Имя", "Адрес", "Ключ"});
  // A key that is already stored is never printed; only a key issued during this run appears in
  // full.
  PrintRow(ctx.out, {user.name, user.mail, !issued.empty() ? issued : user.key.empty() ? "нет" : "сохранён"});
  if (!issued.empty())
    ctx.host.ShowWarning("Ключ показан один раз: сохраните его, чтобы войти на другом компьютере "
                         "(pentalux systems identity --key КЛЮЧ).");
}

}  // namespace

void RegisterCatalogueCommands(CLI::App& app, Action& chosen) {
  CLI::App* systems = nullptr;
  try {
    // "systems" may already exist from other registrations. get_subcommand throws OptionNotFound
    // when it is missing, and only then is the subcommand created and required to have exactly one
    // subcommand.
    systems = app.get_subcommand("systems");
  } catch (const CLI::OptionNotFound&) {
    systems = app.add_subcommand("systems", "Системы: локальные файлы и каталог");
    systems->require_subcommand(1);
  }

  // Each callback only stores an action in chosen, and the work runs after parsing. This means
  // chosen must outlive the parse.
  systems->add_subcommand("list", "Список систем каталога")->callback([&chosen] {
    chosen = [](Context& c) { List(c, false); };
  });
  systems->add_subcommand("refresh", "Обновить список и перезагрузить устаревшие файлы")->callback([&chosen] {
    chosen = [](Context& c) { List(c, true); };
  });

  // The option storage lives in shared_ptrs held by both the callback and the action, so the
  // parsed values outlive this function.
  auto ids = std::make_shared<std::vector<int>>();
  auto* download = systems->add_subcommand("download", "Загрузить системы каталога на компьютер");
  download->add_option("ID", *ids, "Номера систем")->required()->check(CLI::Range(1, INT32_MAX));
  download->callback([&chosen, ids] { chosen = [ids](Context& c) { Download(c, *ids); }; });

  auto p = std::make_shared<PublishArgs>();
  auto* publish = systems->add_subcommand("publish", "Добавить свою систему в каталог");
  publish->add_option("FILE", p->file, "Текстовый файл комбинаций")->required();
  publish->add_option("--numbers", p->numbers, "Количество чисел")->required()->check(CLI::Range(kSystemMinNumbers, kSystemMaxNumbers));
  publish->add_option("--title", p->title, "Название")->required();
  publish->add_option("--descr", p->descr, "Описание (по умолчанию гарантии системы)");
  publish->add_option("--url", p->url, "Ссылка");
  publish->add_option("--block", p->block, "Длина блока")->check(CLI::Range(0, kSystemMaxBlock));
  publish->callback([&chosen, p] {
    chosen = [p](Context& c) {
      const OnlineIdentity user = LoadOnlineIdentity(c.env, IdentityPath(c));
      // The file is read when the action runs, not during parsing, and is converted from CP1251
      // before parsing.
      Publish(c, PublishData(c, user, *p, Cp1251ToUtf8(c.env.ReadFile(p->file, kSystemReadLimit))));
    };
  });

  auto showId = std::make_shared<int>(0);
  auto* show = systems->add_subcommand("show", "Свойства системы каталога и её комбинации");
  show->add_option("ID", *showId, "Номер системы")->required()->check(CLI::Range(1, INT32_MAX));
  show->callback([&chosen, showId] { chosen = [showId](Context& c) { Show(c, *showId); }; });

  auto ch = std::make_shared<ChangeArgs>();
  auto* change = systems->add_subcommand("change", "Изменить свою систему в каталоге");
  change->add_option("ID", ch->id, "Номер системы")->required()->check(CLI::Range(1, INT32_MAX));
  change->add_option("--title", ch->title, "Название");
  change->add_option("--descr", ch->descr, "Описание");
  change->add_option("--url", ch->url, "Ссылка");
  change->add_option("--block", ch->block, "Длина блока")->check(CLI::Range(0, kSystemMaxBlock));
  change->add_option("--file", ch->file, "Новый текстовый файл комбинаций (проверяется, как в окне системы)");
  change->add_option("--numbers", ch->numbers, "Количество чисел (по умолчанию по комбинациям)")
      ->check(CLI::Range(kSystemMinNumbers, kSystemMaxNumbers));
  change->callback([&chosen, ch] { chosen = [ch](Context& c) { Change(c, *ch); }; });

  auto delId = std::make_shared<int>(0);
  auto* del = systems->add_subcommand("delete", "Удалить свою систему из каталога");
  del->add_option("ID", *delId, "Номер системы")->required()->check(CLI::Range(1, INT32_MAX));
  del->callback([&chosen, delId] { chosen = [delId](Context& c) { Delete(c, *delId); }; });

  auto who = std::make_shared<IdentityArgs>();
  auto* identity = systems->add_subcommand(
      "identity", "Пользователь каталога: регистрация (--name и --mail), вход по ключу (--key), --forget");
  identity->add_option("--name", who->name, "Имя автора");
  identity->add_option("--mail", who->mail, "Адрес электронной почты");
  identity->add_option("--key", who->key, "Ключ, выданный каталогом при регистрации");
  identity->add_flag("--forget", who->forget, "Забыть ключ на этом компьютере");
  identity->callback([&chosen, who] { chosen = [who](Context& c) { Identity(c, *who); }; });

  auto b = std::make_shared<PublishArgs>();
  auto guarantee = std::make_shared<std::string>();
  auto publishIt = std::make_shared<bool>(false);
  auto how = std::make_shared<WheelBuildOptions>();
  auto asDesign = std::make_shared<bool>(false);
  auto* build = systems->add_subcommand("build", "Построить колесо с гарантией (комбинации в stdout)");
  build->add_option("--numbers", b->numbers, "Количество чисел")->required()->check(CLI::Range(kSystemMinNumbers, kSystemMaxNumbers));
  build->add_option("--guarantee", *guarantee, "T:M: T совпадений, если M выпавших чисел среди выбранных")->required();
  build->add_option("--seconds", how->search.seconds, "Предел времени поиска, секунд (0 - без предела)")->capture_default_str()
      ->check(CLI::Range(0.0, 86400.0));
  build->add_option("--seed", how->search.seed, "Начальное число поиска: то же число - тот же путь")->capture_default_str();
  build->add_option("--moves", how->search.moves, "Предел шагов поиска (0 - без предела): результат не зависит от машины")->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  build->add_flag("--improve", how->improve, "Искать дальше поставляемой схемы");
  build->add_flag("--publish", *publishIt, "Добавить в каталог вместо вывода");
  build->add_flag("--as-design", *asDesign, "Вывести как схему таблицы колёс (K T M и строки в base 36)");
  build->add_option("--title", b->title, "Название при добавлении");
  build->add_option("--url", b->url, "Ссылка при добавлении");
  build->callback([&chosen, b, guarantee, publishIt, how, asDesign] {
    chosen = [b, guarantee, publishIt, how, asDesign](Context& c) {
      WheelGuarantee g;
      try {
        // A malformed --guarantee exits with code 2, just as an option error does.
        g = ParseWheelGuarantee(*guarantee);
      } catch (const Error& e) {
        throw CommandExit(2, e.what());
      }
      WheelBuildOptions options = *how;
      // A line a second at most: a terminal and a log read it alike. Ctrl+C
      // ends the search with the best wheel found so far.
      InterruptScope interrupt;
      // Starting at -1 lets the first progress call, at 0 seconds, print at once, since 0 - (-1) =
      // 1. After that, a line prints only once at least a second has passed since the last one.
      double shown = -1;
      options.search.progress = [&shown, &c](const WheelProgress& p) {
        if (p.seconds - shown >= 1) {
          shown = p.seconds;
          c.host.ShowInfo(Fmt("Поиск колеса: строк %d, лучшее %d, граница %d, %.0f с", p.lines, p.best, p.bound,
                              p.seconds));
        }
        // Returning false asks the search to stop. BuildWheel is then expected to return the best
        // wheel found so far.
        return !InterruptScope::Requested();
      };
      const Wheel wheel = BuildWheel(b->numbers, g, options);
      c.host.ShowInfo(Fmt("Колесо: %zu комбинаций%s, граница %d", wheel.lines.size(),
                          wheel.shipped ? " (поставляемая схема)" : "", wheel.bound));
      // --as-design wins over --publish. Without either flag, the lines go to stdout.
      if (*asDesign) {
        std::vector<WheelMask> masks;
        for (const SystemLine& line : wheel.lines) masks.push_back(MaskOfLine(line));
        c.out << WheelDesignText(b->numbers, g, masks);
        return;
      }
      if (!*publishIt) {
        for (const std::string& line : SplitSystemLines(SystemText(wheel.lines))) c.out << line << '\n';
        return;
      }
      PublishArgs a = *b;
      // An empty title becomes WheelTitle. The description is always replaced by WheelDescription
      // for this wheel.
      if (Trim(a.title).empty()) a.title = WheelTitle(a.numbers, g);
      a.descr = WheelDescription(a.numbers, g, wheel);
      const OnlineIdentity user = LoadOnlineIdentity(c.env, IdentityPath(c));
      Publish(c, PublishData(c, user, a, SystemText(wheel.lines)));
    };
  });
}

}  // namespace px::cli
