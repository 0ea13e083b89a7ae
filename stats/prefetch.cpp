/*
 * Builds, stores and reads, for each method that has a full set, how often each value occurs over
 * the full set of combinations. FullSetDistribution counts in two threads; EncodePrefetch and
 * DecodePrefetch fix the file layout of 12-byte records followed by a 12-byte trailer.
 * PrefetchFiles::Open uses the method's file when it decodes and its group is not stale, and
 * builds it otherwise; BuildAll builds every missing or stale file in the registry. StaleGroups
 * and RecordBuilt compare and store, in an ini record, the configuration values that groups 3, 4
 * and 5 depend on, so a changed value brings those groups' files back for rebuilding.
 */
#include "stats/prefetch.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <thread>

#include "combs/combination_set.h"
#include "core/env.h"
#include "core/ini.h"
#include "core/form_settings.h"
#include "core/config.h"
#include "core/little_endian.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/text.h"
#include "stats/stat_list.h"
#include "stats/value_counts.h"

namespace px {

namespace {
// Groups 3, 4 and 5, whose files depend on ChannelSize, MatrixCols and MatrixSegments
// respectively, as StaleGroups and RecordBuilt map them.
constexpr uint32_t kConfiguredGroups = (1u << 3) | (1u << 4) | (1u << 5);
}  // namespace

namespace {
// One record is four 16-bit key parts plus a 32-bit count; the trailer (min, max, zero) has the
// same size.
constexpr size_t kRecord = 12;

void PutU16(std::string& out, uint16_t v) {
  char b[2];
  le::PutU16(b, v);
  out.append(b, 2);
}
void PutI32(std::string& out, int32_t v) {
  char b[4];
  le::PutU32(b, uint32_t(v));
  out.append(b, 4);
}
uint16_t GetU16(const char* p) { return le::GetU16(p); }
int32_t GetI32(const char* p) { return int32_t(le::GetU32(p)); }
}  // namespace

// The key is written high part first, each part little-endian, so key 0x0001000200030004 is stored
// as parts 1, 2, 3, 4. The reserve covers the trailer as well.
std::string EncodePrefetch(const PrefetchData& data) {
  std::string out;
  out.reserve((data.records.size() + 1) * kRecord);
  for (const PrefetchRecord& r : data.records) {
    for (int shift = 48; shift >= 0; shift -= 16) PutU16(out, uint16_t(r.key >> shift));
    PutI32(out, r.count);
  }
  PutI32(out, data.minCount);
  PutI32(out, data.maxCount);
  // Pads the trailer to a full record so DecodePrefetch can check the size as a multiple of
  // kRecord.
  PutI32(out, 0);
  return out;
}

std::optional<PrefetchData> DecodePrefetch(const std::string& bytes) {
  // Anything shorter than the trailer, or not a whole number of records, is rejected: an empty or
  // 30-byte file gives nullopt, while exactly 12 bytes gives zero records.
  if (bytes.size() < kRecord || bytes.size() % kRecord != 0) return std::nullopt;
  PrefetchData data;
  const size_t m = bytes.size() / kRecord - 1;
  data.records.reserve(m);
  for (size_t i = 0; i < m; ++i) {
    const char* p = bytes.data() + i * kRecord;
    PrefetchRecord r;
    // Shifts the parts back in the order they were written, undoing EncodePrefetch; the trailer's
    // third word is ignored.
    for (int k = 0; k < 4; ++k) r.key = (r.key << 16) | GetU16(p + 2 * k);
    r.count = GetI32(p + 8);
    data.records.push_back(r);
  }
  const char* t = bytes.data() + m * kRecord;
  data.minCount = GetI32(t);
  data.maxCount = GetI32(t + 4);
  return data;
}

// The second half is counted on a helper thread and the first on this one; each half gets its own
// instance from CreateInstance, so no stat object is shared between threads.
PrefetchData FullSetDistribution(const TStatList& registry, int method) {
  const CombStorage& all = FullSet();
  const size_t half = all.size() / 2;
  auto count = [&](size_t from, size_t to, ValueCounts& counts) {
    auto stat = registry.CreateInstance(method);
    stat->CountCombinationValues(all.data() + from, to - from, counts);
  };
  ValueCounts first, second;
  // The helper's exception is kept and rethrown only after join, because a std::thread destroyed
  // while still joinable ends the program.
  std::exception_ptr failure;
  std::thread helper([&] {
    try {
      count(half, all.size(), second);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    count(0, half, first);
  } catch (...) {
    // Joins before rethrowing this thread's failure, for the same reason.
    helper.join();
    throw;
  }
  helper.join();
  if (failure) std::rethrow_exception(failure);

  // The full set carries no depths, so merging the halves is adding counts.
  first.Merge(second);
  std::vector<PrefetchRecord> records;
  // Records come out in the order Sorted gives.
  for (const auto& [key, n] : first.Sorted()) records.push_back(PrefetchRecord{key, n});
  PrefetchData data;
  data.records = std::move(records);
  // A min over no values stays at its start, as the statistics table's does.
  data.minCount = INT32_MAX;
  for (const PrefetchRecord& r : data.records) {
    data.minCount = std::min(data.minCount, r.count);
    data.maxCount = std::max(data.maxCount, r.count);
  }
  return data;
}

// For example dataDir/Prefetchs/<kDataBaseName>_<code>.dfc, one file per method code.
std::string PrefetchFiles::PathOf(const TStatList& registry, int method) const {
  return JoinPath(JoinPath(dataDir_, "Prefetchs"), std::string(kDataBaseName) + "_" + registry.CodeOf(method) + ".dfc");
}

namespace {
std::string BuildErrorText(const std::string& path, const char* cause) {
  return Fmt("Ошибка создания файла данных для полного набора вариантов!\r\rИмя файла: %s\r\r%s", path.c_str(), cause);
}
}  // namespace

// A failure in counting, making the directory or writing is turned into one Error naming the file.
// lazily is passed to WriteFileAtomic; BuildAll passes true and syncs all the files it wrote
// afterwards.
PrefetchData PrefetchFiles::Build(const TStatList& registry, int method, Host* host, bool lazily) {
  const std::string path = PathOf(registry, method);
  std::optional<StatusScope> status;
  if (host)
    status.emplace(*host, Fmt("Создание файла предварительной выборки %s...",
                              std::filesystem::path(path).filename().string().c_str()));
  try {
    PrefetchData data = FullSetDistribution(registry, method);
    env_.MakeDirs(JoinPath(dataDir_, "Prefetchs"));
    WriteFileAtomic(env_, path, EncodePrefetch(data), lazily);
    return data;
  } catch (const std::exception& e) {
    throw Error(BuildErrorText(path, e.what()));
  }
}

Status PrefetchFiles::Open(const TStatList& registry, int method, Host* host, std::optional<PrefetchData>* out) {
  // out is reset first, so any failure or a method without a full set leaves it empty.
  out->reset();
  if (!registry.HasFullSet(method)) return {};
  const std::string path = PathOf(registry, method);
  // The method's group bit in the stale mask forces a rebuild even when the file exists.
  const bool stale = (StaleGroups(registry.Config()) >> registry.Method(method).cls->group) & 1;
  try {
    if (!stale && env_.Exists(path)) {
      // An empty or damaged file is made anew, as if it were missing.
      if ((*out = DecodePrefetch(env_.ReadFile(path)))) return {};
    }
  } catch (const std::exception& e) {
    // Only errors while checking or reading an existing file are reported as opening errors; build
    // errors carry Build's own text.
    return Status::Failed(Fmt("Ошибка открытия файла данных для полного набора вариантов!\r\rИмя файла: %s\r\r%s",
                              path.c_str(), e.what()));
  }
  try {
    *out = Build(registry, method, host);
    return {};
  } catch (const std::exception& e) {
    return Status::Failed(e.what());
  }
}

Status PrefetchFiles::BuildAll(const TStatList& registry, bool always, bool enabled, uint32_t rebuildGroups,
                               Host* host, int* builtCount) {
  Status result;
  if (builtCount) *builtCount = 0;
  // Does nothing, and reports nothing built, unless building is forced or enabled.
  if (!always && !enabled) return result;
  const uint32_t stale = StaleGroups(registry.Config());
  // Groups whose recorded configuration changed are rebuilt together with those the caller asked
  // for.
  rebuildGroups |= stale;
  uint32_t failed = 0;
  std::optional<StatusScope> status;
  if (host) status.emplace(*host, "Создание файлов для полного набора комбинаций...");
  int built = 0;
  std::vector<std::pair<int, std::string>> written;  // group, path
  for (int i = 0; i < registry.Count(); ++i) {
    if (host) {
      host->SetProgress(i + 1, registry.Count());
      host->ProcessEvents();
    }
    if (!registry.HasFullSet(i)) continue;
    const int group = registry.Method(i).cls->group;
    // Only groups 0..15 can be selected by the mask; methods in other groups are built only when
    // their file is missing.
    const bool rebuild = group >= 0 && group <= 15 && (rebuildGroups >> group) & 1;
    if (env_.Exists(PathOf(registry, i)) && !rebuild) continue;
    try {
      Build(registry, i, host, true);
      written.emplace_back(group, PathOf(registry, i));
      ++built;
    } catch (const std::exception& e) {
      // A failed build marks its group and the loop goes on, so one method's failure does not stop
      // the rest.
      if (group >= 0 && group < 32) failed |= 1u << group;
      result.TellError(e.what());
    }
  }
  // One wait for all of them: after the first, the others are mostly there.
  for (const auto& [group, path] : written) {
    try {
      env_.SyncFile(path);
    } catch (const std::exception& e) {
      // A file that could not be synced counts as a failure of its group too.
      if (group >= 0 && group < 32) failed |= 1u << group;
      result.TellError(BuildErrorText(path, e.what()));
    }
  }
  if (host) host->SetProgress(0, 0);
  // Every configured group without a failure is recorded as built for the current configuration,
  // even one that needed no building.
  result.Add(RecordBuilt(registry.Config(), kConfiguredGroups & ~failed));
  if (builtCount) *builtCount = built;
  return result;
}

namespace {
// The keys of the record, by group.
constexpr const char* kBuiltChannel = "PrefetchsChannelSize";
constexpr const char* kBuiltCols = "PrefetchsMatrixCols";
constexpr const char* kBuiltSegments = "PrefetchsMatrixSegments";
}  // namespace

// With no record, or a record that cannot be read, no group is stale.
uint32_t PrefetchFiles::StaleGroups(const GameConfig& config) const {
  if (!record_) return 0;
  try {
    const IniFile ini = record_->Read();
    const std::string section = MainSettings::kSection;
    uint32_t stale = 0;
    // A missing key: nothing of that group was built for a known configuration before.
    auto differs = [&](const char* key, const std::string& now) {
      // Stale only when a stored value exists and differs; a missing key means nothing was
      // recorded for that group.
      const auto stored = ini.Get(section, key);
      return stored && *stored != now;
    };
    if (differs(kBuiltChannel, std::to_string(config.data.ChannelSize))) stale |= 1u << 3;
    if (differs(kBuiltCols, std::to_string(config.data.MatrixCols))) stale |= 1u << 4;
    if (differs(kBuiltSegments, SegmentsText(config.data.MatrixSegments))) stale |= 1u << 5;
    return stale;
  } catch (const std::exception&) {
    // An unreadable store says nothing; the files stay as they are.
    return 0;
  }
}

Status PrefetchFiles::RecordBuilt(const GameConfig& config, uint32_t groups) {
  // Writes only the keys of the groups given; with no record or no groups nothing is written.
  if (!record_ || groups == 0) return {};
  try {
    record_->Update([&](IniFile& ini) {
      const std::string section = MainSettings::kSection;
      if (groups & (1u << 3)) ini.WriteInt(section, kBuiltChannel, config.data.ChannelSize);
      if (groups & (1u << 4)) ini.WriteInt(section, kBuiltCols, config.data.MatrixCols);
      if (groups & (1u << 5)) ini.WriteString(section, kBuiltSegments, SegmentsText(config.data.MatrixSegments));
    });
  } catch (const std::exception& e) {
    // Unrecorded, the files are only built once more next time.
    Status status;
    // A failed write is returned as an error Status instead of being thrown.
    status.TellError(e.what());
    return status;
  }
  return {};
}

}  // namespace px
