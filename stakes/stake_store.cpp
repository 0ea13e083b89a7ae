/*
 * Keeps a file of fixed-size binary stake records and the helpers that encode, decode, parse and
 * render a stake for the grid and the logs. StakeStore owns one open file handle and tracks its
 * size in records: writable access needs an exclusive lock, while read access falls back to a
 * shared handle. Reads go through a one-record cache, and Contains uses a lazily built index from
 * draw number to record positions. Writes and appends keep that index in step and clear the cache
 * first. Deletions rebuild the file through a locked temporary file renamed over the target.
 * CheckAll fills in draw results in place and resumes from a remembered prefix.
 */
#include "stakes/stake_store.h"

#include "core/little_endian.h"
#include "stakes/odds.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/archive.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/text.h"

namespace px {

namespace {

// User-facing messages, passed to Error, OperationError or Status as the first part of a report.
constexpr const char* kNotOpen = "Файл ставок не открыт!";
constexpr const char* kReadFileError = "Ошибка чтения файла ставок!";
constexpr const char* kWriteFileError = "Ошибка записи в файл ставок!";
constexpr const char* kReadRecordError = "Ошибка чтения записи из файла ставок!";
constexpr const char* kAddRecordError = "Ошибка добавления записи в файл ставок!";
constexpr const char* kSearchError = "Ошибка поиска записи в файле ставок!";
constexpr const char* kCheckError = "Ошибка проверки ставок!";
constexpr const char* kDeleteError = "Ошибка удаления записи из файла ставок!";
constexpr const char* kReadOnly = "Файл ставок открыт только для чтения!";
constexpr const char* kOutdated =
    "Обнаружен файл ставок устаревшей версии - имеющиеся в файле ставки будут удалены!";
// A signed copy of the record size, so position arithmetic with int64_t sizes and negative indexes
// never mixes in unsigned values.
constexpr int64_t kSize = static_cast<int64_t>(kStakeRecordSize);

// Field offsets of a record.
constexpr size_t kOffKind = 1, kOffDraw = 4, kOffChecked = 8, kOffSample = 12, kOffNumbers = 16,
                 kOffDrawn = 32, kOffMatches = 40, kOffProfit = 56, kOffComment = 64;
// An encoded NumberSet is a 4-byte count followed by 12 value bytes; the asserts pin the layout so
// a changed offset fails to compile instead of overlapping fields.
constexpr size_t kNumberSetSize = 16;
static_assert(kOffNumbers + kNumberSetSize == kOffDrawn);
// The five drawn numbers take one byte each and are followed by three zero bytes before the
// matches.
static_assert(kOffDrawn + 5 + 3 == kOffMatches);
static_assert(kOffMatches + kNumberSetSize == kOffProfit);
static_assert(kOffProfit + 8 == kOffComment);
// The comment is one length byte followed by at most kStakeCommentBytes text bytes, ending exactly
// at the record size.
static_assert(kOffComment + 1 + kStakeCommentBytes == kStakeRecordSize);

using le::GetU32;
using le::GetU64;
using le::PutU32;
using le::PutU64;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The count is stored as given, even out of range, but only the first count values, clamped to
// 0..12, are written; the remaining value bytes are zero.
void PutSet(char* out, const NumberSet& s) {
  PutU32(out, static_cast<uint32_t>(s.count));
  const int n = Clamp(s.count, 0, 12);
  for (int i = 0; i < 12; ++i) out[4 + i] = i < n ? static_cast<char>(s.values[size_t(i)]) : 0;
}
// The count is clamped into [lo, hi] for the caller's field, while all 12 value bytes are read
// back whatever the count.
NumberSet GetSet(const char* in, int lo, int hi) {
  NumberSet s;
  s.count = Clamp(static_cast<int32_t>(GetU32(in)), lo, hi);
  for (size_t i = 0; i < 12; ++i) s.values[i] = static_cast<uint8_t>(in[4 + i]);
  return s;
}

// The count clamped to the 12 value slots, so loops over values never index past the array even
// for a corrupt count.
int SetSize(const NumberSet& s) { return Clamp(s.count, 0, 12); }

// Renders a time as local "YYYY.MM.DD HH:MM:SS" with zero padding; localtime_r writes into the
// caller's tm rather than shared static storage.
std::string LocalTimeText(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Fmt("%04d.%02d.%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
             tm.tm_sec);
}

}  // namespace

// ---- records

std::string StakeKindText(uint8_t kind) {
  // Display names for the four stake kinds; any other kind gets an empty string.
  switch (kind) {
    case 1: return "Вручную";
    case 2: return "Регуляр";
    case 3: return "Сценарий";
    case 4: return "Система";
    default: return "";
  }
}

// Row colours as 0xRRGGBB values per kind; kinds without a colour get nullopt, so the caller keeps
// its default.
std::optional<uint32_t> StakeKindColour(uint8_t kind) {
  switch (kind) {
    case 1: return 0xEAFFEA;
    case 2: return 0xFFEAEA;
    case 3: return 0xEAFFFF;
    case 4: return 0xFCFDD9;
    default: return std::nullopt;
  }
}

bool StakeRecord::operator==(const StakeRecord& o) const {
  // All 12 value slots are compared, not just the first count, so the sets differ if any bytes
  // beyond the count differ.
  auto same = [](const NumberSet& a, const NumberSet& b) { return a.count == b.count && a.values == b.values; };
  return version == o.version && kind == o.kind && drawNumber == o.drawNumber && checked == o.checked &&
         sample == o.sample && same(numbers, o.numbers) && drawNumbers == o.drawNumbers &&
         same(matches, o.matches) && profit == o.profit && comment == o.comment;
}

// A separator row between stakes of different draws. Its draw number of -1 makes CheckAll skip it,
// and it stops Append from adding a second separator after it.
StakeRecord SeparatorRecord() {
  StakeRecord r;
  r.kind = static_cast<uint8_t>(StakeKind::Separator);
  r.drawNumber = -1;
  return r;
}

// Builds an unchecked stake whose profit starts as the negative cost, because StakeProfit adds no
// winnings when m is -1.
StakeRecord MakeStake(StakeKind kind, int32_t drawNumber, const NumberSet& numbers, int32_t sample,
                      std::string comment, const TConfigData& config) {
  StakeRecord r;
  r.kind = static_cast<uint8_t>(kind);
  r.drawNumber = drawNumber;
  r.sample = sample;
  r.numbers = numbers;
  r.comment = std::move(comment);
  // The cost of the whole extended stake, not of one simple stake.
  r.profit = StakeProfit(config, numbers.count, -1);
  return r;
}

void EncodeStakeRecord(const StakeRecord& r, char* out) {
  // Zeroing first makes padding, unused value slots and the comment tail deterministic, so equal
  // records encode to equal bytes.
  std::memset(out, 0, kStakeRecordSize);
  out[0] = static_cast<char>(r.version);
  out[kOffKind] = static_cast<char>(r.kind);
  PutU32(out + kOffDraw, static_cast<uint32_t>(r.drawNumber));
  out[kOffChecked] = static_cast<char>(r.checked);
  PutU32(out + kOffSample, static_cast<uint32_t>(r.sample));
  PutSet(out + kOffNumbers, r.numbers);
  for (size_t i = 0; i < 5; ++i) out[kOffDrawn + i] = static_cast<char>(r.drawNumbers[i]);
  PutSet(out + kOffMatches, r.matches);
  PutU64(out + kOffProfit, static_cast<uint64_t>(r.profit));
  // CP1251 uses one byte per character, so cutting at kStakeCommentBytes never splits a character;
  // the stored length byte is the length after cutting.
  std::string bytes = Utf8ToCp1251(r.comment);
  if (bytes.size() > kStakeCommentBytes) bytes.resize(kStakeCommentBytes);
  out[kOffComment] = static_cast<char>(bytes.size());
  std::memcpy(out + kOffComment + 1, bytes.data(), bytes.size());
}

StakeRecord DecodeStakeRecord(const char* in) {
  StakeRecord r;
  r.version = static_cast<uint8_t>(in[0]);
  r.kind = static_cast<uint8_t>(in[kOffKind]);
  r.drawNumber = static_cast<int32_t>(GetU32(in + kOffDraw));
  r.checked = static_cast<uint8_t>(in[kOffChecked]);
  r.sample = static_cast<int32_t>(GetU32(in + kOffSample));
  // Stake numbers accept counts 0..12, while matches also accept -1, up to kDrawSize.
  r.numbers = GetSet(in + kOffNumbers, 0, 12);
  for (size_t i = 0; i < 5; ++i) r.drawNumbers[i] = static_cast<uint8_t>(in[kOffDrawn + i]);
  r.matches = GetSet(in + kOffMatches, -1, kDrawSize);
  r.profit = static_cast<int64_t>(GetU64(in + kOffProfit));
  const size_t length = static_cast<uint8_t>(in[kOffComment]);
  r.comment = Cp1251ToUtf8(std::string_view(in + kOffComment + 1, length));
  return r;
}

// Cost is the number of simple stakes in an extended stake, Binomial(n, kDrawSize), times the
// configured cost, negated. A stake of exactly kDrawSize numbers costs one Cost, and one of
// kDrawSize + 1 numbers costs kDrawSize + 1 of them. Both steps saturate instead of overflowing.
Currency StakeProfit(const TConfigData& config, int n, int m) {
  Currency result = SaturatingMul(-Binomial(n, kDrawSize), config.Cost);
  // A negative m means the stake is unchecked, so only the cost is counted.
  if (m >= 0) result = SaturatingAdd(result, StakeWinnings(config, n, m));
  return result;
}

NumberSet ParseStakeNumbers(std::string_view text) {
  // Blanks separate too, but a blank around "," or ";" is no word of its own.
  std::vector<std::string> words;
  bool ok = true;
  // A piece between commas or semicolons that holds no word at all fails the whole parse. For
  // example, "1, ,2" fails, while "3; 1 2,5" yields the words 3, 1, 2, 5.
  for (const std::string& piece : SplitAny(text, ",;", false)) {
    const auto inner = SplitAny(piece, " \t", true);
    ok = ok && !inner.empty();
    words.insert(words.end(), inner.begin(), inner.end());
  }
  NumberSet s;
  // The stake must hold between kDrawSize and 12 numbers, each from 1 to kNumbers and none
  // repeated; the first failure stops the loop and throws kBadStakeNumbers.
  ok = ok && words.size() >= kDrawSize && words.size() <= 12;
  std::vector<int> seen;
  for (size_t i = 0; ok && i < words.size(); ++i) {
    auto v = ParseInt32(words[i]);
    ok = v && *v >= 1 && *v <= kNumbers && std::find(seen.begin(), seen.end(), *v) == seen.end();
    if (ok) seen.push_back(*v);
  }
  if (!ok) throw Error(kBadStakeNumbers);
  // Stored sorted ascending whatever the typed order, so equal sets typed differently compare and
  // index as equal.
  std::sort(seen.begin(), seen.end());
  s.count = static_cast<int32_t>(seen.size());
  for (size_t i = 0; i < seen.size(); ++i) s.values[i] = static_cast<uint8_t>(seen[i]);
  return s;
}

std::string NumberSetText(const NumberSet& s, std::string_view separator) {
  std::string text;
  for (int i = 0; i < SetSize(s); ++i) {
    if (i) text += separator;
    text += std::to_string(s.values[size_t(i)]);
  }
  return text;
}

std::string MoneyText(Currency value) {
  const bool negative = value < 0;
  // In hundredths; the magnitude keeps the rounding symmetric about zero.
  uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Rounds half away from zero to whole hundredths: 12350 gives 124 hundredths, "1.24", and -12350
  // gives "-1.24". The unsigned negation also covers the most negative value.
  uint64_t cents = (magnitude + 50) / 100;
  // The minus sign is dropped when the value rounds to zero, so -49 prints "0.00" and not "-0.00".
  return Fmt("%s%llu.%02llu", negative && cents ? "-" : "", static_cast<unsigned long long>(cents / 100),
             static_cast<unsigned long long>(cents % 100));
}

// Nine titles, one for each column index that StakeCellText and StakeRow use, 0 through 8.
const std::vector<std::string>& StakeGridTitles() {
  static const std::vector<std::string> titles = {"№ тиража",   "Вид ставки", "Моя ставка", "Выборка",
                                                  "Результаты тиража", "Совпадений", "Совпадения", "Профит",
                                                  "Комментарий"};
  return titles;
}

std::string StakeCellText(const StakeRecord& r, int column) {
  // Blank rows show nothing in any column.
  if (r.IsBlankRow()) return "";
  const bool checked = r.checked != 0;
  switch (column) {
    case 0: return std::to_string(r.drawNumber);
    case 1: return StakeKindText(r.kind);
    case 2: return NumberSetText(r.numbers, ";");
    case 3: return std::to_string(r.sample);
    // The draw result columns stay empty until the stake has been checked.
    case 4: return checked ? CombinationText(r.drawNumbers, ";") : "";
    case 5: return checked ? std::to_string(r.matches.count) : "";
    case 6: return checked ? NumberSetText(r.matches, " ") : "";
    case 7: return MoneyText(r.profit);
    case 8: return r.comment;
    default: return "";
  }
}

std::vector<std::string> StakeRow(const StakeRecord& r) {
  std::vector<std::string> row;
  for (int c = 0; c < 9; ++c) row.push_back(StakeCellText(r, c));
  return row;
}

std::string StakesPath(const std::string& dataDir) { return JoinPath(dataDir, std::string(kDataBaseName) + ".lsk"); }

std::string StakesTempPath(const std::string& folder) { return JoinPath(folder, std::string(kDataBaseName) + ".~tmp"); }

// Removes a temporary stakes file left in the data folder. If the stakes path resolves to a file
// in another folder, it also removes the temporary file that Rewrite would place beside that
// target. Failures there are ignored.
void RemoveDataLeftovers(Env& env, const std::string& dataDir) {
  const std::string name = std::filesystem::path(StakesTempPath(dataDir)).filename().string();
  RemoveLeftovers(env, dataDir, {name});
  try {
    const std::optional<std::string> target = RenameTarget(env, StakesPath(dataDir));
    const std::string folder = target ? std::filesystem::path(*target).parent_path().string() : dataDir;
    if (folder != dataDir && !folder.empty()) {
      const std::string temp = StakesTempPath(folder);
      if (env.ResolveWrite(temp).kind == PathKind::Regular) env.Remove(temp);
    }
  } catch (const std::exception&) {
    // Only room is lost.
  }
}

// One log per match count, named after the data base with the count appended, for example
// base-3.log.
std::string StakeLogName(int matches) { return Fmt("%s-%d.log", kDataBaseName, matches); }

std::string StakeLogLine(const StakeRecord& r, const std::string& when) {
  return when + ": " +
         Fmt("Тираж № %s. Ставка: \"%s\" [%s] {%d}. Результаты тиража: [%s]. Совпадений: %d. Профит: %s.",
             std::to_string(r.drawNumber).c_str(), r.comment.c_str(), NumberSetText(r.numbers, ";").c_str(),
             r.sample, CombinationText(r.drawNumbers, ";").c_str(), r.matches.count, MoneyText(r.profit).c_str());
}

// ---- the store

StakeStore::StakeStore(Env& env, Host& host, std::string dataDir)
    : env_(env), host_(host), dataDir_(std::move(dataDir)), path_(StakesPath(dataDir_)) {}

// Closing in the destructor releases the file lock; Close itself never lets a close failure
// escape.
StakeStore::~StakeStore() { Close(); }

void StakeStore::Open(RecordAccess access) {
  // An already open store is left as it is, even if a different access is asked for.
  if (IsOpen()) return;
  ResetCaches();
  access_ = access;
  shared_ = false;
  damage_.clear();
  std::unique_ptr<File> file;
  if (access == RecordAccess::Write) {
    file = env_.OpenFile(path_, FileMode::Locked);
  } else {
    // A reader of a missing file leaves the store closed without an error. A writer instead
    // creates or fails through OpenFile.
    if (!env_.Exists(path_)) return;
    try {
      file = env_.OpenFile(path_, FileMode::Locked);
    } catch (const std::exception&) {
      // Held by a writer: read beside it.
      file = env_.OpenFile(path_, FileMode::Update);
      // A shared handle reports no torn tail in InspectForReading, and the caller can tell from
      // shared_ that another process holds the lock.
      shared_ = true;
    }
  }
  const int64_t size = file->Size();
  mtimeNs_ = file->ModifiedNs();
  file_ = std::move(file);
  size_ = size;
  // Only readers validate here; writers validate through CheckVersion, which can repair the file.
  if (access == RecordAccess::Read) InspectForReading();
}

// Works only on the in-memory size and never changes the file. A foreign version hides every
// record by setting the size to zero. A partial last record is described in damage_ and cut off
// the visible size.
void StakeStore::InspectForReading() {
  if (size_ == 0) return;
  char first = 0;
  ReadAt(0, &first, 1);
  if (static_cast<uint8_t>(first) != kStakeVersion) {
    damage_ = Fmt("записи версии %d вместо %d", static_cast<uint8_t>(first), kStakeVersion);
    size_ = 0;
    return;
  }
  // The torn-tail text is kept only for an exclusive handle.
  if (!shared_) damage_ = TornTailText(static_cast<uint64_t>(size_), kStakeRecordSize);
  size_ -= size_ % kSize;
}

void StakeStore::Close() {
  if (!IsOpen()) return;
  // The handle is moved out first, so the store counts as closed even if closing the file throws.
  auto file = std::move(file_);
  size_ = 0;
  ResetCaches();
  try {
    file->Close();
  } catch (...) {
    // Nothing is pending: every write went to the file at once.
  }
}

Status StakeStore::Reopen() {
  // The caches survive when nobody wrote the file while it was released.
  int64_t mtime = -1;
  if (IsOpen()) {
    try {
      mtime = file_->ModifiedNs();
    } catch (const std::exception&) {
      // Unknown: the caches are rebuilt.
    }
  }
  // Close runs ResetCaches, so the checked prefix, index flag and index containers are saved or
  // swapped out first and restored only if the file proves unchanged.
  const int64_t size = size_, prefix = checkedPrefix_;
  const bool indexed = indexBuilt_;
  std::vector<Key> keys;
  std::unordered_map<int32_t, std::vector<int64_t>> byDraw;
  keys.swap(keys_);
  byDraw.swap(byDraw_);
  Status status;
  try {
    Close();
  } catch (const std::exception& e) {
    status.TellError(OperationError(kWriteFileError, e.what()).what());
  }
  try {
    Open(access_);
    // The caches come back only when the modification time was read before closing and both size
    // and time match after reopening. The single-record cache is never restored.
    if (mtime >= 0 && size_ == size && mtimeNs_ == mtime) {
      checkedPrefix_ = prefix;
      indexBuilt_ = indexed;
      keys_.swap(keys);
      byDraw_.swap(byDraw);
    }
  } catch (const std::exception& e) {
    status.Fail(OperationError(kReadFileError, e.what()).what());
  }
  return status;
}

Status StakeStore::Load() {
  StatusScope progress(host_, "Загрузка файла ставок...");
  try {
    Open();
    // CheckVersion demands write access, so a store opened for reading fails here with the
    // read-only message.
    return CheckVersion();
  } catch (const std::exception& e) {
    return Status::Failed(kReadFileError, e.what());
  }
}

// Repairs a writable file in one of two ways. A file of another version is cleared. A file with a
// partial last record is truncated to whole records. Either way the full original bytes are first
// saved through WriteBackupCopy, and a warning is returned.
Status StakeStore::CheckVersion() {
  RequireOpen();
  RequireWritable();
  if (size_ == 0) return {};
  char first = 0;
  ReadAt(0, &first, 1);
  const bool otherVersion = static_cast<uint8_t>(first) != kStakeVersion;
  // Computed from the full size before any truncation, so the warning can describe the torn part.
  const std::string torn = TornTailText(static_cast<uint64_t>(size_), kStakeRecordSize);
  if (!otherVersion && torn.empty()) return {};
  // The warning comes before the copy is made, as a person would read it.
  Status warnings;
  if (otherVersion) warnings.Warn("Предупреждение", kOutdated);
  // A copy first, so nothing is destroyed. Each event keeps its own copy, so
  // a second damaged file never costs the first one's stakes.
  std::string bytes(static_cast<size_t>(size_), '\0');
  ReadAt(0, bytes.data(), bytes.size());
  // If the backup fails, the exception leaves before anything is cleared or truncated.
  const std::string backup = WriteBackupCopy(env_, path_, bytes);
  if (otherVersion) {
    Clear();
    repaired_ = true;
    return warnings;
  }
  // For example, 2.5 records' worth of bytes keep 2 records, and the warning reports 2 records
  // kept.
  const int64_t whole = size_ - size_ % kSize;
  cached_ = false;
  file_->Truncate(whole);
  size_ = whole;
  ResetCaches();
  repaired_ = true;
  warnings.Warn("Предупреждение", TornTailRepairedText("Файл ставок", torn, whole / kSize, backup));
  return warnings;
}

// Throws the not-open message, which callers turn into their own operation error.
void StakeStore::RequireOpen() const {
  if (!IsOpen()) throw Error(kNotOpen);
}

// Checks only the access mode, not whether a file is open.
void StakeStore::RequireWritable() const {
  if (access_ == RecordAccess::Read) throw Error(kReadOnly);
}

// Drops every derived state: the single cached record, the checked prefix (so CheckAll rescans
// from the start) and the draw index (rebuilt on the next Contains).
void StakeStore::ResetCaches() {
  cached_ = false;
  checkedPrefix_ = 0;
  indexBuilt_ = false;
  keys_.clear();
  byDraw_.clear();
}

void StakeStore::ReadAt(int64_t position, char* out, size_t size) const { file_->ReadAt(position, out, size); }

void StakeStore::WriteAt(int64_t position, const char* data, size_t size) {
  try {
    file_->WriteAt(position, std::string_view(data, size));
  } catch (...) {
    // An append cut short must not leave a torn file behind.
    if (position >= size_) {
      try {
        file_->Truncate(size_);
      } catch (...) {
        // The write's error is the one worth reporting.
      }
    }
    throw;
  }
  // Only a successful write can grow the tracked size, and an overwrite inside the file leaves it
  // unchanged.
  size_ = std::max<int64_t>(size_, position + static_cast<int64_t>(size));
}

// With fromEnd, index counts back from the end: -1 is the last record at size_ - kSize, and -2 the
// one before it.
int64_t StakeStore::PositionOf(int64_t index, bool fromEnd) const {
  return fromEnd ? size_ + index * kSize : index * kSize;
}

StakeRecord StakeStore::ReadRecord(int64_t index, bool fromEnd) const {
  // The cache is keyed by the index and its direction, so the same record read as 0 and as -count
  // is cached separately. Every write path clears cached_ before writing.
  if (cached_ && cacheIndex_ == index && cacheFromEnd_ == fromEnd) return cache_;
  StakeRecord r;
  try {
    RequireOpen();
    const int64_t position = PositionOf(index, fromEnd);
    // A position must leave room for a whole record inside the visible size. Positions in a torn
    // tail or beyond the end are rejected.
    if (position < 0 || position > size_ - kSize)
      throw Error(Fmt("Запись со индексом %lld в файле данных не найдена!", static_cast<long long>(index)));
    std::array<char, kStakeRecordSize> bytes{};
    ReadAt(position, bytes.data(), bytes.size());
    r = DecodeStakeRecord(bytes.data());
    cache_ = r;
    cacheIndex_ = index;
    cacheFromEnd_ = fromEnd;
    cached_ = true;
  } catch (const std::exception& e) {
    throw OperationError(kReadRecordError, e.what());
  }
  return r;
}

// Overwrites a record or, at the position equal to the current size, appends one; the result is a
// status instead of an exception.
Status StakeStore::WriteRecord(const StakeRecord& r, int64_t index, bool fromEnd) {
  try {
    RequireOpen();
    RequireWritable();
    const int64_t position = PositionOf(index, fromEnd);
    // Unlike ReadRecord, the end position is allowed, because writing there appends.
    if (position < 0 || position > size_)
      throw Error(Fmt("Запись со индексом %lld в файле данных не найдена!", static_cast<long long>(index)));
    std::array<char, kStakeRecordSize> bytes;
    EncodeStakeRecord(r, bytes.data());
    cached_ = false;
    WriteAt(position, bytes.data(), bytes.size());
    // Lowering the checked prefix to this record makes the next CheckAll revisit it, since it may
    // now be unchecked.
    checkedPrefix_ = std::min(checkedPrefix_, position / kSize);
    // The index stores the decoded bytes, with clamped counts, so it matches what a later
    // BuildIndex would read.
    IndexPut(position / kSize, DecodeStakeRecord(bytes.data()));
    return {};
  } catch (const std::exception& e) {
    return Status::Failed(kAddRecordError, e.what());
  }
}

// Appends one record at the last whole-record boundary without checks. It throws on failure,
// leaving rollback to the caller.
void StakeStore::AppendRaw(const StakeRecord& r) {
  std::array<char, kStakeRecordSize> bytes;
  EncodeStakeRecord(r, bytes.data());
  // A torn tail (never left by this store) would misalign every later record.
  const int64_t position = size_ - size_ % kSize;
  cached_ = false;
  WriteAt(position, bytes.data(), bytes.size());
  IndexPut(position / kSize, DecodeStakeRecord(bytes.data()));
}

Status StakeStore::Append(const StakeRecord& r, int drawCount) {
  // The size before the first append, used to roll back every record this call added.
  const int64_t start = size_;
  try {
    RequireOpen();
    RequireWritable();
    if (r.checked == 1) throw Error("Добавление в конец файла уже проверенной ставки!");
    // A stake for one draw, or for a drawCount below 2, is appended alone without a separator.
    if (drawCount < 2) {
      AppendRaw(r);
      return {};
    }
    // Computed in 64 bits so a large draw number plus drawCount cannot overflow before the
    // comparison.
    if (int64_t(r.drawNumber) + drawCount - 1 > kMaxDrawNumber)
      throw Error(Fmt("Некорректный номер тиража: %lld! Номер тиража должен быть не больше %d.",
                      static_cast<long long>(int64_t(r.drawNumber) + drawCount - 1), kMaxDrawNumber));
    for (int i = 1; i <= drawCount; ++i) {
      // Each copy is preceded by a separator unless the file is empty or already ends in one.
      // Starting at draw 100 with drawCount 3 after an existing stake gives separator, 100,
      // separator, 101, separator, 102.
      if (HasRecords()) {
        std::array<char, kStakeRecordSize> bytes;
        ReadAt((RecordCount() - 1) * kSize, bytes.data(), bytes.size());
        if (DecodeStakeRecord(bytes.data()).drawNumber > 0) AppendRaw(SeparatorRecord());
      }
      StakeRecord copy = r;
      copy.drawNumber = r.drawNumber + i - 1;
      AppendRaw(copy);
    }
    return {};
  } catch (const std::exception& e) {
    // A stake over several draws goes in whole or not at all.
    if (IsOpen() && size_ > start) {
      try {
        file_->Truncate(start);
        size_ = start;
        cached_ = false;
        indexBuilt_ = false;
        keys_.clear();
        byDraw_.clear();
      } catch (...) {
        // The records stay; each is whole.
      }
    }
    return Status::Failed(kAddRecordError, e.what());
  }
}

void StakeStore::BuildIndex() const {
  keys_.clear();
  byDraw_.clear();
  const int64_t count = RecordCount();
  keys_.reserve(static_cast<size_t>(count));
  // Whole blocks at a time: the file is read once per open, not per query.
  constexpr int64_t kBlock = 4096;
  // The buffer holds at most 4096 records. For an empty file it is empty and the loop does not
  // run.
  std::vector<char> block(static_cast<size_t>(std::min(kBlock, count) * kSize));
  for (int64_t first = 0; first < count; first += kBlock) {
    const int64_t n = std::min(kBlock, count - first);
    ReadAt(first * kSize, block.data(), static_cast<size_t>(n * kSize));
    for (int64_t i = 0; i < n; ++i) {
      StakeRecord r = DecodeStakeRecord(block.data() + i * kSize);
      keys_.push_back({r.drawNumber, r.numbers});
      // Lists start out in ascending record order. Separators are indexed too, under their draw
      // number of -1.
      byDraw_[r.drawNumber].push_back(first + i);
    }
  }
  indexBuilt_ = true;
}

// Removes an index from the list of the draw number keys_ still holds for it, and erases lists
// that become empty. The index must be below keys_.size().
void StakeStore::IndexDrop(int64_t index) {
  auto it = byDraw_.find(keys_[size_t(index)].drawNumber);
  if (it == byDraw_.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), index), list.end());
  if (list.empty()) byDraw_.erase(it);
}

void StakeStore::IndexPut(int64_t index, const StakeRecord& r) {
  // Before the index is built there is nothing to update, because BuildIndex will read the file
  // anyway.
  if (!indexBuilt_) return;
  if (index < static_cast<int64_t>(keys_.size())) {
    IndexDrop(index);
    keys_[size_t(index)] = {r.drawNumber, r.numbers};
  } else {
    // An index at or past the end is pushed, which relies on callers writing only at the next
    // index, as AppendRaw and an end-position WriteRecord do.
    keys_.push_back({r.drawNumber, r.numbers});
  }
  byDraw_[r.drawNumber].push_back(index);
}

bool StakeStore::Contains(int32_t drawNumber, const NumberSet& numbers) const {
  try {
    RequireOpen();
    // The index is built on the first query after an open, a reset or a rollback.
    if (!indexBuilt_) BuildIndex();
    auto it = byDraw_.find(drawNumber);
    if (it == byDraw_.end()) return false;
    for (int64_t index : it->second)
      if (keys_[size_t(index)].numbers == numbers) return true;
    return false;
  } catch (const std::exception& e) {
    throw OperationError(kSearchError, e.what());
  }
}

// Keeps each record, in index order, for which keep(index, record) is true, copying its raw bytes
// unchanged. The result goes to a temporary file that replaces the target by rename. An empty or
// closed store fails with the not-open message, and any failure removes the temporary file and
// returns kDeleteError.
Status StakeStore::Rewrite(const std::function<bool(int64_t, const StakeRecord&)>& keep) {
  // A linked stakes file is rewritten beside its target, so the link stays
  // and the rename never crosses disks.
  std::string target = path_, temp = StakesTempPath(dataDir_);
  try {
    if (!HasRecords()) throw Error(kNotOpen);
    const std::optional<std::string> at = RenameTarget(env_, path_);
    // RenameTarget yields nothing for a path that is not a regular file or a link to one, and such
    // a file is not rewritten.
    if (!at) throw Error(Fmt("Не удалось записать файл \"%s\": это не обычный файл", path_.c_str()));
    target = *at;
    temp = StakesTempPath(std::filesystem::path(target).parent_path().string());
    const int64_t count = RecordCount();
    std::string kept;
    std::array<char, kStakeRecordSize> bytes;
    for (int64_t i = 0; i < count; ++i) {
      ReadAt(i * kSize, bytes.data(), bytes.size());
      // Any read failure here aborts before anything is written, leaving the store untouched.
      if (keep(i, DecodeStakeRecord(bytes.data()))) kept.append(bytes.data(), bytes.size());
    }
    env_.WriteFile(temp, kept);
    // The new file is locked before it takes the old one's name, and the old
    // one stays open and untouched until the rename has succeeded: no moment
    // without the lock, and no moment without a whole stakes file.
    auto file = env_.OpenFile(temp, FileMode::Locked);
    try {
      env_.Rename(temp, target);
    } catch (const std::exception& e) {
      file.reset();
      throw Error(Fmt("Ошибка переименования / удаления временного файла ставок %s!\r\r%s", temp.c_str(), e.what()));
    }
    // After the swap, the store holds the locked new file and the local variable holds the old
    // handle.
    file_.swap(file);
    try {
      file->Close();
    } catch (...) {
      // The old file is gone by its name; nothing of it is needed.
    }
    // The rewrite changes record positions, so the cache, index and checked prefix all start over.
    size_ = static_cast<int64_t>(kept.size());
    ResetCaches();
  } catch (const std::exception& e) {
    cached_ = false;
    try {
      if (env_.Exists(temp)) env_.Remove(temp);
    } catch (...) {
      // Left behind; the next rewrite overwrites it.
    }
    return Status::Failed(kDeleteError, e.what());
  }
  return {};
}

// first and last are 1-based and inclusive: first 2 and last 3 drop the records at indexes 1 and
// 2. Separators in the range are dropped like stakes.
Status StakeStore::DeleteRows(int64_t first, int64_t last) {
  if (ReadOnly()) return Status::Failed(kDeleteError, kReadOnly);
  return Rewrite([first, last](int64_t index, const StakeRecord&) { return index + 1 < first || index + 1 > last; });
}

// Accepts only the integers from 0 up to NotMore's value; anything else is nullopt.
std::optional<MatchComparison> MatchComparisonOf(int number) {
  if (number < 0 || number > static_cast<int>(MatchComparison::NotMore)) return std::nullopt;
  return static_cast<MatchComparison>(number);
}

Status StakeStore::DeleteWhere(MatchComparison comparison, int value) {
  if (ReadOnly()) return Status::Failed(kDeleteError, kReadOnly);
  return Rewrite([comparison, value](int64_t, const StakeRecord& r) {
    // Separators are always kept, even when every stake around them is dropped.
    if (r.kind == static_cast<uint8_t>(StakeKind::Separator)) return true;
    // The test ignores the checked flag, so an unchecked stake is judged by whatever match count
    // it stores.
    const int m = r.matches.count;
    bool drop = false;
    switch (comparison) {
      case MatchComparison::Equal: drop = m == value; break;
      case MatchComparison::More: drop = m > value; break;
      case MatchComparison::NotLess: drop = m >= value; break;
      case MatchComparison::Less: drop = m < value; break;
      case MatchComparison::NotMore: drop = m <= value; break;
    }
    return !drop;
  });
}

// Drops each stake for which drop is true, and keeps a separator only if a stake was kept since
// the previous separator or the start. With 100, S, 101, S, 102, dropping 101 gives 100, S, 102. A
// leading separator is always dropped.
Status StakeStore::DeleteStakesIf(const std::function<bool(const StakeRecord&)>& drop) {
  if (ReadOnly()) return Status::Failed(kDeleteError, kReadOnly);
  bool afterStake = false;
  // afterStake is captured by reference and relies on Rewrite calling keep once per record in
  // ascending order.
  return Rewrite([&drop, &afterStake](int64_t, const StakeRecord& r) {
    if (r.kind == static_cast<uint8_t>(StakeKind::Separator)) {
      const bool keep = afterStake;
      afterStake = false;
      return keep;
    }
    if (drop(r)) return false;
    afterStake = true;
    return true;
  });
}

// Throws if the store is closed or read-only; unlike the deletions, it reports failure by
// exception.
void StakeStore::Clear() {
  RequireOpen();
  RequireWritable();
  cached_ = false;
  file_->Truncate(0);
  size_ = 0;
  ResetCaches();
}

// Checks stakes that are unchecked, have a positive draw number and hold at least kDrawSize
// numbers, for draws the archive already has. It rewrites each such record in place with the drawn
// numbers, matches and final profit. It reports each to ratings and, if enabled, the log, and
// returns the count through checked even on failure.
Status StakeStore::CheckAll(const DrawArchive& archive, const TConfigData& config, RatingsSink* ratings,
                            int* checked) {
  int checkedCount = 0;
  Status status;
  StatusScope progress(host_, "Проверка результатов ставок...");
  try {
    if (!HasRecords()) {
      if (checked) *checked = 0;
      return status;
    }
    RequireWritable();
    int64_t total = RecordCount();
    // Progress is first planned over all records and replanned from the first stake that needs
    // checking. With 1000 records and that stake at index 0, total is 999 and step 9, so the text
    // updates every 9 records.
    int64_t step = std::max<int64_t>(1, total / 100);
    const int64_t count = total;
    // The 1-based position of the first stake that needs checking, or -1 until one is found.
    int64_t start = -1;
    int64_t pending = -1;  // the first stake left unchecked
    std::array<char, kStakeRecordSize> bytes;
    // Resumes at the saved prefix. Records before it are either checked or not checkable, so a
    // repeated call with nothing new reads nothing.
    for (int64_t i = std::min(checkedPrefix_, count); i < count; ++i) {
      // Updated before each record, so an exception leaves the prefix at the first record not yet
      // known to be done.
      checkedPrefix_ = pending < 0 ? i : pending;
      ReadAt(i * kSize, bytes.data(), bytes.size());
      StakeRecord r = DecodeStakeRecord(bytes.data());
      const int64_t read = i + 1;
      // Checked stakes, separators and short number sets are skipped, and they never become
      // pending.
      if (r.checked != 0 || r.drawNumber <= 0 || r.numbers.count < kDrawSize) continue;
      if (start < 0) {
        start = read;
        total = count - read;
        step = std::max<int64_t>(1, total / 100);
      }
      const int64_t done = read - start;
      const int at = archive.IndexOfDraw(r.drawNumber);
      if (at >= 0) {
        const Combination& drawn = archive.At(at).numbers;
        r.checked = 1;
        r.drawNumbers = drawn;
        // Ascending because the drawn numbers are taken in ascending order.
        r.matches = NumberSet{};
        int hits = 0;
        for (uint8_t v : Sorted(drawn)) {
          bool inStake = false;
          for (int k = 0; k < SetSize(r.numbers) && !inStake; ++k) inStake = r.numbers.values[size_t(k)] == v;
          if (inStake) r.matches.values[size_t(hits++)] = v;
        }
        r.matches.count = hits;
        r.profit = StakeProfit(config, r.numbers.count, hits);
        // BeforeChecking runs once, right before the first stake is written, and not at all when
        // nothing can be checked.
        if (checkedCount == 0 && ratings) ratings->BeforeChecking();
        EncodeStakeRecord(r, bytes.data());
        // The draw number and numbers are written back as decoded, so the draw index stays valid
        // and is not touched.
        cached_ = false;
        WriteAt(i * kSize, bytes.data(), bytes.size());
        ++checkedCount;
        if (ratings) ratings->AddStake(r);
        if (logEnabled_) status.Add(WriteLog(r));
      } else if (pending < 0) {
        pending = i;
      }
      if (total > 0 && done > 0 && done % step == 0)
        host_.SetStatusText(Fmt("Проверка результатов ставок ( завершено %.0f %% )...",
                                100.0 * static_cast<double>(done) / static_cast<double>(total)));
    }
    // With no pending stake, the whole file counts as done and new appends start the next scan.
    checkedPrefix_ = pending < 0 ? count : pending;
  } catch (const std::exception& e) {
    status.Fail(OperationError(kCheckError, e.what()).what());
  }
  if (checked) *checked = checkedCount;
  return status;
}

// Runs CheckAll and, after any stake was written, cycles the file handle through Reopen. Reopen
// keeps the caches when the size and modification time are unchanged.
Status StakeStore::CheckAndRefresh(const DrawArchive& archive, const TConfigData& config, RatingsSink* ratings,
                                   int* checked) {
  int n = 0;
  Status status = CheckAll(archive, config, ratings, &n);
  if (n > 0) status.Add(Reopen());
  if (checked) *checked = n;
  return status;
}

std::string StakeStore::CountText() const { return Fmt("Ставок: %lld", static_cast<long long>(RecordCount())); }

std::string StakeStore::LogPath(int matches) const { return JoinPath(dataDir_, StakeLogName(matches)); }

Status StakeStore::WriteLog(const StakeRecord& r) {
  Status status;
  // Only checked stakes are logged; anything else returns an empty status.
  if (r.checked != 1) return status;
  const std::string path = LogPath(r.matches.count);
  const std::string line = Utf8ToCp1251(StakeLogLine(r, LocalTimeText(env_.Now())) + "\r\n");
  try {
    auto file = env_.OpenFile(path, FileMode::Append);
    // The size is tested before appending, so a log can exceed logLimit_ by up to one line before
    // it is deleted and started again.
    if (static_cast<uint64_t>(file->Size()) > logLimit_) {
      file.reset();
      try {
        env_.Remove(path);
      } catch (const std::exception& e) {
        status.TellError(OperationError(Fmt("Ошибка удаления файла \"%s\"!", path.c_str()), e.what()).what());
      }
      // If the delete failed, this reopens the old log and the line is still appended to it.
      file = env_.OpenFile(path, FileMode::Append);
    }
    file->Append(line);
    file->Close();
  } catch (const std::exception& e) {
    status.TellError(OperationError(Fmt("Ошибка записи в файл \"%s\"!", path.c_str()), e.what()).what());
  }
  return status;
}

// Returns bare names, not paths, of files named base-<something>.log with at least one character
// between prefix and extension. An empty data folder lists the current directory.
std::vector<std::string> StakeLogFiles(Env& env, const std::string& dataDir) {
  const std::string prefix = std::string(kDataBaseName) + "-";
  std::vector<std::string> found;
  for (const std::string& name : env.ListDir(dataDir.empty() ? "." : dataDir)) {
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.compare(name.size() - 4, 4, ".log") != 0) continue;
    found.push_back(name);
  }
  // Sorted as plain strings, so "-10" comes before "-2".
  std::sort(found.begin(), found.end());
  return found;
}

// Lists the logs of this store's data folder, the same folder WriteLog writes to.
std::vector<std::string> StakeStore::LogFiles() const { return StakeLogFiles(env_, dataDir_); }

}  // namespace px
