/*
 * Text helpers: printf into std::string, trimming, UTF-8 length, case-blind comparison that folds
 * cp1251 units, strict integer and decimal parsing, decimal formatting, splitting and the Russian
 * plural choice. CompareText, SameText and FoldedText all fold through NextFolded, so they order
 * and equate texts the same way. The decimal separator is cached in a file-level char that
 * SetLocaleDecimalSeparator can overwrite.
 */
#include "core/text.h"

#include "core/cp1251.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale>

namespace px {

// Measures with a copy of the argument list, because the first vsnprintf uses the list up, then
// formats into a buffer one byte longer to hold the terminator. An empty result or a format error
// (n <= 0) gives an empty string.
std::string Fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

// Bytes 0x80 and above are not blank, so UTF-8 letters at either end are kept.
static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimView(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx): "ёж" is 4 bytes and 2
  // characters.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

namespace {
// Reads one unit at i and moves i past it. Units below 0x100 are cp1251 bytes and are upper-cased;
// larger units are returned unchanged.
uint32_t NextFolded(std::string_view text, size_t& i) {
  const uint32_t unit = NextCp1251Unit(text, i);
  return unit < 0x100 ? UpperCp1251(static_cast<uint8_t>(unit)) : unit;
}
}  // namespace

// Example: "ab" against "AB" gives 0, and "ab" against "abc" gives -1 because b still has input
// left.
int CompareText(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const uint32_t x = NextFolded(a, i), y = NextFolded(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

bool SameText(std::string_view a, std::string_view b) {
  // Keys and names are ASCII as a rule: byte by byte while both are, the
  // decoding only from the first byte that is not.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    // A non-ASCII byte in either text sends the rest to CompareText; the prefix has already
    // matched, so that result decides.
    if ((x | y) >= 0x80) return CompareText(a.substr(i), b.substr(i)) == 0;
    if (x != y && UpperCp1251(x) != UpperCp1251(y)) return false;
  }
  return a.size() == b.size();
}

std::string FoldedText(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint32_t unit = NextFolded(text, i);
    if (unit < 0x100) {
      key += static_cast<char>(unit);
    } else {
      // Past every single byte, big-endian, so byte order stays unit order.
      key += static_cast<char>(0xFF);
      // Three bytes after the 0xFF marker hold any unit up to 0xFFFFFF.
      key += static_cast<char>((unit >> 16) & 0xFF);
      key += static_cast<char>((unit >> 8) & 0xFF);
      key += static_cast<char>(unit & 0xFF);
    }
  }
  return key;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::optional<int64_t> ParseInt64(std::string_view text) {
  text = TrimView(text);
  // from_chars rejects a plus sign, so one is stripped here, and "+-5" or "++5" is refused.
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  }
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be used: "12a" fails, and an overflow gives result_out_of_range,
  // which fails too.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  auto v = ParseInt64(text);
  // Example: "3000000000" parses as int64 but lies outside int32, so the result is nullopt.
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(*v);
}

std::optional<long double> ParseDecimal(std::string_view text) {
  text = TrimView(text);
  std::string s(text);
  // "3,5" becomes "3.5" before parsing.
  for (char& c : s)
    if (c == ',') c = '.';
  std::string_view v(s);
  if (!v.empty() && v[0] == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  // from_chars reads "inf" and "nan", which no file of ours ever holds.
  for (char c : v)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
      return std::nullopt;
  long double value = 0;
  auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // isfinite also rejects values such as "1e5000".
  if (ec != std::errc() || ptr != v.data() + v.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatDecimal(long double value, char separator) {
  char buf[64];
  // Example: 0.1 becomes "0.1", then "0,1" with a comma separator. If to_chars fails, the result
  // is empty.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string out(buf, ec == std::errc() ? ptr : buf);
  for (char& c : out)
    if (c == '.') c = separator;
  return out;
}

// 0 means the separator has not been read yet.
static char g_separator = 0;

char LocaleDecimalSeparator() {
  if (g_separator == 0) {
    g_separator = '.';
    try {
      std::locale user("");
      char c = std::use_facet<std::numpunct<char>>(user).decimal_point();
      // Any other separator the locale reports is ignored, and the point stays.
      if (c == '.' || c == ',') g_separator = c;
    } catch (...) {
      // An unknown locale in the environment leaves the plain point.
    }
  }
  return g_separator;
}

void SetLocaleDecimalSeparator(char separator) { g_separator = separator; }

// Example: ",a,,b," gives a, b with skipEmpty, and "", a, "", b, "" without it.
std::vector<std::string> SplitAny(std::string_view text, std::string_view separators,
                                  bool skipEmpty) {
  std::vector<std::string> out;
  std::string current;
  bool any = false;
  for (char c : text) {
    if (separators.find(c) != std::string_view::npos) {
      if (!skipEmpty || !current.empty()) out.push_back(current);
      current.clear();
      any = true;
    } else {
      current += c;
    }
  }
  if (!skipEmpty || !current.empty()) {
    // Without skipEmpty, an empty text gives no parts, while "," gives two empty parts.
    if (!text.empty() || any) out.push_back(current);
  }
  return out;
}

const char* RussianPlural(int64_t n, const char* one, const char* few, const char* many) {
  // tens is n mod 100 without its sign: 111 gives 11 and "many", 21 gives "one", and -3 gives
  // "few".
  const int64_t tens = (n < 0 ? -(n % 100) : n % 100), last = tens % 10;
  if (tens >= 11 && tens <= 14) return many;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

}  // namespace px
