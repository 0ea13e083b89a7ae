/*
 * Keeps window state in an INI store. FormSettings holds an Env and a path, and each of its writes
 * goes through Update, which loads the file as it is on disk, applies one change and saves it
 * back, so writing one key costs a full read and a full write. The free helpers turn rectangles,
 * column widths, sort orders and placements into keys of one section of an IniFile the caller
 * holds, so several can be grouped inside one Update. MainSettings works from two tables that pair
 * key names with member pointers; Read, WriteCloseKeys and KeyOf all walk these same tables.
 */
#include "core/form_settings.h"

#include "core/env.h"
#include "core/errors.h"
#include "core/text.h"

namespace px {

// Needs exactly four comma-separated parts, each a valid int32; any other count or any bad part
// gives nullopt, never a partly filled rect. For example, "10,20,300,400" gives left 10, top 20,
// right 300, bottom 400.
std::optional<Rect> ParseRect(const std::string& text) {
  auto parts = SplitAny(text, ",", false);
  if (parts.size() != 4) return std::nullopt;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    auto x = ParseInt32(parts[i]);
    if (!x) return std::nullopt;
    v[i] = *x;
  }
  return Rect{v[0], v[1], v[2], v[3]};
}

// Writes the form ParseRect reads, so a rect written here reads back equal.
std::string RectText(const Rect& r) { return Fmt("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom); }

IniFile FormSettings::Read() const { return IniFile::Load(env_, path_); }

// The change works on what is on disk at this moment, so keys written since an earlier Read are
// kept. If Read or the change throws, Save is never reached and the file stays as it was.
void FormSettings::Update(const std::function<void(IniFile&)>& change) {
  IniFile ini = Read();
  change(ini);
  ini.Save(env_, path_);
}

// Each of these three rewrites the whole file for one key; to set several keys, one Update with
// all of them does a single read and write.
void FormSettings::WriteInt(const std::string& section, const std::string& key, int value) {
  Update([&](IniFile& ini) { ini.WriteInt(section, key, value); });
}

void FormSettings::WriteBool(const std::string& section, const std::string& key, bool value) {
  Update([&](IniFile& ini) { ini.WriteBool(section, key, value); });
}

void FormSettings::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Update([&](IniFile& ini) { ini.WriteString(section, key, value); });
}

std::string FormSettingsPath(const std::string& dataDir, const std::string& programName) {
  return JoinPath(dataDir, programName + ".frm");
}

// For example, "TFormX" with mdiChild gives "TFormX.MDIChildren", so an MDI child's keys sit apart
// from a top-level window of the same class.
std::string WindowSection(const std::string& className, bool mdiChild) {
  return mdiChild ? className + ".MDIChildren" : className;
}

// The length of fallback sets how many columns are read, and keys past it are ignored. For
// example, component "Grid" with fallback {80,120} reads "Grid.Column0" and "Grid.Column1".
std::vector<int> ReadColumnWidths(const IniFile& ini, const std::string& section, const std::string& component,
                                  const std::vector<int>& fallback) {
  std::vector<int> widths = fallback;
  for (size_t i = 0; i < widths.size(); ++i)
    widths[i] = ini.ReadInt(section, Fmt("%s.Column%zu", component.c_str(), i), widths[i]);
  return widths;
}

// Writes only as many keys as widths holds, so keys left by an earlier, longer list stay in the
// file.
void WriteColumnWidths(IniFile& ini, const std::string& section, const std::string& component,
                       const std::vector<int>& widths) {
  for (size_t i = 0; i < widths.size(); ++i)
    ini.WriteInt(section, Fmt("%s.Column%zu", component.c_str(), i), widths[i]);
}

// A missing key, a part count other than two or a non-integer part all give nullopt, so the caller
// keeps its own order. For example, "2,1" gives column 2 and direction 1.
std::optional<SortType> ReadSortType(const IniFile& ini, const std::string& section, const std::string& component) {
  auto text = ini.Get(section, component + ".SortType");
  if (!text) return std::nullopt;
  auto parts = SplitAny(*text, ",", false);
  if (parts.size() != 2) return std::nullopt;
  auto column = ParseInt32(parts[0]), direction = ParseInt32(parts[1]);
  if (!column || !direction) return std::nullopt;
  return SortType{*column, *direction};
}

void WriteSortType(IniFile& ini, const std::string& section, const std::string& component, const SortType& sort) {
  ini.WriteString(section, component + ".SortType", Fmt("%d,%d", sort.column, sort.direction));
}

// Starting from fallback means a key absent from the file keeps the fallback's value. Each
// rectangle takes the key suffixed with the screen size first, then the plain key, then the
// fallback, and an unparsable value counts as absent. For example, at 1920x1080,
// "NormPos_1920x1080" wins over "NormPos".
WindowPlacement ReadPlacement(const IniFile& ini, const std::string& section, int screenWidth, int screenHeight,
                              const WindowPlacement& fallback) {
  WindowPlacement p = fallback;
  p.flags = ini.ReadInt(section, "Flags", p.flags);
  p.showCmd = ini.ReadInt(section, "ShowCmd", p.showCmd);
  p.pixelsPerInch = ini.ReadInt(section, "PixelsPerInch", p.pixelsPerInch);
  auto rect = [&](const char* key, Rect& target) {
    std::string perScreen = Fmt("%s_%dx%d", key, screenWidth, screenHeight);
    if (auto r = ParseRect(ini.ReadString(section, perScreen, "")))
      target = *r;
    else if (auto r2 = ParseRect(ini.ReadString(section, key, "")))
      target = *r2;
  };
  rect("MinMaxPos", p.minMaxPos);
  rect("NormPos", p.normPos);
  return p;
}

// Each rectangle is written twice. The plain key always holds the latest position, so a resolution
// with no key of its own still finds it.
void WritePlacement(IniFile& ini, const std::string& section, int screenWidth, int screenHeight,
                    const WindowPlacement& p) {
  ini.WriteInt(section, "Flags", p.flags);
  ini.WriteInt(section, "ShowCmd", p.showCmd);
  ini.WriteInt(section, "PixelsPerInch", p.pixelsPerInch);
  ini.WriteString(section, "MinMaxPos", RectText(p.minMaxPos));
  ini.WriteString(section, "NormPos", RectText(p.normPos));
  ini.WriteString(section, Fmt("MinMaxPos_%dx%d", screenWidth, screenHeight), RectText(p.minMaxPos));
  ini.WriteString(section, Fmt("NormPos_%dx%d", screenWidth, screenHeight), RectText(p.normPos));
}

namespace {
// Only Close rows are written, by WriteCloseKeys; Start and Toggle rows are read with all the
// others, and this file writes them nowhere.
enum class When { Start, Close, Toggle };
// Pairs a key with the member it fills, through a member pointer, so one row serves reading,
// writing and KeyOf alike.
struct IntKey {
  const char* key;
  int MainSettings::*field;
  When when;
};
struct BoolKey {
  const char* key;
  bool MainSettings::*field;
  When when;
};

using M = MainSettings;
// Every int member of MainSettings has a row here. A member added without a row is never read or
// written, and KeyOf throws for it.
constexpr IntKey kIntKeys[] = {
    {"LeftPanelWidth", &M::LeftPanelWidth, When::Close},
    {"DrawsExclude", &M::DrawsExclude, When::Close},
    {"DrawsStatLen", &M::DrawsStatLen, When::Close},
    {"DrawsStatHeight", &M::DrawsStatHeight, When::Close},
    {"DrawsGraphLen", &M::DrawsGraphLen, When::Close},
    {"FiltersHeight", &M::FiltersHeight, When::Close},
    {"LayoutLen", &M::LayoutLen, When::Close},
    {"LayoutCompareLen1", &M::LayoutCompareLen1, When::Close},
    {"LayoutCompareLen2", &M::LayoutCompareLen2, When::Close},
    {"LayoutCompareLen3", &M::LayoutCompareLen3, When::Close},
    {"LayoutCompareLen4", &M::LayoutCompareLen4, When::Close},
    {"LayoutCompareLen5", &M::LayoutCompareLen5, When::Close},
    {"WeekLen", &M::WeekLen, When::Close},
    {"WeekHeight", &M::WeekHeight, When::Close},
    {"WeekChartMode", &M::WeekChartMode, When::Toggle},
    {"DownloadDrawsOnStart", &M::DownloadDrawsOnStart, When::Toggle},
    {"RatingsEffMode", &M::RatingsEffMode, When::Toggle},
    {"LayoutCompareHeight", &M::LayoutCompareHeight, When::Close},
    {"ScriptLibraryHeight", &M::ScriptLibraryHeight, When::Close},
    {"ScriptLibraryFilter", &M::ScriptLibraryFilter, When::Close},
    {"Language", &M::Language, When::Toggle},
};
// No row here is Close, so WriteCloseKeys writes no booleans as the table stands.
constexpr BoolKey kBoolKeys[] = {
    {"WeekChartType", &M::WeekChartType, When::Toggle},
    {"AutoUpdates", &M::AutoUpdates, When::Toggle},
    {"ScriptLogEnabled", &M::ScriptLogEnabled, When::Toggle},
    {"StakesLogEnabled", &M::StakesLogEnabled, When::Toggle},
    {"StakesScrollEnabled", &M::StakesScrollEnabled, When::Toggle},
    {"StakesCheckOnLine", &M::StakesCheckOnLine, When::Toggle},
    {"ColorDraws", &M::ColorDraws, When::Toggle},
    {"ColorCombs", &M::ColorCombs, When::Toggle},
    {"ColorCard", &M::ColorCard, When::Toggle},
    {"ColorCardSequences", &M::ColorCardSequences, When::Toggle},
    {"LayoutGradient", &M::LayoutGradient, When::Toggle},
    {"SortedDraws", &M::SortedDraws, When::Toggle},
    {"PrefetchsEnabled", &M::PrefetchsEnabled, When::Toggle},
    {"ShowTotalLine", &M::ShowTotalLine, When::Toggle},
    {"ScriptLibraryOn", &M::ScriptLibraryOn, When::Toggle},
    {"PrefetchsInit", &M::PrefetchsInit, When::Start},
    {"FirstRun", &M::FirstRun, When::Start},
    {"TabGraphs", &M::TabGraphs, When::Toggle},
    {"TabCard", &M::TabCard, When::Toggle},
    {"TabLayout", &M::TabLayout, When::Toggle},
    {"TabWeek", &M::TabWeek, When::Toggle},
    {"TabTables", &M::TabTables, When::Toggle},
    {"SystemsEnabled", &M::SystemsEnabled, When::Toggle},
};
}  // namespace

// Each member's present value is the default passed to the reader, so a missing key leaves the
// member unchanged; on a fresh object that is its declared default.
void MainSettings::Read(const IniFile& ini) {
  for (const auto& k : kIntKeys) this->*k.field = ini.ReadInt(kSection, k.key, this->*k.field);
  for (const auto& k : kBoolKeys) this->*k.field = ini.ReadBool(kSection, k.key, this->*k.field);
}

void MainSettings::WriteCloseKeys(IniFile& ini) const {
  for (const auto& k : kIntKeys)
    if (k.when == When::Close) ini.WriteInt(kSection, k.key, this->*k.field);
  for (const auto& k : kBoolKeys)
    if (k.when == When::Close) ini.WriteBool(kSection, k.key, this->*k.field);
}

// A linear search comparing member pointers. For example, &MainSettings::AutoUpdates gives
// "AutoUpdates".
const char* MainSettings::KeyOf(bool MainSettings::*field) {
  for (const auto& k : kBoolKeys)
    if (k.field == field) return k.key;
  throw Error("Параметр не найден в таблице параметров окна!");
}

// The same search over the int table, so an int field looked up here never matches a bool row.
const char* MainSettings::KeyOf(int MainSettings::*field) {
  for (const auto& k : kIntKeys)
    if (k.field == field) return k.key;
  throw Error("Параметр не найден в таблице параметров окна!");
}

}  // namespace px
