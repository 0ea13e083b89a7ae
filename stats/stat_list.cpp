/*
 * Builds and serves the registry of statistic methods. Fill walks RegistryOrder, looks each name
 * up in a class table built once from RegisterAllFamilies, and adds one TStatMethod per index of
 * an indexed class, or a single one with index 0. A method's position therefore follows the
 * registry order. Titles and codes come from the class; custom names, favourites and display
 * options come from the names file through LoadNames and SaveNames. AllEnabled overrides the
 * per-method flags, and MethodList turns the registry into the lines a list shows.
 */
#include "stats/stat_list.h"

#include <algorithm>
#include <unordered_map>

#include "core/env.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/ini.h"
#include "core/text.h"
#include "stats/families/families.h"

namespace px {

// Positions in TStatList follow this order, so inserting or moving a name shifts the number of
// every method after it.
const std::vector<std::string_view>& RegistryOrder() {
  static const std::vector<std::string_view> order = {
      "TstValues", "TstDigits", "TstEvenCount", "TstEvenValues", "TstSmallCount", "TstSmallValues", "TstPrimeCount",
      "TstPrimeValues", "TstSumValues", "TstSumRanges", "TstSumChange", "TstSumChangeSome", "TstSumTrend",
      "TstSumEvenValues", "TstSumPrimeValues", "TstSum2To3", "TstDiffTotal", "TstDiffMax", "TstMinMaxDiffs",
      "TstDiffSame", "TstDiffSameCnt", "TstChannels", "TstChanValues", "TstChanCount", "TstColumns", "TstRows",
      "TstColValues", "TstRowValues", "TstColCount", "TstRowCount", "TstColMask", "TstRowMask", "TstColAjacent",
      "TstRowAjacent", "TstColAjacentCnt", "TstRowAjacentCnt", "TstSegments", "TstSegmValues", "TstSegmCount",
      "TstSequenceLen", "TstSequenceCnt", "TstSequenceLenMax", "TstRepValues2", "TstRepValues3", "TstRepValues2B3",
      "TstRepValues2over1", "TstRepValues2over2", "TstRepValues2over3", "TstRepValues2P1", "TstRepValues2N1",
      "TstRepValues2P2", "TstRepValues2N2", "TstRepCount2", "TstRepCount3", "TstRepCount2B3", "TstRepCount2over1",
      "TstRepCount2over2", "TstRepCount2over3", "TstRepCount2P1", "TstRepCount2N1", "TstRepCount2P2",
      "TstRepCount2N2", "TstCombValMix2", "TstCombValMix3", "TstCombValMix4", "TstCombValSeq2", "TstCombValSeq3",
      "TstCombValSeq4", "TstCombValPos2", "TstCombValPos3", "TstCombValPos4", "TstCombValSort2", "TstCombValSort3",
      "TstCombValSort4", "TstCombDiffSeq2", "TstCombDiffSeq3", "TstCombDiffSeq4", "TstCombChnMix2",
      "TstCombChnMix3", "TstCombChnMix4", "TstCombChnSeq2", "TstCombChnSeq3", "TstCombChnSeq4", "TstCombColMix2",
      "TstCombColMix3", "TstCombColMix4", "TstCombColSeq2", "TstCombColSeq3", "TstCombColSeq4", "TstCombRowMix2",
      "TstCombRowMix3", "TstCombRowMix4", "TstCombRowSeq2", "TstCombRowSeq3", "TstCombRowSeq4", "TstCombSegmMix2",
      "TstCombSegmMix3", "TstCombSegmMix4", "TstCombSegmSeq2", "TstCombSegmSeq3", "TstCombSegmSeq4", "TstPosVal",
      "TstPosExt", "TstChnValCnt", "TstColValCnt", "TstRowValCnt", "TstSgmValCnt", "TstNumGroups", "TstNumPauses",
      "TstChnGroups", "TstChnPauses", "TstSgmGroups", "TstSgmPauses", "TstNumPeriods", "TstChnPeriods",
      "TstSgmPeriods", "TstChain2DrawsAll", "TstChain2DrawsPos", "TstChain2Pos", "TstChain3DrawsPos",
      "TstChain3Pos", "TstChain2ChannelsAll", "TstChain2ChannelsPos", "TstChain2Channel", "TstChain3ChannelsPos",
      "TstChain3Channel", "TstChain2CnlCnt", "TstChain3CnlCnt", "TstChainChannels2InsideAll",
      "TstChainChannels2InsideSuc", "TstChainChannels2InsideBad", "TstChainChannels2InsideCnt",
      "TstChain2SegmentsAll", "TstChain2SegmentsPos", "TstChain2Segment", "TstChain3SegmentsPos", "TstChain3Segment",
      "TstChain2SgmCnt", "TstChain3SgmCnt", "TstVelmar1", "TstVelmar2", "TstVelmar3", "TstShreddingStat"};
  return order;
}

const StatClassInfo* FindStatClass(std::string_view className) {
  // The map is built on the first call only; emplace keeps the first class registered under a
  // name, and its keys are views of the classes' own className strings.
  static const std::unordered_map<std::string_view, const StatClassInfo*> classes = [] {
    StatClassTable table;
    RegisterAllFamilies(table);
    std::unordered_map<std::string_view, const StatClassInfo*> map;
    for (const StatClassInfo* c : table) map.emplace(c->className, c);
    return map;
  }();
  auto it = classes.find(className);
  return it == classes.end() ? nullptr : it->second;
}

TStatList::TStatList() = default;

// Clears every method, with its enabled flag and custom name, and resets the four options.
// LoadNames must therefore run after Fill. Index ranges and formulas are read from config_ here,
// so Config must be set first.
void TStatList::Fill() {
  Ordered = false;
  ShowGroupName = true;
  ShowMethodFlags = true;
  AllEnabled = true;
  methods_.clear();
  for (std::string_view name : RegistryOrder()) {
    const StatClassInfo* cls = FindStatClass(name);
    // Names with no class in the table, or with an unavailable class, add nothing, so Count
    // depends on which families are built.
    if (!cls || !cls->available) continue;
    auto add = [&](int index) {
      TStatMethod m;
      m.cls = cls;
      m.index = index;
      m.code = cls->CodeOf(index);
      // Methods of group 12 with index 1 to 3 copy their formula here; index 2 takes Formula[1]. A
      // later change of Config reaches them only through another Fill.
      if (cls->group == 12 && index >= 1 && index <= 3) m.formula = config_.Formula[size_t(index - 1)];
      methods_.push_back(std::move(m));
    };
    if (cls->indexed) {
      // IndexRange is inclusive at both ends: lo 1 and hi 3 add three methods, and lo above hi
      // adds none.
      auto [lo, hi] = cls->IndexRange(config_);
      for (int i = lo; i <= hi; ++i) add(i);
    } else {
      add(0);
    }
  }
}

std::string TStatList::MethodTitle(const TStatMethod& m) const {
  std::string title = m.customName.empty() ? m.cls->TitleOf(m.index) : m.customName;
  // Only the first %s is replaced, and in a custom name as well.
  if (m.cls->group == 12) {
    size_t at = title.find("%s");
    if (at != std::string::npos) title.replace(at, 2, m.formula);
  }
  return title;
}

std::string TStatList::DisplayName(int i, bool withFeatures) const {
  const TStatMethod& m = Method(i);
  std::string name = MethodTitle(m);
  if (ShowGroupName) name = Fmt("{ %s } %s", GroupLabel(m.cls->group), name.c_str());
  if (withFeatures && ShowMethodFlags) {
    // Feature bits 0 to 4 map to these letters in order, and higher bits are ignored. Features
    // 0b00110 give N and D, shown as "[ ND ]".
    static const char* const kLetters[] = {"S", "N", "D", "P", "G"};
    std::string letters;
    const uint8_t f = m.cls->DisplayFeatures();
    for (int bit = 0; bit < 5; ++bit)
      if (f & (1 << bit)) letters += kLetters[bit];
    if (!letters.empty()) name = Fmt("%s [ %s ]", name.c_str(), letters.c_str());
  }
  return name;
}

int TStatList::FindByCode(std::string_view code) const {
  for (int i = 0; i < Count(); ++i) {
    const TStatMethod& m = Method(i);
    // The first match wins, ignoring case, so a duplicate code hides the later method.
    if (m.code.empty() ? SameText(m.cls->CodeOf(m.index), code) : SameText(m.code, code)) return i;
  }
  return -1;
}

std::unique_ptr<TCustomStat> TStatList::CreateInstance(int i) const {
  const TStatMethod& m = Method(i);
  return m.cls->create(*this, m.index);
}

void TStatList::EnableAll() {
  AllEnabled = true;
  for (auto& m : methods_) m.enabled = true;
}

// An empty selection counts as all. When every flag is off, each is turned on and AllEnabled stays
// true; mixed flags clear AllEnabled so the flags decide.
void TStatList::NormalizeEnabled() {
  AllEnabled = true;
  bool allSame = std::all_of(methods_.begin(), methods_.end(),
                             [&](const TStatMethod& m) { return m.enabled == methods_.front().enabled; });
  if (!allSame) {
    AllEnabled = false;
  } else if (!methods_.empty() && !methods_.front().enabled) {
    for (auto& m : methods_) m.enabled = true;
  }
}

std::string TStatList::FavoritesText() const {
  // The result is also empty when AllEnabled is false but no flag is set, and ApplyFavorites reads
  // that back as enabling all.
  if (AllEnabled) return {};
  std::string text;
  for (int i = 0; i < Count(); ++i)
    if (Method(i).enabled) {
      if (!text.empty()) text += ",";
      text += CodeOf(i);
    }
  return text;
}

// A method is enabled only when its code matches one of the comma-separated words, ignoring case;
// words naming no method are ignored.
void TStatList::ApplyFavorites(std::string_view text) {
  if (TrimView(text).empty()) {
    EnableAll();
    return;
  }
  AllEnabled = false;
  auto words = SplitAny(text, ",", false);
  for (int i = 0; i < Count(); ++i) {
    const std::string code = CodeOf(i);
    Method(i).enabled = std::any_of(words.begin(), words.end(), [&](const std::string& w) { return SameText(w, code); });
  }
}

Status TStatList::LoadNames(Env& env, const std::string& path, bool withOptions) {
  try {
    IniFile ini = IniFile::Load(env, path);
    if (withOptions) {
      // The current state is each default, so a file without these keys leaves the selection and
      // options unchanged.
      ApplyFavorites(ini.ReadString("FILTERS", "Favorites", FavoritesText()));
      Ordered = ini.ReadBool("FILTERS", "Ordered", Ordered);
      ShowGroupName = ini.ReadBool("FILTERS", "ShowGroupName", ShowGroupName);
      ShowMethodFlags = ini.ReadBool("FILTERS", "ShowMethodFlags", ShowMethodFlags);
    }
    const std::string section = NamesSection();
    // Every custom name is overwritten: a missing entry gives an empty name, and MethodTitle then
    // falls back to the class title.
    for (int i = 0; i < Count(); ++i) Method(i).customName = Trim(ini.ReadString(section, CodeOf(i), ""));
    return {};
  } catch (const std::exception& e) {
    return Status::Failed("Ошибка загрузки списка фильтров!", e.what());
  }
}

Status TStatList::SaveNames(Env& env, const std::string& path, bool withOptions, bool allNames) const {
  try {
    // The existing file is loaded first so that its other sections survive. The names section is
    // erased, so names cleared since the last save disappear.
    IniFile ini = IniFile::Load(env, path);
    if (withOptions) {
      ini.WriteString("FILTERS", "Favorites", FavoritesText());
      ini.WriteBool("FILTERS", "Ordered", Ordered);
      ini.WriteBool("FILTERS", "ShowGroupName", ShowGroupName);
      ini.WriteBool("FILTERS", "ShowMethodFlags", ShowMethodFlags);
    }
    const std::string section = NamesSection();
    ini.EraseSection(section);
    for (int i = 0; i < Count(); ++i) {
      const TStatMethod& m = Method(i);
      // With allNames every method is written, the class title standing in for a missing custom
      // name.
      if (allNames)
        ini.WriteString(section, CodeOf(i), m.customName.empty() ? m.cls->TitleOf(m.index) : m.customName);
      else if (!m.customName.empty())
        ini.WriteString(section, CodeOf(i), m.customName);
    }
    ini.Save(env, path);
    return {};
  } catch (const std::exception& e) {
    return Status::Failed("Ошибка сохранения списка фильтров!", e.what());
  }
}

std::string TStatList::HelpTopic(int i) const {
  // Existence is checked on the real file system, not through a caller's Env.
  if (helpFile.empty() || !Env::Real().Exists(helpFile)) return {};
  const TStatMethod& m = Method(i);
  // Help file "a.chm" with help code "X1" gives "ms-its:a.chm::/Filters_1049_X1.htm".
  return "ms-its:" + helpFile + Fmt("::/Filters_%.4d_%s.htm", 1049, m.cls->HelpCode(m.index).c_str());
}

std::vector<MethodListItem> MethodList(const TStatList& registry, bool graphsOnly, bool includeDisabled) {
  std::vector<MethodListItem> items;
  for (int i = 0; i < registry.Count(); ++i) {
    if (!registry.IsAvailable(i) || !registry.IsListed(i)) continue;
    if (!includeDisabled && !registry.IsEnabled(i)) continue;
    if (graphsOnly && !registry.IsGraph(i)) continue;
    items.push_back(MethodListItem{i, registry.DisplayName(i, true)});
  }
  // stable_sort keeps registry order among equal texts, and each item keeps its registry position.
  if (registry.Ordered)
    std::stable_sort(items.begin(), items.end(),
                     [](const MethodListItem& a, const MethodListItem& b) { return CompareText(a.text, b.text) < 0; });
  return items;
}

std::string NamesFilePath(const std::string& dataDir, const std::string& programName) {
  return JoinPath(dataDir, programName + ".flt");
}

}  // namespace px
