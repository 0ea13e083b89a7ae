/*
 * Stores regular-stake rules as fixed 276-byte records and derives a rule's next combination by
 * shifting a base combination by its step. RegularStakes keeps the rules in memory. Load decodes
 * only the whole records and remembers a torn end in damage_ and tornBytes_. For write access Load
 * calls Save at once, and Save copies those bytes to a backup before it rewrites the file.
 */
#include "stakes/regular.h"

#include <algorithm>
#include <cstring>

#include "core/archive.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/little_endian.h"
#include "core/text.h"

namespace px {

namespace {

constexpr const char* kRegularReadError = "Ошибка чтения файла регулярных ставок!";
constexpr const char* kRegularWriteError = "Ошибка записи в файл регулярных ставок!";

// Record layout: the length byte at 0 and the comment bytes from 1, then the flag, the five start
// numbers, the five current numbers, one reserved byte, and the step and count as 32-bit values;
// the asserts tie these offsets to the record size.
constexpr size_t kOffUseLast = 256, kOffStart = 257, kOffCurrent = 262, kOffReserved = 267, kOffStep = 268,
                 kOffCount = 272;
static_assert(1 + kRegularCommentBytes == kOffUseLast);
static_assert(kOffCurrent + kDrawSize + 1 == kOffStep);
static_assert(kOffCount + 4 == kRegularRecordSize);

// Steps within -36..36 pass unchanged; others take the C++ remainder, which keeps the sign: 40
// becomes 4, -50 becomes -14.
int32_t NormalisedStep(int32_t step) {
  return step >= -kRegularMaxStep && step <= kRegularMaxStep ? step : step % kRegularMaxStep;
}

}  // namespace

void EncodeRegularStake(const RegularStake& r, char* out) {
  // Zeroing first leaves the unused comment bytes and the reserved byte zero, so equal rules
  // encode to equal bytes.
  std::memset(out, 0, kRegularRecordSize);
  std::string bytes = Utf8ToCp1251(r.comment);
  // Cut to 255 bytes so the length fits the single length byte; cp1251 uses one byte per
  // character, so no character is split.
  if (bytes.size() > kRegularCommentBytes) bytes.resize(kRegularCommentBytes);
  out[0] = static_cast<char>(bytes.size());
  std::memcpy(out + 1, bytes.data(), bytes.size());
  out[kOffUseLast] = r.useLastDraw ? 1 : 0;
  for (int i = 0; i < kDrawSize; ++i) {
    out[kOffStart + size_t(i)] = static_cast<char>(r.start[size_t(i)]);
    out[kOffCurrent + size_t(i)] = static_cast<char>(r.current[size_t(i)]);
  }
  out[kOffReserved] = 0;
  le::PutU32(out + kOffStep, static_cast<uint32_t>(r.step));
  le::PutU32(out + kOffCount, static_cast<uint32_t>(r.stakeCount));
}

RegularStake DecodeRegularStake(const char* in) {
  RegularStake r;
  const size_t length = static_cast<uint8_t>(in[0]);
  r.comment = Cp1251ToUtf8(std::string_view(in + 1, length));
  r.useLastDraw = in[kOffUseLast] != 0;
  for (int i = 0; i < kDrawSize; ++i) {
    r.start[size_t(i)] = static_cast<uint8_t>(in[kOffStart + size_t(i)]);
    r.current[size_t(i)] = static_cast<uint8_t>(in[kOffCurrent + size_t(i)]);
  }
  r.step = NormalisedStep(static_cast<int32_t>(le::GetU32(in + kOffStep)));
  r.stakeCount = static_cast<int32_t>(le::GetU32(in + kOffCount));
  return r;
}

void DecodeRegularStakes(std::string_view bytes, std::vector<RegularStake>& out) {
  // Whole records are appended before the torn check, so a caller that catches the throw still has
  // them.
  const size_t whole = bytes.size() / kRegularRecordSize;
  out.reserve(out.size() + whole);
  for (size_t i = 0; i < whole; ++i) out.push_back(DecodeRegularStake(bytes.data() + i * kRegularRecordSize));
  if (bytes.size() % kRegularRecordSize != 0)
    throw Error(Fmt("Неполная запись в конце файла (%zu байт)", bytes.size() % kRegularRecordSize));
}

std::string EncodeRegularStakes(const std::vector<RegularStake>& rules) {
  std::string bytes(rules.size() * kRegularRecordSize, '\0');
  for (size_t i = 0; i < rules.size(); ++i) EncodeRegularStake(rules[i], bytes.data() + i * kRegularRecordSize);
  return bytes;
}

std::string RegularsPath(const std::string& dataDir) { return JoinPath(dataDir, "Pentalux5_5v36.ltb"); }

std::optional<Combination> NextRegular(const RegularStake& rule, const DrawArchive& archive, int offset) {
  const Combination base = rule.useLastDraw ? archive.NumbersAt(std::max(offset, 0)) : rule.current;
  Combination next = ShiftCombination(base, NormalisedStep(rule.step));
  if (!IsValidDrawNumbers(next)) return std::nullopt;
  SortFive(next);
  return next;
}

std::optional<Combination> Advance(RegularStake& rule, const DrawArchive& archive, int offset) {
  std::optional<Combination> next = NextRegular(rule, archive, offset);
  if (next) {
    rule.current = *next;
    // Saturates instead of wrapping at the int32 maximum.
    rule.stakeCount = SaturatingAdd(rule.stakeCount, int32_t{1});
  }
  return next;
}

const std::vector<std::string>& RegularTitles() {
  static const std::vector<std::string> titles = {"Комментарий", "Стартовая комбинация", "Шаг", "Текущая комбинация",
                                                  "Ставок"};
  return titles;
}

std::vector<std::string> RegularRow(const RegularStake& r) {
  return {r.comment, CombinationText(r.start), std::to_string(r.step), CombinationText(r.current),
          std::to_string(r.stakeCount)};
}

std::optional<RegularInputError> CheckRegularInput(bool withStart, std::string_view startText,
                                                   std::string_view comment,
                                                   const std::vector<RegularStake>& existing, Combination& start) {
  // The checks run in the dialog's order and the first failure is returned; start may already be
  // partly overwritten when the combination is rejected.
  if (withStart) {
    const auto words = SplitAny(startText, ",;", false);
    bool ok = words.size() == size_t(kDrawSize);
    for (size_t i = 0; ok && i < words.size(); ++i) {
      auto v = ParseInt32(Trim(words[i]));
      ok = v && *v >= 1 && *v <= kNumbers;
      if (ok) start[i] = static_cast<uint8_t>(*v);
    }
    // Numbers that are each in range can still fail here, e.g. 1,1,2,3,4 has a repeat; accepted
    // input such as "7; 3,36, 12,1" becomes 1 3 7 12 36.
    if (!ok || !IsValidDrawNumbers(start)) return RegularInputError{"Введена некорректная комбинация!", true};
    SortFive(start);
  }
  if (Trim(comment).empty()) return RegularInputError{"Необходимо ввести комментарий!", false};
  // Duplicates are found with SameText against every existing rule, with the comment compared as
  // typed, not trimmed.
  for (const RegularStake& r : existing)
    if (SameText(r.comment, comment))
      return RegularInputError{"Запись с таким комментарией уже присутствует в списке!\rВыберите другой комментарий.",
                               false};
  return std::nullopt;
}

RegularStakes::RegularStakes(Env& env, Host& host, std::string dataDir)
    : env_(env), host_(host), path_(RegularsPath(dataDir)) {}

const RegularStake& RegularStakes::At(int index) const {
  if (index < 0 || index >= Count()) throw Error(Fmt("Запись со индексом %d в файле данных не найдена!", index));
  return rules_[size_t(index)];
}

RegularStake& RegularStakes::Mutable(int index) { return const_cast<RegularStake&>(At(index)); }

void RegularStakes::Replace(int index, const RegularStake& rule) { Mutable(index) = rule; }

void RegularStakes::Delete(int index) {
  At(index);
  rules_.erase(rules_.begin() + index);
}

Status RegularStakes::Load(RecordAccess access) {
  // A missing file clears the damage state but leaves the rules in memory untouched.
  if (!env_.Exists(path_)) {
    damage_.clear();
    tornBytes_.clear();
    return {};
  }
  std::string bytes;
  {
    StatusScope progress(host_, "Загрузка файла регулярных ставок...");
    try {
      bytes = env_.ReadFile(path_);
    } catch (const std::exception& e) {
      // Nothing was read: the rules in memory stay as they were.
      return Status::Failed(kRegularReadError, e.what());
    }
  }
  std::vector<RegularStake> read;
  // Only whole records are decoded, so the decoder never throws here: 560 bytes keep 552, two
  // records, and 8 torn bytes are reported.
  const size_t whole = bytes.size() - bytes.size() % kRegularRecordSize;
  DecodeRegularStakes(std::string_view(bytes).substr(0, whole), read);
  rules_ = std::move(read);
  damage_ = TornTailText(bytes.size(), kRegularRecordSize);
  tornBytes_.clear();
  if (damage_.empty()) return {};
  tornBytes_ = std::move(bytes);
  if (access == RecordAccess::Read) return {};
  // Copied because Save clears damage_; backup_ is cleared so the warning names only the copy this
  // save makes.
  const std::string damage = damage_;
  backup_.clear();
  Status saved = Save();
  if (!saved.ok()) return saved;
  return Status::Warned("Предупреждение", TornTailRepairedText("Файл регулярных ставок", damage, Count(), backup_));
}

Status RegularStakes::Save() {
  StatusScope progress(host_, "Сохранение файла регулярных ставок...");
  try {
    // The backup is written before the rewrite. If it throws, damage_ and tornBytes_ stay set and
    // the file is untouched, so a later Save tries the copy again.
    if (!damage_.empty()) {
      // The torn end goes with this rewrite: the file as it was first.
      backup_ = WriteBackupCopy(env_, path_, tornBytes_);
      damage_.clear();
      tornBytes_.clear();
    }
    WriteFileAtomic(env_, path_, EncodeRegularStakes(rules_));
  } catch (const std::exception& e) {
    return Status::Failed(kRegularWriteError, e.what());
  }
  return {};
}

}  // namespace px
