/*
 * TTemplateMain is the main window's logic behind a Host. It owns the draw archive, the
 * combination list, the filter registry, the stakes, the ratings and the scenario, and it turns
 * each command into calls on them followed by status panel and view refreshes. Start-up takes two
 * calls in order. FormCreate settles the language and reads settings, configuration and registry.
 * Initialise builds the combinations, opens the stakes (ending the program if that fails), loads
 * the rest and handles the batch switches. Nested commands share one Busy counter, and FormDestroy
 * writes the closing settings and closes the stakes file.
 */
#include "frame/frame.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <utility>

#include "core/csv.h"
#include "core/dates.h"
#include "core/download.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/process.h"
#include "core/switches.h"
#include "core/text.h"
#include "frame/downloads.h"
#include "frame/messages.h"
#include "stats/prefetch.h"

namespace px {

namespace {
constexpr const char* kStartError = "Ошибка запуска программы!";
constexpr const char* kInitError = "Ошибка инициализации программы!";
constexpr const char* kSettingsError = "Ошибка загрузки параметров программы!";

// An empty stem falls back to kDataBaseName, so the settings and names files always get a name.
std::string ProgramNameOf(const std::string& path) {
  std::string name = std::filesystem::path(path).stem().string();
  return name.empty() ? std::string(kDataBaseName) : name;
}

// Keeps the folder and drops the extension, e.g. "dir/prog.exe" gives "dir/prog"; language modules
// are looked up from this base.
std::string WithoutExtension(const std::string& path) {
  std::filesystem::path p(path);
  return (p.parent_path() / p.stem()).string();
}
}  // namespace

TTemplateMain::TTemplateMain(Host& host, Env& env, std::string dataDir, std::string programPath,
                             std::vector<std::string> args)
    : host_(host),
      env_(env),
      dataDir_(std::move(dataDir)),
      programPath_(std::move(programPath)),
      programName_(ProgramNameOf(programPath_)),
      args_(std::move(args)),
      combs_(&host),
      store_(env, FormSettingsPath(dataDir_, programName_)),
      systems_(std::make_unique<SystemStore>(env, host, dataDir_)),
      language_(*FindLanguage(kBaseLanguage)) {
}

TTemplateMain::~TTemplateMain() = default;

std::string TTemplateMain::ProgramBase() const { return WithoutExtension(programPath_); }

std::string TTemplateMain::ArchiveFile() const { return ArchivePath(dataDir_); }
std::string TTemplateMain::ConfigFile() const { return ConfigPath(dataDir_); }
std::string TTemplateMain::NamesFile() const { return NamesFilePath(dataDir_, programName_); }

// busy_ counts nested Busy scopes, and only the outermost one sets the cursor: going from 0 to 1
// shows it, going from 1 to 2 leaves it alone.
void TTemplateMain::BeginBusy() {
  if (busy_++ == 0) host_.SetBusyCursor(true);
}

// An end without a matching begin at zero is ignored, so the counter cannot wrap; the cursor
// clears when the count is back at 0.
void TTemplateMain::EndBusy() {
  if (busy_ == 0) return;
  if (--busy_ == 0) host_.SetBusyCursor(false);
}

// Any std::exception becomes an error box and a false result. The status text is cleared first so
// a stale progress line does not stay. Other exception types pass through.
bool TTemplateMain::Guard(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const std::exception& e) {
    host_.SetStatusText("");
    host_.ShowError(e.what());
    return false;
  }
}

bool TTemplateMain::HasSwitch(const std::string& word) const { return px::HasSwitch(args_, word); }

void TTemplateMain::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  host_.Refresh(View::Caption);
}

TTemplateMain::Start TTemplateMain::FormCreate() {
  try {
    // Full-set comparison starts switched off and the proxy empty, so keys missing from the stored
    // settings keep these values.
    settings_.PrefetchsEnabled = false;
    proxy_ = ProxySettings{};
    std::srand(unsigned(std::time(nullptr)));
    combs_.Clear();

    if (HasSwitch("restart")) {
      // The instance that asked for the restart must be gone first.
      for (int i = 0; i < 601 && OtherInstanceRunning(programPath_); ++i) {
        host_.ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (OtherInstanceRunning(programPath_)) return Start::Terminate;
    }

    // The language comes before the settings that the window restores.
    const std::string base = ProgramBase();
    languages_ = AvailableLanguages(env_, base);
    int32_t lcid = kBaseLanguage;
    // With "no-language" the stored choice is skipped and the built-in language is used; an
    // unreadable settings file falls back to the value already in settings_.
    if (!HasSwitch("no-language")) {
      try {
        lcid = store_.Read().ReadInt(MainSettings::kSection, MainSettings::KeyOf(&MainSettings::Language), settings_.Language);
      } catch (const std::exception&) {
        lcid = settings_.Language;
      }
    }
    // The built-in language and an empty module are set first, so a failed module load leaves a
    // matching pair; language_ changes only after its module loaded.
    language_ = *FindLanguage(kBaseLanguage);
    texts_ = LanguageModule();
    if (const Language* l = FindLanguage(lcid); l && l->lcid != kBaseLanguage) {
      try {
        texts_ = LanguageModule::Load(env_, ModulePath(base, *l));
        language_ = *l;
      } catch (const std::exception&) {
        // No module: the built-in language stays.
      }
    }
    // The help file is looked for beside the program by the chosen language's abbreviation, and
    // the registry gets both.
    helpFile_ = FindHelpFile(env_, std::filesystem::path(programPath_).parent_path().string(), language_.abbreviation);
    registry_.helpFile = helpFile_;
    registry_.languageAbbr = language_.abbreviation;

    combs_.InvalidateCache();

    LoadSettings(Failure::Report);
    if (!settings_.PrefetchsInit) {
      // The first start: the full-set comparison begins switched off.
      settings_.PrefetchsInit = true;
      // Only the two keys are written, so other stored settings stay as they are. A write failure
      // is shown, but start-up goes on with the flag already set in settings_.
      try {
        store_.Update([&](IniFile& i) {
          i.WriteBool(MainSettings::kSection, MainSettings::KeyOf(&MainSettings::PrefetchsInit), true);
          i.WriteBool(MainSettings::kSection, MainSettings::KeyOf(&MainSettings::PrefetchsEnabled), settings_.PrefetchsEnabled);
        });
      } catch (const std::exception& e) {
        host_.ShowError(OperationError(kSettingsError, e.what()).what());
      }
    }
    LoadConfiguration(Failure::Report);
    LoadRegistry(Failure::Report);
    return Start::Continue;
  } catch (const std::exception& e) {
    host_.ShowError(OperationError(kStartError, e.what()).what());
    return Start::Continue;
  }
}

// With Failure::Throw the caller gets the exception; otherwise it is shown wrapped in the settings
// error text and start-up continues.
void TTemplateMain::LoadSettings(Failure failure) {
  try {
    settings_.Read(store_.Read());
  } catch (const std::exception& e) {
    if (failure == Failure::Throw) throw;
    host_.ShowError(OperationError(kSettingsError, e.what()).what());
  }
}

void TTemplateMain::LoadConfiguration(Failure failure) {
  StatusScope status(host_, "Загрузка файла конфигурации...");
  // A configuration that cannot be read is reported by itself; what was read
  // stays, the rest keeps its defaults.
  try {
    LoadGameConfig(env_, ConfigFile(), registry_.Config());
    LoadProxySettings(env_, ConfigFile(), proxy_);
  } catch (const std::exception& e) {
    if (failure == Failure::Throw) throw;
    host_.ShowError(e.what());
  }
}

// The registry is pointed at the archive and refilled before names are read. Report's result
// counts as success, so only a failed names load under Failure::Throw raises the filter list
// error.
void TTemplateMain::LoadRegistry(Failure failure, bool withNames) {
  registry_.SetDraws(&archive_);
  registry_.Fill();
  if (withNames && !Report(host_, registry_.LoadNames(env_, NamesFile(), true)) && failure == Failure::Throw)
    throw Error("Ошибка загрузки списка фильтров!");
}

void TTemplateMain::LoadArchive(Failure failure) {
  StatusScope loading(host_, "Загрузка файла тиражей...");
  try {
    archive_.Load(env_, ArchiveFile());
  } catch (const std::exception& e) {
    if (failure == Failure::Throw) throw;
    host_.ShowError(e.what());
  }
  // Status panels and the draws list refresh even after a failed load, so they show what the
  // archive holds.
  RefreshStatus();
  host_.Refresh(View::DrawsList);
}

bool TTemplateMain::OpenStakes(Failure failure, RecordAccess access) {
  // A fresh store replaces any earlier one before opening, so after a failure stakes_ holds an
  // unopened store; callers check IsOpen. The log flag and panel 4 are set only on success.
  stakes_ = std::make_unique<StakeStore>(env_, host_, dataDir_);
  try {
    OpenStakesOrThrow(env_, host_, dataDir_, *stakes_, access);
  } catch (const std::exception& e) {
    if (failure == Failure::Throw) throw;
    // One box: a held or unwritable file is the exclusive-access message
    // alone, without the system's own text in front of it.
    host_.ShowError(e.what());
    return false;
  }
  stakes_->SetLogEnabled(settings_.StakesLogEnabled);
  host_.SetStatusPanel(4, stakes_->CountText());
  return true;
}

void TTemplateMain::LoadRatings(bool askAfterRepair) {
  // Ratings load even without stakes; recovery needs an open stakes file.
  ratings_ = std::make_unique<Ratings>(env_, host_, dataDir_);
  Report(host_, ratings_->Load());
  if (!stakes_ || !stakes_->IsOpen()) return;
  // After a repair the program asks; the tool keeps the rating behind with a warning.
  bool rebuild = false;
  // The question is asked only when a repair happened and the ratings are owed; answering no
  // leaves the ratings as loaded. In every other case Recover runs with rebuild false.
  if (askAfterRepair && stakes_->Repaired() && ratings_->Owed()) {
    rebuild = host_.AskYesNo(kRatingsRebuildAfterRepairQuestion);
    if (!rebuild) return;
  }
  Report(host_, ratings_->Recover(*stakes_, rebuild));
}

void TTemplateMain::LoadWorkingScenario() {
  scenario_ = std::make_unique<Scenario>(env_, host_, WorkingScenarioPath(dataDir_));
  scenario_->LoadWorking();
}

void TTemplateMain::PrepareCombinations() {
  StatusScope status(host_, "Инициализация...");
  combs_.Init(kCapacity);
}

void TTemplateMain::GenerateStartList() {
  // Generates the start list with the mode and parameters stored in the configuration.
  Report(host_, GenerateSet(combs_, env_, true, Config().CombsGenerateMode, Config().CombsGenerateParameters));
  RefreshCombs();
}

void OpenStakesOrThrow(Env& env, Host& host, const std::string& dataDir, StakeStore& store, RecordAccess access) {
  StatusScope status(host, "Загрузка файла ставок...");
  // Read access only opens the file: no folder is made, no leftovers are removed and no version
  // check runs.
  if (access == RecordAccess::Read) {
    try {
      store.Open(RecordAccess::Read);
    } catch (const std::exception& e) {
      throw OperationError("Ошибка чтения файла ставок!", e.what());
    }
    return;
  }
  try {
    env.MakeDirs(dataDir);
    store.Open();
  } catch (const std::exception&) {
    // Any failure to make the folder or open for writing becomes the exclusive-access message
    // alone.
    throw Error(kExclusiveAccess);
  }
  // Leftovers are removed only once the store is open, and the version check comes last.
  RemoveDataLeftovers(env, dataDir);
  try {
    Report(host, store.CheckVersion());
  } catch (const std::exception& e) {
    throw OperationError("Ошибка чтения файла ставок!", e.what());
  }
}

TTemplateMain::Start TTemplateMain::Initialise() {
  try {
    StatusScope status(host_, "Инициализация...");
    PrepareCombinations();
    // Fills the match table for k matched numbers as C(5,k)·C(31,5−k) combinations, e.g. k=5 gives
    // 1 and k=4 gives 5·31=155; each probability is that count over kCapacity.
    for (int k = 0; k <= kDrawSize; ++k) {
      matchTable_[size_t(k)].count = uint32_t(Binomial(5, k) * Binomial(31, 5 - k));
      matchTable_[size_t(k)].probability = static_cast<long double>(matchTable_[size_t(k)].count) / kCapacity;
    }
    SetCaption(caption_ + " версия " + ProgramVersion());
    SetDrawsOffset(0);

    // Stakes open before the archive loads; if they cannot be opened, the program ends.
    if (!OpenStakes(Failure::Report)) return Start::Terminate;
    LoadArchive(Failure::Report);
    GenerateStartList();
    RefreshViews(true);
    LoadRatings(true);
    LoadRegulars();
    LoadWorkingScenario();

    // "loadonly" downloads and then ends unless a full-set switch is also given. "fullrecreate"
    // rebuilds with mask 8191 and ends, and "fullrefresh" rebuilds with a refresh and ends.
    const bool recreate = HasSwitch("fullrecreate"), refresh = HasSwitch("fullrefresh");
    if (HasSwitch("loadonly")) {
      Guard([&] { DownloadDraws(); });
      if (!recreate && !refresh) return Start::Terminate;
    }
    PrefetchFiles prefetch = FullSets();
    if (recreate) {
      Report(host_, prefetch.BuildAll(registry_, true, settings_.PrefetchsEnabled, 8191, &host_));
      return Start::Terminate;
    }
    Report(host_, prefetch.BuildAll(registry_, refresh, settings_.PrefetchsEnabled, 0, &host_));
    if (refresh) return Start::Terminate;
    // DownloadDrawsOnStart 0 asks first, 1 downloads without asking, and any other value skips the
    // download.
    if ((settings_.DownloadDrawsOnStart == 0 &&
         host_.AskYesNo("Обновить список тиражей?\r\rДля выполнения обновления необходимо действующее подключение к "
                        "сети Интернет.")) ||
        settings_.DownloadDrawsOnStart == 1)
      Guard([&] { DownloadDraws(); });
    return Start::Continue;
  } catch (const std::exception& e) {
    host_.ShowError(OperationError(kInitError, e.what()).what());
    return Start::Continue;
  }
}

void TTemplateMain::FormDestroy() {
  try {
    // Closing keys are written first. Each later step still runs when one fails, and its error is
    // shown on its own.
    store_.Update([&](IniFile& ini) { settings_.WriteCloseKeys(ini); });
  } catch (const std::exception& e) {
    host_.ShowError(e.what());
  }
  combs_.Clear();
  archive_.Clear();
  if (stakes_) {
    StatusScope status(host_, "Сохранение файла ставок...");
    try {
      stakes_->Close();
    } catch (const std::exception& e) {
      host_.ShowError(OperationError("Ошибка записи в файл ставок!", e.what()).what());
    }
  }
}

void TTemplateMain::RestartProgram() {
  // The new instance waits for this one to end before it reads anything, so
  // it finds what the close sequence saves; a failed start leaves this one
  // running as it was.
  StartDetached(programPath_, {"restart"}, std::filesystem::path(programPath_).parent_path().string());
  host_.CloseProgram();
}

void TTemplateMain::SetDrawsOffset(int offset) {
  // No change means no refresh. Otherwise the status panels update at once, and the list is only
  // marked stale until the views refresh.
  if (offset == offset_) return;
  offset_ = offset;
  RefreshStatus();
  // A test moves the offset at every pass; the list, like the other views,
  // follows once at the end: reloading it each time repainted half the window.
  drawsStale_ = true;
  RefreshViews(false);
}

void TTemplateMain::RefreshStatus() {
  // A negative offset counts as 0 for the panels.
  const ArchiveStatus s = StatusOf(archive_, std::max(offset_, 0));
  host_.SetStatusPanel(0, s.archiveSize);
  host_.SetStatusPanel(1, s.nextDraw);
  host_.SetStatusPanel(2, s.knownNext);
}

void TTemplateMain::AddView(std::function<void(bool)> refresh) { views_.push_back(std::move(refresh)); }

void TTemplateMain::RefreshViews(bool force) {
  // A test moves the offset at every pass: the views follow once, at the end.
  if (ViewsSuspended()) return;
  // std::exchange reads and clears the stale flag in one step, so the list reloads once per change
  // of offset.
  if (std::exchange(drawsStale_, false)) host_.Refresh(View::DrawsList);
  for (auto& v : views_) v(force);
}

void TTemplateMain::SaveArchive() {
  StatusScope status(host_, "Сохранение файла тиражей...");
  env_.MakeDirs(dataDir_);
  archive_.Save(env_, ArchiveFile());
}

DrawRecord TTemplateMain::NewDrawTemplate() const {
  DrawRecord d;
  // A new draw is numbered by the archive's NextDrawNumber from offset 0.
  d.number = archive_.NextDrawNumber(0);
  return d;
}

void TTemplateMain::DrawsAdd(const DrawRecord& draw) {
  Busy busy(*this);
  archive_.Append(draw);
  SaveArchive();
  RefreshStatus();
  host_.Refresh(View::DrawsList);
  RefreshViews(false);
}

void TTemplateMain::DrawsEdit(int index, const DrawRecord& draw) {
  // Only indexes 0 to Count()−1 are accepted; any other index raises an error naming it.
  if (index < 0 || index >= archive_.Count())
    throw Error(Fmt("Запись со индексом %d в файле данных не найдена!", index));
  Busy busy(*this);
  archive_.At(index) = draw;
  SaveArchive();
  RefreshStatus();
  host_.Refresh(View::DrawsList);
  RefreshViews(false);
}

void TTemplateMain::DrawsDelete(const std::vector<int32_t>& numbers) {
  Busy busy(*this);
  std::exception_ptr failure;
  {
    StatusScope status(host_, "Удаление выделенных тиражей....");
    try {
      // Each number is looked up again before its deletion, because the earlier deletions have
      // shifted the indexes.
      for (int32_t n : numbers) archive_.DeleteAt(archive_.IndexOfDraw(n));
    } catch (...) {
      // The failure is kept so the status scope closes first; it is rethrown only after the save
      // and the refresh.
      failure = std::current_exception();
    }
  }
  // What was deleted before a failure is written too, so the file never
  // holds draws the list no longer shows.
  RefreshStatus();
  host_.Refresh(View::DrawsList);
  SaveArchive();
  RefreshViews(false);
  if (failure) std::rethrow_exception(failure);
}

ImportResult TTemplateMain::DrawsImport(const std::string& path) {
  Busy busy(*this);
  ImportResult result;
  {
    StatusScope status(host_, Fmt("Импорт тиражей из файла \"%s\"...", path.c_str()));
    result = ImportDraws(env_, archive_, path);
  }
  // A file of no draws at all changed nothing: the archive is not rewritten.
  if (!result.AnyDraw()) return result;
  SaveArchive();
  RefreshStatus();
  host_.Refresh(View::DrawsList);
  // New draws change every view, as an added draw does.
  RefreshViews(false);
  return result;
}

void TTemplateMain::DrawsExport(const std::string& path) {
  Busy busy(*this);
  StatusScope status(host_, Fmt("Экспорт тиражей в файл \"%s\"...", path.c_str()));
  ExportDraws(env_, archive_, path);
}

void TTemplateMain::Toggle(bool MainSettings::*flag) {
  Busy busy(*this);
  // Flips the flag through the member pointer and stores it right away.
  StoreSetting(flag, !(settings_.*flag));
}

void TTemplateMain::StoreSetting(bool MainSettings::*field, bool value) {
  settings_.*field = value;
  // Each setting is written to the settings file at once rather than at close.
  store_.WriteBool(MainSettings::kSection, MainSettings::KeyOf(field), value);
}

void TTemplateMain::StoreSetting(int MainSettings::*field, int value) {
  settings_.*field = value;
  store_.WriteInt(MainSettings::kSection, MainSettings::KeyOf(field), value);
}

void TTemplateMain::ToggleSortedDraws() {
  Toggle(&MainSettings::SortedDraws);
  host_.Refresh(View::DrawsList);
  RefreshViews(true);
}

void TTemplateMain::RefreshCombs() {
  host_.SetStatusPanel(3, Fmt("Комбинаций: %d", combs_.Count()));
  host_.Refresh(View::CombsList);
  host_.Refresh(View::FiltersList);
}

void TTemplateMain::CombsGenerate(int mode, const std::string& parameters, bool saveDefaults) {
  Busy busy(*this);
  if (saveDefaults) {
    // The mode is clamped to fit uint8_t, e.g. 300 is stored as 255. The defaults are saved before
    // generation runs.
    registry_.Config().CombsGenerateMode = uint8_t(std::clamp(mode, 0, 255));
    registry_.Config().CombsGenerateParameters = parameters;
    StatusScope status(host_, "Сохранение файла конфигурации...");
    SaveGenerationDefaults(env_, ConfigFile(), Config());
  }
  const bool made = Report(host_, GenerateSet(combs_, env_, true, mode, parameters));
  RefreshCombs();
  // The warning appears only when generation succeeded yet left no combination.
  if (made && combs_.Count() == 0)
    host_.ShowWarning("Под указанные числа не подходит ни одна комбинация: список комбинаций пуст.");
}

void TTemplateMain::CombsExclude(int n) {
  if (n <= 0) return;
  Busy busy(*this);
  // Excludes the last n draws counted back from the current offset; a negative offset counts as 0.
  combs_.ExcludeLastDraws(archive_, std::max(offset_, 0), n);
  RefreshCombs();
}

void TTemplateMain::CombsDeleteRows(const std::vector<int>& rows) {
  Busy busy(*this);
  combs_.DeleteRows(rows);
  RefreshCombs();
}

void TTemplateMain::CombsUndo() {
  if (!combs_.CanUndo()) return;
  Busy busy(*this);
  combs_.RestoreSnapshot(true);
  // The last log row is removed with the snapshot, so the log stays in step with the list.
  combs_.RemoveLastLogRow();
  RefreshCombs();
}

void TTemplateMain::CombsOpen(const std::string& path) {
  Busy busy(*this);
  // The snapshot lets a failed read restore the list; it is dropped in either case.
  combs_.TakeSnapshot(true);
  bool read;
  {
    StatusScope status(host_, Fmt("Загрузка файла \"%s\"...", path.c_str()));
    read = Report(host_, combs_.ReadFile(env_, path));
  }
  if (!read) combs_.RestoreSnapshot(true);
  combs_.DropSnapshot();
  // A file without a combination leaves the list, and so its log, as it was.
  if (combs_.LastReadCount() > 0) combs_.ClearLog();
  if (read) WarnSkippedLines();
  RefreshCombs();
}

void TTemplateMain::CombsSave(const std::string& path) {
  Busy busy(*this);
  StatusScope status(host_, Fmt("Сохранение файла \"%s\"...", path.c_str()));
  Report(host_, combs_.WriteFile(env_, path));
}

std::string TTemplateMain::CombsCopy(const std::vector<int>& rows) const { return combs_.ClipboardText(rows); }

void TTemplateMain::CombsPaste(const std::string& text) {
  Busy busy(*this);
  Report(host_, combs_.Paste(text));
  WarnSkippedLines();
  RefreshCombs();
}

void TTemplateMain::WarnSkippedLines() {
  if (combs_.SkippedLines() > 0)
    host_.ShowWarning(Fmt("Пропущено строк, которые не являются комбинациями: %d", combs_.SkippedLines()));
}

void TTemplateMain::CombsKeepOrRemove(int method, const Selection& selection, FilterMode mode,
                                      const std::string& caption) {
  auto stat = registry_.CreateInstance(method);
  Busy busy(*this);
  KeepOrRemove(combs_, *stat, selection, mode, FilterLastIndex(archive_, offset_), settings_.SortedDraws, caption,
               &host_);
  RefreshCombs();
}

void TTemplateMain::CombsKeepNumbers(const std::vector<int>& numbers, FilterMode mode, const std::string& caption,
                                     const std::string& valuesText) {
  Busy busy(*this);
  ApplyNumberFilter(combs_, registry_, numbers, mode, caption, valuesText, FilterLastIndex(archive_, offset_),
                    settings_.SortedDraws, &host_);
  RefreshCombs();
}

std::string TTemplateMain::CombsDistinctText() const { return DistinctNumbersText(combs_); }

std::string TTemplateMain::CombsFindText(int row) const {
  // A row outside the list gives empty text.
  if (row < 0 || row >= combs_.Count()) return {};
  return FindInArchiveText(archive_, combs_.Working()[row]);
}

// The reference index for the offset is clamped to at least 0.
int TTemplateMain::LastKnownIndex() const { return std::max(0, archive_.ReferenceIndex(offset_)); }

void TTemplateMain::FiltersReset() {
  registry_.EnableAll();
  SaveFilterNames();
}

void TTemplateMain::ApplyFilterList(const TStatList& edited) {
  // The edited copy replaces the registry as a whole before the names are saved.
  registry_ = edited;
  SaveFilterNames();
}

void TTemplateMain::SetProxy(const ProxySettings& proxy) {
  proxy_ = proxy;
  StatusScope status(host_, "Сохранение файла конфигурации...");
  SaveProxySettings(env_, ConfigFile(), proxy_);
}

void TTemplateMain::SaveFilterNames() { Report(host_, registry_.SaveNames(env_, NamesFile(), true, false)); }

void TTemplateMain::ReloadRegistry() {
  // Names are saved before Fill and EnableAll reset the list, then read back, so per-filter
  // choices survive the reload.
  Report(host_, registry_.SaveNames(env_, NamesFile(), true, false));
  registry_.Fill();
  registry_.EnableAll();
  Report(host_, registry_.LoadNames(env_, NamesFile(), true));
}

void TTemplateMain::ApplyConfig(const TConfigData& edited) {
  Busy busy(*this);
  const TConfigData& old = Config().data;
  uint32_t mask = 0;
  // All comparisons come before the assignment, because old refers to the data overwritten next.
  // Each change sets a rebuild bit: 16 for columns, 8 for the channel size and 32 for segments.
  // For example, changing the columns and the segments gives 48.
  if (edited.MatrixCols != old.MatrixCols) mask |= 16;
  if (edited.ChannelSize != old.ChannelSize) mask |= 8;
  if (edited.MatrixSegments != old.MatrixSegments) mask |= 32;
  registry_.Config().data = edited;
  {
    StatusScope status(host_, "Сохранение файла конфигурации...");
    SaveGameConfig(env_, ConfigFile(), Config());
  }
  ReloadRegistry();
  Report(host_, FullSets().BuildAll(registry_, false, settings_.PrefetchsEnabled, mask, &host_));
  RefreshViews(true);
  host_.Refresh(View::DrawsList);
  host_.Refresh(View::CombsList);
}

void TTemplateMain::ApplyShredding(const std::array<std::string, 3>& formulas, const std::array<uint8_t, 3>& digits) {
  Busy busy(*this);
  registry_.Config().Formula = formulas;
  registry_.Config().FormulaDigits = digits;
  {
    StatusScope status(host_, "Сохранение файла конфигурации...");
    SaveShredding(env_, ConfigFile(), Config());
  }
  // The full sets are rebuilt with mask 4096 before the registry reload.
  Report(host_, FullSets().BuildAll(registry_, false, settings_.PrefetchsEnabled, 4096, &host_));
  ReloadRegistry();
}

int32_t TTemplateMain::DownloadDraws() {
  Busy busy(*this);
  int checked = 0;
  int32_t added = 0;
  // AfterArchiveGrew runs whether the download returns or throws, since draws appended before a
  // failure are already in the archive; lastChecked_ changes only on success.
  try {
    added = px::DownloadDraws(archive_, ConfigFile(), proxy_, host_, env_, dataDir_, [&] {
      checked = CheckStakes();
      return checked;
    });
  } catch (...) {
    AfterArchiveGrew();
    throw;
  }
  AfterArchiveGrew();
  lastChecked_ = checked;
  return added;
}

bool TTemplateMain::CanRunScenario() const { return scenario_ && !scenario_->Empty() && CanRunLines(); }

bool TTemplateMain::CanRunLines() const {
  // Lines run only when the program is idle, no scenario is running, the archive has draws and the
  // stakes file is open.
  return IsIdle() && !ScenarioRunning() && !archive_.Empty() && stakes_ && stakes_->IsOpen();
}

RunSettings TTemplateMain::CurrentRunSettings() const {
  RunSettings r;
  r.sortedDraws = settings_.SortedDraws;
  r.prefetchsEnabled = settings_.PrefetchsEnabled;
  r.stakesCheckOnLine = settings_.StakesCheckOnLine;
  r.stakesScrollEnabled = settings_.StakesScrollEnabled;
  r.scriptLogEnabled = settings_.ScriptLogEnabled;
  r.separator = LocaleDecimalSeparator();
  return r;
}

RunResult TTemplateMain::RunScenario(int testCount) {
  if (!CanRunScenario()) return {};
  // The lines are copied: the scenario cannot change under the run, but the
  // view must not see a half-run list either.
  return RunScenario(scenario_->Lines(), testCount);
}

RunResult TTemplateMain::RunScenario(const std::vector<std::string>& lines, int testCount) {
  if (!CanRunLines()) return {};
  if (testCount > 0) {
    // A test covers at most Count()−1 draws, e.g. 10 on a 6-draw archive becomes 5. Zero or a
    // negative count runs a forecast instead.
    testCount = std::min(testCount, archive_.Count() - 1);
    if (testCount < 1) return {};
  }
  Busy busy(*this);
  RunContext ctx{env_, host_, dataDir_, archive_, registry_, combs_, *stakes_};
  ctx.ratings = ratings_.get();
  ctx.systems = systems_.get();
  ctx.observer = runObserver_;
  ctx.fullSetRecord = &store_;
  ctx.offset = [this] { return std::max(offset_, 0); };
  ctx.setOffset = [this](int offset) { SetDrawsOffset(offset); };
  ctx.settings = CurrentRunSettings();
  // The runner lives only for this run. With runSeed_ set, its random choices are seeded the same
  // each time.
  runner_ = std::make_unique<ScenarioRunner>(std::move(ctx));
  if (runSeed_) runner_->Seed(*runSeed_);
  RunResult result = testCount > 0 ? runner_->Test(lines, testCount) : runner_->Forecast(lines);
  runner_.reset();
  RefreshViews(false);
  RefreshCombs();
  if (stakes_) host_.SetStatusPanel(4, stakes_->CountText());
  return result;
}

void TTemplateMain::ToggleScriptLog() { Toggle(&MainSettings::ScriptLogEnabled); }

void TTemplateMain::DeleteScriptLogs() { DeleteLogs(RunLogFiles(env_, dataDir_)); }
void TTemplateMain::DeleteStakeLogs() { DeleteLogs(StakeLogFiles(env_, dataDir_)); }

void TTemplateMain::DeleteLogs(const std::vector<std::string>& names) {
  // With no names, only the notice is shown, without a busy cursor.
  if (names.empty()) {
    host_.ShowInfo("Файлы журналов не найдены!");
    return;
  }
  DeleteSummary summary;
  {
    Busy busy(*this);
    StatusScope status(host_, "Поиск файлов журналов...");
    summary = DeleteLogFiles(env_, dataDir_, names);
  }
  if (summary.ok)
    host_.ShowInfo(summary.text);
  else
    host_.ShowWarning(summary.text);
}

int TTemplateMain::CheckStakes() {
  if (!stakes_) return 0;
  int checked = 0;
  // With ratings loaded, the stakes are checked through them; otherwise the store checks itself.
  // Without stakes the result is 0.
  if (ratings_)
    Report(host_, ratings_->CheckStakes(*stakes_, archive_, Config().data, &checked));
  else
    Report(host_, stakes_->CheckAndRefresh(archive_, Config().data, nullptr, &checked));
  return checked;
}

void TTemplateMain::AfterArchiveGrew() {
  RefreshStatus();
  host_.Refresh(View::DrawsList);
  if (stakes_) host_.SetStatusPanel(4, stakes_->CountText());
  RefreshViews(false);
}

int32_t TFormMain::DownloadRange(int32_t fromDateKey, int32_t toDateKey) {
  // Forwards to the free DownloadRange with the window's archive, proxy, host and data folder.
  return px::DownloadRange(ArchiveForDownload(), ConfigFile(), ProxyForDownload(), GetHost(), GetEnv(), DataDir(), fromDateKey, toDateKey);
}

}  // namespace px
