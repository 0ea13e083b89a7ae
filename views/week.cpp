/*
 * Counts how often each number 1..36 fell on each weekday over a window of recent draws, and
 * derives from those counts the view's shading, chart points, busiest cell and selected numbers.
 * WindowOf turns an offset and length into array indexes, WrittenDateKey reads a draw's date text
 * into a yyyymmdd key, and WeekdayOfKey turns that key into 1..7; ComputeWeekCounts joins the
 * three. WeekInputsOf hashes the same window's numbers and dates, so a caller can tell when the
 * counts must be recomputed.
 */
#include "views/week.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "core/archive.h"
#include "core/dates.h"

namespace px {

namespace {

struct Window {
  int first = 0;
  int last = -1;
};

Window WindowOf(const DrawArchive& archive, int offset, int length) {
  const int last = archive.ReferenceIndex(offset);
  // A negative reference index or a length below 1 gives the default first 0, last -1, so every
  // loop over the window runs zero times. Example: last 99 and length 10 give first 90.
  if (last < 0 || length < 1) return {};
  // int64: a window of up to 2147483647 draws must not wrap below 0.
  const int64_t first = std::max<int64_t>(0, int64_t{last} - length + 1);
  return {static_cast<int>(first), last};
}

bool Digit(char c) { return c >= '0' && c <= '9'; }
int Two(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

}  // namespace

const std::array<const char*, 7> kWeekdayShortNames = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};

int WeekdayOfKey(int32_t key) {
  using namespace std::chrono;
  // Keys below 10000, including 0 and negatives, have no year and give 0 before any date is built.
  if (key / 10000 < 1) return 0;  // no year 0, nothing before it
  const year_month_day date{year{key / 10000}, month{static_cast<unsigned>(key / 100 % 100)},
                            day{static_cast<unsigned>(key % 100)}};
  if (!date.ok()) return 0;
  // The ISO encoding numbers Monday 1 through Sunday 7, matching the header's rows.
  return static_cast<int>(weekday{sys_days{date}}.iso_encoding());
}

namespace {

// The key as written, not yet checked to be a real date.
int32_t WrittenDateKey(const DrawRecord& draw) {
  if (draw.dateLength == 0) return 0;
  const char* t = draw.date.data();
  int32_t key = 0;
  // Positions follow "mm/dd/yyyy": month at 0..1, day at 3..4, year at 6..9; the separators at 2
  // and 5 are not checked, and an impossible field such as month 13 still yields a key here.
  if (draw.dateLength == 10 && Digit(t[0]) && Digit(t[1]) && Digit(t[3]) && Digit(t[4]) && Digit(t[6]) &&
      Digit(t[7]) && Digit(t[8]) && Digit(t[9])) {
    // The archive's own form: the fields where they stand, no text made.
    key = (Two(t + 6) * 100 + Two(t + 8)) * 10000 + Two(t) * 100 + Two(t + 3);
  } else {
    // Any other text is read as the archive reads dates; what it refuses is no date.
    try {
      if (auto date = ParseDate(draw.DateString())) key = DateKeyOf(*date);
    } catch (...) {
      return 0;
    }
  }
  return key;
}

}  // namespace

int32_t DrawDateKey(const DrawRecord& draw) {
  const int32_t key = WrittenDateKey(draw);
  // The weekday check turns a written but unreal date into 0.
  return WeekdayOfKey(key) != 0 ? key : 0;
}

WeekCounts ComputeWeekCounts(const DrawArchive& archive, int offset, int length) {
  WeekCounts w;
  const Window window = WindowOf(archive, offset, length);
  w.first = window.first;
  w.last = window.last;
  const std::vector<DrawRecord>& records = archive.Records();
  for (int i = window.first; i <= window.last; ++i) {
    const DrawRecord& r = records[size_t(i)];
    // The written key is enough because WeekdayOfKey already answers 0 for an unreal date.
    const int d = WeekdayOfKey(WrittenDateKey(r));
    if (d == 0) continue;
    for (uint8_t x : r.numbers)
      if (x >= 1 && x <= 36) ++w.counts[size_t(x - 1)][size_t(d - 1)];
  }
  // max stays 0 when nothing was counted, which WeekShade and WeekCellColour treat as no shading.
  for (const auto& number : w.counts)
    for (int32_t n : number) w.max = std::max(w.max, n);
  return w;
}

int WeekShade(int32_t n, int32_t max) {
  if (max <= 0) return 255;
  // Example: n 1, max 4 gives 255 - 63.75 = 191.25, rounded to 191.
  const double g = 255.0 - 255.0 * static_cast<double>(n) / static_cast<double>(max);
  return std::clamp(static_cast<int>(std::nearbyint(g)), 0, 255);
}

std::optional<uint32_t> WeekCellColour(const WeekCounts& counts, int x, int d) {
  const int32_t n = counts.At(x, d);
  if (n < 1 || counts.max <= 0) return std::nullopt;
  const uint32_t g = static_cast<uint32_t>(WeekShade(n, counts.max));
  // Red stays full while green and blue both take g, so the largest count is pure red and small
  // counts come out near white.
  return 0xFF0000u | (g << 8) | g;
}

std::vector<WeekPoint> WeekChartPoints(const WeekCounts& counts, int mode, int x, int d) {
  std::vector<WeekPoint> points;
  if (mode == 1) {
    for (int row = 1; row <= 7; ++row) points.push_back({row, counts.At(x, row)});
  } else {
    for (int column = 1; column <= 36; ++column) points.push_back({column, counts.At(column, d)});
  }
  return points;
}

std::pair<int, int> BusiestWeekCell(const WeekCounts& counts) {
  std::pair<int, int> best{1, 1};
  // The strict comparison keeps the first maximum scanning weekday by weekday; starting at 0
  // leaves {1, 1} when every count is 0.
  int32_t most = 0;
  for (int d = 1; d <= 7; ++d)
    for (int x = 1; x <= 36; ++x)
      if (counts.At(x, d) > most) {
        most = counts.At(x, d);
        best = {x, d};
      }
  return best;
}

std::vector<int> WeekSelectionNumbers(int firstColumn, int lastColumn) {
  if (firstColumn > lastColumn) std::swap(firstColumn, lastColumn);
  // Columns are kept within 0..36, where 0 is the day-name column.
  firstColumn = std::max(firstColumn, 0);
  lastColumn = std::min(lastColumn, 36);
  std::vector<int> numbers;
  for (int c = firstColumn; c <= lastColumn; ++c) numbers.push_back(c);
  return numbers;
}

WeekInputs WeekInputsOf(const DrawArchive& archive, int offset, int length) {
  const Window window = WindowOf(archive, offset, length);
  // FNV-1a over what the counts read of each draw: its numbers and its date.
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  };
  const std::vector<DrawRecord>& records = archive.Records();
  for (int i = window.first; i <= window.last; ++i) {
    const DrawRecord& r = records[size_t(i)];
    mix(r.numbers.data(), r.numbers.size());
    // The length byte is mixed as well as the text, and at most date.size() bytes are read, so the
    // hash never reads past the stored date.
    mix(&r.dateLength, 1);
    mix(r.date.data(), std::min<size_t>(r.dateLength, r.date.size()));
  }
  return WeekInputs{archive.Count(), offset, length, h};
}

}  // namespace px
