/*
 * Builds wheels and reads and writes their design text. BuildWheel takes the shipped design for
 * (k, t, m) when there is one. Otherwise it starts from GreedyWheel for k up to
 * kWheelGreedyMaxNumbers, or from StartingCover for larger k. SearchWheel then refines the start
 * unless the shipped design is used as it stands. Designs are bit masks, where bit p stands for
 * position p + 1; LineOfMask turns them into lines. Every result is checked with CheckSystem and
 * WheelHolds before it is returned.
 */
#include "stakes/system_build.h"

#include <cstdint>
#include <sstream>

#include "core/arith.h"
#include "core/errors.h"
#include "core/text.h"

namespace px {

// The shipped designs' text, compiled in (stakes/wheel_designs.txt).
extern const char* const kWheelDesignsText;

namespace {

// Every mask of the low k bits with exactly `size` bits set, in ascending mask order; for k = 6
// and size = 5 there are six.
std::vector<uint32_t> Subsets(int k, int size) {
  std::vector<uint32_t> out;
  for (uint32_t mask = 0; mask < (1u << k); ++mask)
    if (PopCount(mask) == size) out.push_back(mask);
  return out;
}

// Greedy over every line: the one that serves most of what is still unserved, the first of equals.
std::vector<WheelMask> GreedyWheel(int k, WheelGuarantee g) {
  // Candidates are all five-position lines and targets all m-position subsets; a line serves a
  // target when they share at least t positions. Since t <= m <= 5 and k >= 5, each remaining
  // target fits inside some line, so each round removes at least one target.
  const std::vector<uint32_t> candidates = Subsets(k, 5), targets = Subsets(k, g.m);
  auto covers = [&](uint32_t line, uint32_t target) { return PopCount(line & target) >= g.t; };
  std::vector<uint32_t> uncovered = targets;
  std::vector<WheelMask> chosen;
  while (!uncovered.empty()) {
    size_t best = 0;
    int bestCount = -1;
    for (size_t c = 0; c < candidates.size(); ++c) {
      int count = 0;
      for (uint32_t target : uncovered) count += covers(candidates[c], target);
      // The strict ">" keeps the earliest, lowest-mask candidate among lines that serve equally
      // many.
      if (count > bestCount) bestCount = count, best = c;
    }
    chosen.push_back(candidates[best]);
    std::erase_if(uncovered, [&](uint32_t target) { return covers(candidates[best], target); });
  }
  return chosen;
}

// Lowercase only: an uppercase letter gives -1, which makes its design row bad.
int Base36(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

}  // namespace

// "2:3" gives t = 2, m = 3. A missing colon or a non-number fails, and "3:2" fails because t > m.
WheelGuarantee ParseWheelGuarantee(const std::string& text) {
  const size_t colon = text.find(':');
  auto t = colon == std::string::npos ? std::nullopt : ParseInt32(Trim(text.substr(0, colon)));
  auto m = colon == std::string::npos ? std::nullopt : ParseInt32(Trim(text.substr(colon + 1)));
  if (!t || !m || *t < 1 || *m > 5 || *t > *m)
    throw Error(Fmt("Неверная гарантия \"%s\": нужно T:M, 1 <= T <= M <= 5", text.c_str()));
  return {*t, *m};
}

WheelDesigns ParseWheelDesigns(const std::string& text) {
  WheelDesigns designs;
  std::istringstream in(text);
  std::string row;
  std::tuple<int, int, int> key{0, 0, 0};
  std::vector<WheelMask> lines;
  bool open = false, broken = false;
  // A design counts whole or not at all; the first of a key stands.
  auto close = [&] {
    if (open && !broken && !lines.empty()) designs.emplace(key, std::move(lines));
    lines.clear();
    open = false;
  };
  while (std::getline(in, row)) {
    if (const size_t hash = row.find('#'); hash != std::string::npos) row.erase(hash);
    row = Trim(row);
    if (row.empty()) continue;
    int k = 0, t = 0, m = 0;
    char extra = 0;
    // Exactly three integers with nothing after them make a header. A design row such as "0a1b2"
    // scans at most one number, so it never counts as a header.
    if (std::sscanf(row.c_str(), "%d %d %d %c", &k, &t, &m, &extra) == 3) {
      close();
      key = {k, t, m};
      open = true;
      // A key that is already present marks the new design broken, so the first design with a
      // given key stays.
      broken = k < kSystemMinNumbers || k > kSystemMaxNumbers || t < 1 || m > 5 || t > m || designs.count(key);
      continue;
    }
    // Rows before the first header belong to no design and are skipped.
    if (!open) continue;
    WheelMask line = 0;
    // A row must be five characters, each a base-36 position below k and not repeated within the
    // row. The row is still pushed, but the design is then broken and close discards it.
    bool good = row.size() == 5;
    for (char c : row) {
      const int p = Base36(c);
      if (p < 0 || p >= std::get<0>(key) || (line >> p & 1)) good = false;
      if (p >= 0) line |= WheelMask(1) << p;
    }
    broken = broken || !good;
    lines.push_back(line);
  }
  // Stores the last design, which has no following header to close it.
  close();
  return designs;
}

// Bits are written low to high, so each row lists its positions in ascending order, as
// ParseWheelDesigns reads them back.
std::string WheelDesignText(int k, WheelGuarantee g, const std::vector<WheelMask>& lines) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out = Fmt("%d %d %d\n", k, g.t, g.m);
  for (WheelMask line : lines) {
    for (int p = 0; p < 36; ++p)
      if (line >> p & 1) out += kDigits[p];
    out += '\n';
  }
  return out;
}

// Parsed once, on the first call, into a function-local static.
const WheelDesigns& ShippedWheelDesigns() {
  static const WheelDesigns designs = ParseWheelDesigns(kWheelDesignsText);
  return designs;
}

// Bit p becomes number p + 1, lowest first, at most five. Mask 0b10011 gives {1, 2, 5, 0, 0}; a
// mask with fewer bits leaves zeros.
SystemLine LineOfMask(WheelMask mask) {
  SystemLine line{};
  size_t j = 0;
  for (int p = 0; p < 64 && j < 5; ++p)
    if (mask & (WheelMask(1) << p)) line[j++] = uint8_t(p + 1);
  return line;
}

// Entries outside 1..64 add no bit.
WheelMask MaskOfLine(const SystemLine& line) {
  WheelMask mask = 0;
  for (uint8_t p : line)
    if (p >= 1 && p <= 64) mask |= WheelMask(1) << (p - 1);
  return mask;
}

bool WheelHolds(const SystemCheck& check, const std::vector<SystemLine>& lines, int k, WheelGuarantee g) {
  // For m >= 2, the check's guarantee t for that m is the least best overlap over all m-subsets,
  // so the wheel holds when it is at least g.t. The m = 1 case is handled below.
  if (g.m >= 2) return check.guarantees[size_t(g.m - 2)].t >= g.t;
  // One drawn number among the k: every position on some line.
  const WheelMask all = (WheelMask(1) << k) - 1;
  WheelMask used = 0;
  for (const SystemLine& line : lines) used |= MaskOfLine(line);
  return (used & all) == all;
}

bool WheelHolds(const std::vector<SystemLine>& lines, int k, WheelGuarantee g) {
  return WheelHolds(CheckSystem(lines, k), lines, k, g);
}

Wheel BuildWheel(int k, WheelGuarantee g, const WheelBuildOptions& options) {
  if (k < kSystemMinNumbers || k > kSystemMaxNumbers)
    throw Error(Fmt("Колесо строится для %d..%d чисел", kSystemMinNumbers, kSystemMaxNumbers));
  if (g.t < 1 || g.m > 5 || g.t > g.m) throw Error("Неверная гарантия колеса");
  Wheel wheel;
  wheel.bound = WheelLowerBound(k, g.t, g.m);
  std::vector<WheelMask> masks;
  const WheelDesigns& shipped = ShippedWheelDesigns();
  if (auto it = shipped.find({k, g.t, g.m}); it != shipped.end()) {
    masks = it->second;
    // With `improve`, the shipped design only seeds the search, and `shipped` stays false.
    wheel.shipped = !options.improve;
  } else {
    masks = k <= kWheelGreedyMaxNumbers ? GreedyWheel(k, g) : StartingCover(k, g.t, g.m, options.search.seed);
  }
  // Only an unimproved shipped design skips the search.
  if (!wheel.shipped) masks = SearchWheel(k, g.t, g.m, std::move(masks), options.search);

  for (WheelMask line : masks) wheel.lines.push_back(LineOfMask(line));
  wheel.check = CheckSystem(wheel.lines, k);
  // The check runs whatever the source, so a shipped or searched design that falls short still
  // throws.
  if (!WheelHolds(wheel.check, wheel.lines, k, g)) throw Error(Fmt("Колесо на %d чисел не даёт гарантии %d:%d", k, g.t, g.m));
  return wheel;
}

std::string WheelTitle(int k, WheelGuarantee g) { return Fmt("Колесо %d чисел, гарантия %d из %d", k, g.t, g.m); }

std::string WheelDescription(int k, WheelGuarantee g, const Wheel& wheel) {
  return Fmt("Колесо на %d чисел из %zu комбинаций: если %d из выпавших чисел среди этих %d, хотя бы одна "
             "комбинация угадает не менее %d.\r\nГарантии (угадано среди чисел:совпадений): %s",
             k, wheel.lines.size(), g.m, k, g.t, GuaranteeSummary(wheel.check).c_str());
}

}  // namespace px
