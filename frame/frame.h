// The frame: the whole application state for the life of the process and the
// start-up, initialisation, command and shutdown sequences. It is no widget;
// everything it needs from a person or a screen goes through the Host.
//
// TTemplateMain holds what does not depend on the game; TFormMain adds what
// is specific to "Vantora 5". Commands throw Error on failure; Guard runs one
// and shows its error, which is how the window calls them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combs/combination_set.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/csv.h"
#include "core/form_settings.h"
#include "core/host.h"
#include "core/version.h"
#include "frame/languages.h"
#include "scenario/evaluate.h"
#include "scenario/run.h"
#include "scenario/scenario_file.h"
#include "stakes/ratings.h"
#include "stakes/regular.h"
#include "stakes/stake_store.h"
#include "stakes/systems.h"
#include "stats/filter.h"
#include "stats/prefetch.h"
#include "stats/stat_list.h"

namespace px {

class Env;

struct MatchProbability {
  uint32_t count = 0;      // C(5,k)·C(31,5-k)
  long double probability = 0;
};

class TTemplateMain {
 public:
  // dataDir holds every data file; programPath is the program file, whose
  // name (without extension) names the window-state, names and language files.
  TTemplateMain(Host& host, Env& env, std::string dataDir, std::string programPath, std::vector<std::string> args);
  virtual ~TTemplateMain();
  TTemplateMain(const TTemplateMain&) = delete;
  TTemplateMain& operator=(const TTemplateMain&) = delete;

  // ---- state
  Host& GetHost() { return host_; }
  Env& GetEnv() { return env_; }
  const std::string& DataDir() const { return dataDir_; }
  const std::string& ProgramName() const { return programName_; }
  // The program's path without its extension: language modules sit beside it.
  std::string ProgramBase() const;
  const DrawArchive& Archive() const { return archive_; }
  const TStatList& Registry() const { return registry_; }
  const GameConfig& Config() const { return registry_.Config(); }
  const CombinationSet& Combs() const { return combs_; }
  const MainSettings& Settings() const { return settings_; }
  // Every change of a setting outside the frame comes through here,
  // e.g. SetSetting(&MainSettings::WeekLen, 500).
  template <class T, class V>
  void SetSetting(T MainSettings::*field, V value) {
    settings_.*field = static_cast<T>(value);
  }
  FormSettings& SettingsStore() { return store_; }
  const ProxySettings& Proxy() const { return proxy_; }
  const std::array<MatchProbability, 6>& MatchProbabilityTable() const { return matchTable_; }
  int DrawsOffset() const { return offset_; }
  const std::string& Caption() const { return caption_; }
  const std::string& HelpFile() const { return helpFile_; }
  const std::vector<Language>& Languages() const { return languages_; }
  const Language& CurrentLanguage() const { return language_; }
  const LanguageModule& Texts() const { return texts_; }
  bool StakesOpen() const { return stakes_ && stakes_->IsOpen(); }
  // The open stakes file and the ratings; null before the initialisation.
  const StakeStore* Stakes() const { return stakes_.get(); }
  const Ratings* RatingsStore() const { return ratings_.get(); }
  // The working scenario, kept in Pentalux5_5v36.lss.
  Scenario* ScenarioStore() { return scenario_.get(); }
  // Checks the stakes whose draws are known; the checked ones go to the
  // ratings, which are saved. Returns how many were checked.
  int CheckStakes();
  // The stakes page's and the rating page's changes: each holds the busy
  // counter and tells its failure through the host; true when done.
  // The stakes log follows the setting StakesLogEnabled from now on.
  void ApplyStakesLogSetting();
  // A stake over drawCount draws, whole or not at all; not checked yet.
  bool StakesAppend(const StakeRecord& stake, int drawCount);
  // Grid rows first..last (row r is record r - 1).
  bool StakesDeleteRows(int64_t first, int64_t last);
  bool StakesDeleteWhere(MatchComparison comparison, int value);
  // The stakes a test of `lines` over the last testCount draws would make
  // again: theirs, on the draws it stakes (see IsStakeOfLines).
  int64_t RepeatedStakes(const std::vector<std::string>& lines, int testCount) const;
  // Stakes not checked because their draw is not in the archive yet.
  int64_t StakesAwaitingDraw() const;
  // Deletes them and rebuilds the rating from what is left.
  bool DeleteRepeatedStakes(const std::vector<std::string>& lines, int testCount);
  void StakesClear();
  // Who hears of every change the rating view must show; returns the one
  // heard before.
  std::function<void()> ListenToRatings(std::function<void()> listener);
  // Sorts the rating so and saves it.
  void RatingsSort(RatingSort sort);
  // RatingsRefresh: the question first when the rating has entries, then
  // the rebuild from the checked stakes.
  bool RatingsRebuild();

  // ---- scenario runs
  // Run and test need an idle frame, scenario lines, draws and the stakes file.
  bool CanRunScenario() const;
  // A forecast (testCount 0) or a test over the last testCount draws of the
  // working scenario. The views are suspended for the run and refreshed once
  // after it; the window follows the run through the observer. A stop comes
  // through the host's stop request.
  RunResult RunScenario(int testCount);
  // The same for other lines (the tool runs a scenario file).
  RunResult RunScenario(const std::vector<std::string>& lines, int testCount);
  // The state of the run in progress; null between runs.
  const RunControl* ActiveRun() const { return runner_ ? &runner_->Control() : evaluating_; }
  bool ScenarioRunning() const { return ActiveRun() && ActiveRun()->Running(); }
  // Also true when the run stops itself (STOP, a failure).
  bool ScenarioStopping() const { return ActiveRun() && ActiveRun()->Stopping(); }
  bool ViewsSuspended() const { return runner_ != nullptr || evaluating_ != nullptr || viewsHeld_ > 0; }
  // Fixes the run's random choices (tests and reproducible runs).
  void SetRunSeed(std::optional<uint64_t> seed) { runSeed_ = seed; }
  void SetRunObserver(RunObserver* observer) { runObserver_ = observer; }
  // The local store of number systems (the folder "Systems"); it lives
  // as long as the frame.
  SystemStore* Systems() const { return systems_.get(); }
  // What a run reads of the window-state settings.
  RunSettings CurrentRunSettings() const;

  // ---- the scenario against chance
  static constexpr int kEvaluationPortfolios = 1000;
  // ScenarioEvaluate: the test of the working scenario over the last
  // testCount draws, replayed in a scratch folder under the system's
  // temporary folder that is removed afterwards (the stakes, ratings, logs,
  // list and offset stay as they were), each line against
  // kEvaluationPortfolios random portfolios. Busy, with the views held, as a
  // run; the run is ActiveRun meanwhile, so the host's stop request reaches
  // it. The run seed, when set, also fixes the portfolios. Empty when no run
  // can start; throws Error when the scratch folder cannot be used.
  Evaluation EvaluateScenario(int testCount);
  // The working scenario's stakes from record `from` of the stakes file on
  // (what a test has just made), line by line, against as many portfolios.
  std::vector<LineEvaluation> EvaluateStakes(int64_t from);
  // LogToggle, LogsDelete and LogStakesDelete; the deletions show what
  // they did.
  void ToggleScriptLog();
  void DeleteScriptLogs();
  void DeleteStakeLogs();

  // The full-set files, remembering in the window state what they were
  // built for.
  PrefetchFiles FullSets() { return PrefetchFiles(env_, dataDir_, &store_); }

  // ---- regular stakes (the tab "Регуляры")
  // The rules; null before the initialisation. Empty while the tab is hidden.
  const RegularStakes* Regulars() const { return regulars_.get(); }
  // Loads the rules when the tab is shown (start-up, and the tab shown again);
  // hiding the tab releases them without saving. For writing a torn file is
  // repaired, keeping every whole rule; for reading its damage is left to
  // the caller (RegularStakes::Damage).
  // False when the file could not be read or repaired (its box was shown).
  bool LoadRegulars(RecordAccess access = RecordAccess::Write);
  void ReleaseRegulars();
  // TablesAdd after the dialog: one rule from `rule` when it uses the last
  // draw or `selected` (positions in the combination list) has one entry;
  // otherwise a rule per selected combination, its comment followed by
  // " (%d)" with the 1-based position. Then saved.
  void RegularsAdd(const RegularStake& rule, const std::vector<int>& selected);
  // Deletes the rules of these rows, from the last to the first, and saves.
  void RegularsDelete(std::vector<int> rows);
  // TablesStakeAdd before its dialog: the advanced copy of the rule and the
  // stake it makes at the current offset. Throws
  // Error("Введена некорректная комбинация!") when the rule makes none.
  struct RegularDraft {
    RegularStake advanced;
    StakeRecord stake;
  };
  RegularDraft RegularsDraft(int row);
  // After the dialog's OK: the copy stored over the rule and saved, then the
  // stake appended drawCount times and checked. False when it was not stored.
  bool RegularsCommit(int row, const RegularDraft& draft, const StakeRecord& stake, int drawCount);
  // TablesStakeTest: offsets count..1, each selected rule advanced and staked
  // for the draw after the offset; a failed append ends the test. The offset
  // is restored in every case and the views follow once. `appended` runs
  // after each stake (the window scrolls its grid). Returns the stakes made.
  int RegularsTest(const std::vector<int>& rows, int count, const std::function<void()>& appended = {});
  // The test count's range is 1 .. archive size - 1.
  bool CanTestRegulars() const { return IsIdle() && archive_.Count() >= 2 && regulars_ && regulars_->Count() > 0; }

  // ---- paths of the data files
  std::string ArchiveFile() const;
  std::string ConfigFile() const;
  std::string NamesFile() const;

  // ---- busy counter: every command is enabled only while it is 0
  void BeginBusy();
  void EndBusy();
  bool IsIdle() const { return busy_ == 0; }
  class Busy {
   public:
    explicit Busy(TTemplateMain& f) : f_(f) { f_.BeginBusy(); }
    ~Busy() { f_.EndBusy(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    TTemplateMain& f_;
  };
  // Runs a command; an exception is shown as an error box and false returned.
  bool Guard(const std::function<void()>& command);

  // ---- loading: the steps of the start-up, each written once for the
  // program and the tool. Report shows a failure through the host and goes
  // on with what was read and the defaults (the program starts anyway);
  // Throw throws it (a command of the tool does not run on damaged data).
  enum class Failure { Report, Throw };
  // The window-state settings; a missing file gives the defaults.
  void LoadSettings(Failure failure);
  // The game configuration and the proxy settings.
  void LoadConfiguration(Failure failure);
  // The statistic registry over the archive, with the favourites and names
  // unless they are not wanted (codes alone do not need them).
  void LoadRegistry(Failure failure, bool withNames = true);
  void LoadArchive(Failure failure);
  // The stakes file, held exclusively from now on and repaired when damaged;
  // its log follows the setting. False when it could not be opened (Report):
  // a held or unwritable file shows the exclusive-access message alone.
  bool OpenStakes(Failure failure, RecordAccess access = RecordAccess::Write);
  // The ratings, recovered from the stakes file when they lag behind it,
  // but not from a stakes file OpenStakes has just repaired: the rating then
  // stays behind with a warning, or, askAfterRepair (the program, which
  // shows the rating next), after the host's question whether to rebuild.
  void LoadRatings(bool askAfterRepair = false);
  void LoadWorkingScenario();
  // The combination buffers, then the list the configuration generates.
  void PrepareCombinations();
  void GenerateStartList();

  // ---- start-up and shutdown
  enum class Start { Continue, Terminate };
  // Window creation: language, settings, configuration, registry and names.
  // The window restores its own placement and columns from SettingsStore().
  Start FormCreate();
  // The one-shot initialisation that follows once the window shows.
  Start Initialise();
  // The keys written at close, then the files closed; placement and columns
  // are the window's (it writes them through SettingsStore() before).
  void FormDestroy();
  bool HasSwitch(const std::string& word) const;
  void RestartProgram();

  // ---- the offset and the views
  void SetDrawsOffset(int offset);
  void RefreshStatus();
  // A view recomputes when force is set or its inputs changed; views run in
  // the order they were added.
  void AddView(std::function<void(bool force)> refresh);
  void RefreshViews(bool force);

  // ---- draws (each writes the archive and refreshes)
  void DrawsAdd(const DrawRecord& draw);
  void DrawsEdit(int index, const DrawRecord& draw);
  // Oldest first, as the list is walked from the bottom.
  void DrawsDelete(const std::vector<int32_t>& numbers);
  ImportResult DrawsImport(const std::string& path);
  void DrawsExport(const std::string& path);
  void ToggleSortedDraws();
  DrawRecord NewDrawTemplate() const;  // the next number, no numbers yet

  // ---- combinations
  void CombsGenerate(int mode, const std::string& parameters, bool saveDefaults);
  void CombsExclude(int n);
  void CombsDeleteRows(const std::vector<int>& rows);
  void CombsUndo();
  void CombsOpen(const std::string& path);
  void CombsSave(const std::string& path);
  std::string CombsCopy(const std::vector<int>& rows) const;
  void CombsPaste(const std::string& text);
  std::string CombsDistinctText() const;
  // StatFilter_Include / _Exclude: keeps or removes the combinations whose
  // value of the method is among the selected ones, judged at the offset.
  void CombsKeepOrRemove(int method, const Selection& selection, FilterMode mode, const std::string& caption);
  // The card, layout and week pages' keep / remove: NUMS with these numbers
  // under the tab's caption. No numbers: the error, and nothing changes.
  void CombsKeepNumbers(const std::vector<int>& numbers, FilterMode mode, const std::string& caption,
                        const std::string& valuesText);
  std::string CombsFindText(int row) const;
  // The array index combination info is evaluated at.
  int LastKnownIndex() const;

  // ---- settings
  // After the settings dialog: save, rebuild the registry, refresh the
  // full-set files of the groups whose parameters changed, refresh views.
  void ApplyConfig(const TConfigData& edited);
  // FiltersReset: every method a favourite again, saved to the names file.
  void FiltersReset();
  // The favourites, names and list options of the registry to the names file.
  void SaveFilterNames();
  // The favourites manager's OK: the edited copy of the registry (favourites,
  // names, list options) becomes the registry and is saved.
  void ApplyFilterList(const TStatList& edited);
  // The proxy dialog's OK: the settings kept and written to the configuration.
  void SetProxy(const ProxySettings& proxy);
  void ApplyShredding(const std::array<std::string, 3>& formulas, const std::array<uint8_t, 3>& digits);
  // A view toggle flips the flag. These write the field's key
  // (MainSettings::KeyOf) at once, where SetSetting leaves it to the close.
  void Toggle(bool MainSettings::*flag);
  void StoreSetting(bool MainSettings::*field, bool value);
  void StoreSetting(int MainSettings::*field, int value);

  // ---- game-specific
  virtual int32_t DownloadRange(int32_t fromDateKey, int32_t toDateKey) = 0;
  // New draws from the operator's results page; the waiting stakes are
  // checked after it. Returns the appended draws; LastChecked() the stakes.
  virtual int32_t DownloadDraws();
  int LastChecked() const { return lastChecked_; }

 protected:
  // Tests set up state through it (tests/support/frame_access.h).
  friend struct FrameTestAccess;
  // The list a face builds by steps of its own (the tool's list options,
  // which take their own offset and draw order), for the commands that
  // read the list afterwards (the system game).
  CombinationSet& CombsToBuild() { return combs_; }
  // What a game's download writes: its draws and the proxy it settled on.
  DrawArchive& ArchiveForDownload() { return archive_; }
  ProxySettings& ProxyForDownload() { return proxy_; }
  void SetCaption(std::string caption);
  void AfterArchiveGrew();
  std::string caption_;

 private:
  // The warning of lines an open or a paste skipped as no combination.
  void WarnSkippedLines();
  void ReloadRegistry();
  void DeleteLogs(const std::vector<std::string>& names);
  void SaveArchive();
  // What a run needs besides its lines: an idle frame, draws, the stakes file.
  bool CanRunLines() const;
  void RefreshCombs();
  uint64_t EvaluationSeed() const;

  Host& host_;
  Env& env_;
  std::string dataDir_;
  std::string programPath_;
  std::string programName_;
  std::vector<std::string> args_;
  DrawArchive archive_;
  TStatList registry_;
  CombinationSet combs_;
  MainSettings settings_;
  FormSettings store_;
  ProxySettings proxy_;
  std::array<MatchProbability, 6> matchTable_{};
  std::vector<std::function<void(bool)>> views_;
  int offset_ = -1;
  bool drawsStale_ = false;  // the offset moved while the views were held
  int busy_ = 0;
  std::unique_ptr<StakeStore> stakes_;
  std::unique_ptr<Ratings> ratings_;
  std::unique_ptr<Scenario> scenario_;
  std::unique_ptr<RegularStakes> regulars_;
  int viewsHeld_ = 0;
  std::unique_ptr<ScenarioRunner> runner_;
  const RunControl* evaluating_ = nullptr;
  std::optional<uint64_t> runSeed_;
  RunObserver* runObserver_ = nullptr;
  std::unique_ptr<SystemStore> systems_;
  int lastChecked_ = 0;
  std::string helpFile_;
  std::vector<Language> languages_;
  Language language_;
  LanguageModule texts_;
};

class TFormMain : public TTemplateMain {
 public:
  TFormMain(Host& host, Env& env, std::string dataDir, std::string programPath, std::vector<std::string> args)
      : TTemplateMain(host, env, std::move(dataDir), std::move(programPath), std::move(args)) {
    // The window may not exist yet: no refresh here.
    caption_ = kCaption;
  }
  static constexpr const char* kCaption = "Анализ статистики лотереи \"Vantora 5\"";
  int32_t DownloadRange(int32_t fromDateKey, int32_t toDateKey) override;
};

// Opens a data folder's stakes file for the program or a command of the tool.
// For writing: a folder or file that cannot be created, opened or locked is
// the exclusive-access message; a damaged file is repaired (CheckVersion),
// and a failed repair is its read error. For reading nothing is made or
// repaired (StakeStore::Damage tells what is wrong), and a file that cannot
// be opened is the read error.
void OpenStakesOrThrow(Env& env, Host& host, const std::string& dataDir, StakeStore& store,
                       RecordAccess access = RecordAccess::Write);

}  // namespace px
