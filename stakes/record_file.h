// What the record files of the data folder (stakes, rating, regular stakes)
// have in common: how a command opens one, what a torn end is called, and
// the copy a repair makes before it changes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

class Env;

enum class RecordAccess {
  // The whole records are read; damage is only told, nothing on disk changes.
  Read,
  // The opener may write, and repairs damage first: the whole file is copied
  // to a backup, then the torn end is cut, so every whole record stays.
  Write,
};

// "неполная запись в конце файла (N байт)"; empty when size is a whole
// number of records.
std::string TornTailText(uint64_t size, size_t recordSize);

// Writes bytes beside path as "<path>.<yyyy-mm-dd-hh-nn-ss>.bak" by the env's
// clock, "-2", "-3", ... added when that name is taken, so a copy never
// overwrites another; through a temporary file. Returns the name; throws
// Error.
std::string WriteBackupCopy(Env& env, const std::string& path, std::string_view bytes);

// The warning of a repair that cut a torn end: "<what> поврежден: <damage>.
// Все полные записи (N) сохранены, исходный файл скопирован в "<backup>".".
std::string TornTailRepairedText(std::string_view what, std::string_view damage, int64_t kept,
                                 const std::string& backup);

}  // namespace px
