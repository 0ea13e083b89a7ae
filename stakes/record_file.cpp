/*
 * Helpers shared by the record files: they name a torn end, write a timestamped backup copy before
 * a repair, and word the warning that the repair shows.
 */
#include "stakes/record_file.h"

#include <chrono>
#include <ctime>

#include "core/env.h"
#include "core/text.h"

namespace px {

std::string TornTailText(uint64_t size, size_t recordSize) {
  // A zero recordSize counts as no tail instead of a division by zero; 600 bytes of 296-byte
  // entries leave a tail of 8.
  const uint64_t tail = recordSize == 0 ? 0 : size % recordSize;
  if (tail == 0) return "";
  return Fmt("неполная запись в конце файла (%llu байт)", static_cast<unsigned long long>(tail));
}

std::string WriteBackupCopy(Env& env, const std::string& path, std::string_view bytes) {
  std::time_t t = std::chrono::system_clock::to_time_t(env.Now());
  std::tm tm{};
  localtime_r(&t, &tm);
  const std::string stamp = Fmt("%04d-%02d-%02d-%02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string name = Fmt("%s.%s.bak", path.c_str(), stamp.c_str());
  // Tries -2, -3, ... until the name is free, so two backups made within one second never
  // overwrite each other.
  for (int n = 2; env.Exists(name); ++n) name = Fmt("%s.%s-%d.bak", path.c_str(), stamp.c_str(), n);
  WriteFileAtomic(env, name, bytes);
  return name;
}

std::string TornTailRepairedText(std::string_view what, std::string_view damage, int64_t kept,
                                 const std::string& backup) {
  return Fmt("%.*s поврежден: %.*s.\r\rВсе полные записи (%lld) сохранены, исходный файл скопирован в \"%s\".",
             int(what.size()), what.data(), int(damage.size()), damage.data(), static_cast<long long>(kept),
             backup.c_str());
}

}  // namespace px
