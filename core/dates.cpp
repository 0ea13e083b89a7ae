/*
 * Converts dates between the Date type, yyyymmdd integer keys and text. Keys keep calendar order
 * as plain integers, and AddDaysToKey does day arithmetic by going through sys_days. ReaderDate
 * and DateText build text, ParseDate reads the mm/dd/yyyy form, and the local-time helpers work
 * from the system clock.
 */
#include "core/dates.h"

#include <cstdio>
#include <ctime>

#include "core/errors.h"
#include "core/text.h"

namespace px {

using namespace std::chrono;

int32_t DateKeyOf(const Date& date) {
  return static_cast<int>(date.year()) * 10000 + static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(date.day()));
}

Date DateOfKey(int32_t key) {
  // No range check is made here; callers test ok() on the result, as AddDaysToKey does.
  return Date{year{key / 10000}, month{static_cast<unsigned>((key % 10000) / 100)},
              day{static_cast<unsigned>(key % 100)}};
}

int32_t AddDaysToKey(int32_t key, int days) {
  // With zero days, the key is returned even when it is not a valid date.
  if (days == 0) return key;
  Date d = DateOfKey(key);
  if (!d.ok()) throw Error(Fmt("Некорректная дата: %d", key));
  // Going through sys_days makes month and year ends roll over correctly.
  return DateKeyOf(Date{sys_days{d} + std::chrono::days{days}});
}

std::string DateText(const std::optional<Date>& date) {
  if (!date || !date->ok() || static_cast<int>(date->year()) <= 0) return {};
  return Fmt("%02u/%02u/%04d", static_cast<unsigned>(date->month()), static_cast<unsigned>(date->day()),
             static_cast<int>(date->year()));
}

std::string ReaderDate(std::string_view stored) {
  auto digits = [&](size_t from, size_t len) {
    if (from + len > stored.size()) return false;
    for (size_t i = from; i < from + len; ++i)
      if (stored[i] < '0' || stored[i] > '9') return false;
    return true;
  };
  std::string_view d, m, y, rest;
  // Both mm/dd/yyyy and yyyy-mm-dd are turned into dd.mm.yyyy. Text that fits neither form is
  // returned unchanged.
  if (stored.size() >= 10 && digits(0, 2) && stored[2] == '/' && digits(3, 2) && stored[5] == '/' && digits(6, 4)) {
    m = stored.substr(0, 2), d = stored.substr(3, 2), y = stored.substr(6, 4), rest = stored.substr(10);
  } else if (stored.size() >= 10 && digits(0, 4) && stored[4] == '-' && digits(5, 2) && stored[7] == '-' &&
             digits(8, 2)) {
    y = stored.substr(0, 4), m = stored.substr(5, 2), d = stored.substr(8, 2), rest = stored.substr(10);
  } else {
    return std::string(stored);
  }
  // Only a time may follow the date.
  if (!rest.empty() && rest[0] != ' ') return std::string(stored);
  return std::string(d) + "." + std::string(m) + "." + std::string(y) + std::string(rest);
}

std::optional<Date> ParseDate(std::string_view text) {
  std::string_view t = TrimView(text);
  if (t.empty()) return std::nullopt;
  // Fields are read at fixed positions: month at 0..1, day at 3..4, year at 6..9. The separators
  // are not checked, and a field past the end reads as 0, which the check below rejects.
  auto field = [&](size_t from, size_t len) {
    if (from >= t.size()) return 0;
    return IntOr(t.substr(from, len), 0);
  };
  int m = field(0, 2), d = field(3, 2), y = field(6, 4);
  // Negative values are clamped to 0 before the unsigned conversion, so they fail ok() instead of
  // wrapping to a huge month or day.
  Date date{year{y}, month{static_cast<unsigned>(m < 0 ? 0 : m)}, day{static_cast<unsigned>(d < 0 ? 0 : d)}};
  if (m < 1 || d < 1 || y < 1 || !date.ok())
    throw Error(Fmt("\"%s\" не является правильной датой", std::string(t).c_str()));
  return date;
}

std::string LocalTimeFormat(system_clock::time_point moment, const char* format) {
  std::time_t t = system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[96];
  // The format must take six ints in the order year, month, day, hour, minute, second. snprintf
  // cuts off anything longer than the buffer.
  std::snprintf(buf, sizeof buf, format, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
  return buf;
}

Date DateOf(system_clock::time_point moment) {
  std::time_t t = system_clock::to_time_t(moment);
  std::tm local{};
  // When local time cannot be found, the UTC calendar day of the moment is used instead.
  if (!localtime_r(&t, &local)) return Date{floor<days>(moment)};
  return Date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
              day{static_cast<unsigned>(local.tm_mday)}};
}

}  // namespace px
