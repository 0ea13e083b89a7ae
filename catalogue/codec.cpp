/*
 * Converts between program values and the catalogue's wire texts, in both directions: backslash
 * escaping, Base64, percent-encoded forms, UTC and local time texts, and <result>/<row> answers.
 * AnswerText, ErrorAnswer and ListRow write answers as a server does. Each Parse*Answer reads one
 * through ResultRows, which takes the first <result> element, splits it into rows with Elements,
 * and throws the text of any <error> row before a field is read. The field helpers then check each
 * value's length and range and throw Error on the first bad one; texts leave through
 * ToInterfaceText.
 */
#include "catalogue/codec.h"

#include <ctime>

#include "catalogue/account.h"
#include "core/cp1251.h"
#include "core/download.h"
#include "core/errors.h"
#include "core/text.h"

namespace px {
namespace {

// The 64 symbols in value order. Base64Decode searches only these 64, so the terminating NUL is
// never a symbol.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns the value of one hex digit in either case, or -1, which PercentDecode takes as "not an
// escape".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only ASCII letters change and the length stays the same, so a position found in the result is
// also valid in the original text.
std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The elements <tag>...</tag> of a text in order, tag names ignoring case.
// An element opened and never closed is a broken answer.
std::vector<std::string> Elements(std::string_view text, std::string_view tag) {
  // Only the text is lowered, so the tag must be passed in lowercase. Offsets found in the lowered
  // copy cut the original text, so values keep their case. Nesting is not tracked: the first
  // closing tag after an opening one ends the element.
  const std::string lower = Lower(text);
  std::string open = "<", close = "</";
  open.append(tag).append(">");
  close.append(tag).append(">");
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t begin = lower.find(open, at);
    if (begin == std::string::npos) return out;
    begin += open.size();
    size_t end = lower.find(close, begin);
    if (end == std::string::npos) throw Error(Fmt("Ответ сервера оборван: нет \"%s\"", close.c_str()));
    out.emplace_back(text.substr(begin, end - begin));
    // The search resumes after the closing tag, so "<row>a</row><row>b</row>" yields "a" and then
    // "b".
    at = end + close.size();
  }
}

std::string Field(std::string_view row, const char* tag) {
  return ExtractBetween(row, std::string("<") + tag + ">", std::string("</") + tag + ">", MissingEnd::Raise);
}

Error BadField(const char* tag) { return Error(Fmt("Неверное значение \"%s\" в ответе сервера", tag)); }

// Returns the text unchanged when it fits; the limit counts bytes, not characters.
std::string Limited(std::string text, size_t limit, const char* tag) {
  if (text.size() > limit) throw Error(Fmt("Слишком длинное значение \"%s\" в ответе сервера", tag));
  return text;
}

std::string Base64Field(std::string_view row, const char* tag, size_t limit) {
  std::string coded = Field(row, tag);
  // Refuses an oversized field before decoding it. limit / 3 * 4 + 8 covers the padded encoding of
  // limit bytes: kCatalogueMaxTitle 1024 allows 1372 symbols, where 1024 bytes need 1368. Blanks
  // count here although the decoder skips them, so a heavily line-broken encoding can be refused.
  if (coded.size() > limit / 3 * 4 + 8) throw Error(Fmt("Слишком длинное значение \"%s\" в ответе сервера", tag));
  auto plain = Base64Decode(coded);
  if (!plain) throw BadField(tag);
  // The exact decoded length is checked again, since the symbol bound leaves a few bytes of slack.
  return Limited(std::move(*plain), limit, tag);
}

// Surrounding blanks are trimmed and the range low..high is inclusive. A missing or non-numeric
// value raises the same BadField error as one out of range.
int32_t IntField(std::string_view row, const char* tag, int32_t low, int32_t high) {
  auto v = ParseInt32(Trim(Field(row, tag)));
  if (!v || *v < low || *v > high) throw BadField(tag);
  return *v;
}

void ThrowRowError(std::string_view row) {
  std::string error = ExtractBetween(row, "<error>", "</error>", MissingEnd::Rest);
  // An empty <error> is no error. A non-empty one is cut to kCatalogueMaxLine bytes and limited to
  // the interface's code page before it is thrown.
  if (!error.empty()) throw Error(ToInterfaceText(error.substr(0, kCatalogueMaxLine)));
}

// The rows of the result text; nullopt when there is none.
std::optional<std::vector<std::string>> ResultRows(std::string_view body) {
  auto results = Elements(body, "result");
  // Only the first <result> counts. One that holds nothing but blanks means the server had no
  // result to give.
  if (results.empty() || Trim(results.front()).empty()) return std::nullopt;
  auto rows = Elements(results.front(), "row");
  // Every row is checked before any is returned, so an error in the last row fails the whole
  // answer.
  for (const auto& row : rows) ThrowRowError(row);
  return rows;
}

}  // namespace

std::string EscapeCatalogueText(std::string_view text) {
  // Indexed by the byte itself for codes 0..13: codes 0..6 become their digit, and 7 through 13
  // become "a" through "r". A line feed (10), for example, is written as a backslash and "n".
  static constexpr char kControl[] = "0123456abtnvfr";
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    // Bytes are compared unsigned, so UTF-8 bytes (128 and up) pass unchanged instead of reading
    // as negative control codes.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 13) {
      out += '\\';
      out += kControl[u];
    } else if (u == 27) {
      out += "\\e";
    } else {
      if (c == '"' || c == '\'' || c == '?' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out;
}

std::string UnescapeCatalogueText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash as the last byte has nothing to escape and is copied as it is.
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    char n = text[++i];
    switch (n) {
      // Digits 0..6 stand for those byte codes, matching EscapeCatalogueText. A 7 or 8 falls to
      // the default case and stays a digit.
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': out += char(n - '0'); break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'v': out += '\v'; break;
      case 'f': out += '\f'; break;
      case 'r': out += '\r'; break;
      case 'e': out += '\x1b'; break;
      // Any other escaped character is kept without its backslash, so an escaped quote,
      // apostrophe, question mark or backslash comes back as itself.
      default: out += n;
    }
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each three bytes become four symbols of six bits each, taken from a 24-bit group with the
  // first byte highest.
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  // With one or two bytes left over, the group is filled with zero bits and the missing symbols
  // become '='. The single byte 0x4D, for example, gives indices 19 and 16, "TQ==".
  if (size_t rest = bytes.size() - i) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (rest == 2 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0, symbols = 0, padding = 0;
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    // Padding counts as a symbol for the length check but adds no bits.
    if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    if (padding) return std::nullopt;  // data after padding
    const char* p = c ? std::char_traits<char>::find(kBase64, 64, c) : nullptr;
    if (!p) return std::nullopt;
    // Only the low bits of acc matter: bits stays below 8 after each emitted byte, so at most 13
    // pending bits are used and older ones may shift out.
    acc = (acc << 6) | uint32_t(p - kBase64);
    bits += 6;
    ++symbols;
    // Each time eight or more bits are pending, the top eight of them form the next byte.
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xff);
    }
  }
  // The symbols, padding included, must fill whole groups of four, and at most two of them may be
  // '='. An empty text passes and gives an empty string.
  if (symbols % 4 != 0 || padding > 2) return std::nullopt;
  // For example, in "AB==" the symbol 'B' leaves the pending four bits 0001, so the text is
  // refused although its length is right.
  if ((acc & ((1u << bits) - 1)) != 0) return std::nullopt;  // stray bits: not what an encoder writes
  return out;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Reserves the worst case, in which every byte becomes three characters.
  out.reserve(text.size() * 3);
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The unreserved characters of URIs pass as they are. Everything else, a blank included,
    // becomes %XX in uppercase hex, so a blank is "%20", never "+".
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      // Decoding is a single pass: "%2541" becomes "%41", not "A".
      out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Names are written unencoded, so they must already be form-safe. Fields keep their order, and an
// empty list gives an empty body.
std::string FormBody(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += name;
    body += '=';
    body += PercentEncode(value);
  }
  return body;
}

// Splits on '&' and then on the first '=' of each pair, decoding both sides. Empty pairs, as in
// "a=1&&b=2", are skipped, a pair without '=' gets an empty value, and duplicates are kept in
// order. The loop runs up to at == size so the text after the last '&' is read, and it ends when
// at steps past the end.
std::vector<std::pair<std::string, std::string>> ParseFormBody(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t at = 0;
  while (at <= body.size()) {
    size_t end = body.find('&', at);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(at, end - at);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      if (eq == std::string_view::npos)
        fields.emplace_back(PercentDecode(pair), "");
      else
        fields.emplace_back(PercentDecode(pair.substr(0, eq)), PercentDecode(pair.substr(eq + 1)));
    }
    at = end + 1;
  }
  return fields;
}

std::string FormValue(const FormFields& fields, std::string_view name) {
  for (const auto& [n, v] : fields)
    if (n == name) return v;
  return {};
}

std::string UtcTimeText(int64_t seconds) {
  // Zero means no time, so the epoch itself cannot be written; ParseUtcTime reads the empty text
  // back as 0.
  if (seconds == 0) return {};
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // A time that gmtime_r cannot convert also gives the empty text. For example, 86400 gives
  // "1970-01-02 00:00:00".
  if (!gmtime_r(&t, &tm)) return {};
  return Fmt("%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
             tm.tm_sec);
}

std::string LocalTimeText(int64_t seconds) {
  // Works like UtcTimeText but goes through the local zone, including its daylight saving rules.
  if (seconds == 0) return {};
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {};
  return Fmt("%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
             tm.tm_sec);
}

namespace {

// The fields of a time by position; nullopt when a part is missing or out of range.
std::optional<std::tm> TimeParts(const std::string& t) {
  // Separators are not checked and any text past the seconds is ignored. The day allows 31 in any
  // month, and the second allows a leap second, 60.
  bool ok = true;
  auto part = [&](size_t at, size_t n, int low, int high) {
    // Each part must exist and start with a digit, which keeps out a leading sign or blank. A
    // failing part returns its low bound and clears ok, so the remaining parts are still read.
    if (t.size() < at + n || !std::isdigit(static_cast<unsigned char>(t[at]))) {
      ok = false;
      return low;
    }
    auto v = ParseInt32(t.substr(at, n));
    if (!v || *v < low || *v > high) ok = false;
    return v ? *v : low;
  };
  std::tm tm{};
  // "2024-05-01 12:30:00" gives year 124, month 4, day 1 and 12:30:00, since struct tm counts
  // years from 1900 and months from 0.
  tm.tm_year = part(0, 4, 1970, 9999) - 1900;
  tm.tm_mon = part(5, 2, 1, 12) - 1;
  tm.tm_mday = part(8, 2, 1, 31);
  tm.tm_hour = part(11, 2, 0, 23);
  tm.tm_min = part(14, 2, 0, 59);
  tm.tm_sec = part(17, 2, 0, 60);
  if (!ok) return std::nullopt;
  return tm;
}

}  // namespace

int64_t ParseUtcTime(std::string_view text) {
  std::string t = Trim(text);
  // An empty or blank text is the absence of a time, the inverse of UtcTimeText.
  if (t.empty()) return 0;
  std::optional<std::tm> tm = TimeParts(t);
  // The quoted text is cut to 40 bytes to keep the message short.
  if (!tm) throw Error(Fmt("Неверное время в ответе сервера: \"%s\"", t.substr(0, 40).c_str()));
  // timegm reads the parts as UTC and normalises out-of-range days, so "2023-02-31" becomes March
  // 3.
  return static_cast<int64_t>(timegm(&*tm));
}

std::optional<int64_t> ParseLocalTime(std::string_view text) {
  std::optional<std::tm> tm = TimeParts(Trim(text));
  if (!tm) return std::nullopt;
  // -1 lets mktime decide whether daylight saving applied at that date.
  tm->tm_isdst = -1;
  const std::time_t t = std::mktime(&*tm);
  // mktime signals failure with -1, so that value is refused even where it would be a real time.
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(t);
}

std::string AnswerText(const std::vector<AnswerRow>& rows) {
  // Values are written as they are, without escaping, so callers must keep them free of markup;
  // this is why ListRow Base64-encodes the title and description.
  std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<result>\n";
  for (const auto& row : rows) {
    s += "<row>";
    for (const auto& [tag, value] : row) s += "<" + tag + ">" + value + "</" + tag + ">";
    s += "</row>\n";
  }
  s += "</result>\n";
  return s;
}

// Builds a single row holding only an <error> field, which ResultRows turns back into a thrown
// Error.
std::string ErrorAnswer(const std::string& text) { return AnswerText({{{"error", text}}}); }

AnswerRow ListRow(const tSystemInfo& info) {
  // The owner e-mail is never written: "owner" carries only the ownership number. The title and
  // description go out as Base64, so any markup or line breaks in them survive.
  return {{"id", std::to_string(info.id)},
          {"nums", std::to_string(info.numberCount)},
          {"olap", std::to_string(info.blockLength)},
          {"csize", std::to_string(info.combinationCount)},
          {"title", Base64Encode(info.title)},
          {"descr", Base64Encode(info.description)},
          {"author", info.author},
          {"owner", std::to_string(info.ownership)},
          {"url", info.url},
          {"created", UtcTimeText(info.created)},
          {"last_download", UtcTimeText(info.lastDownload)},
          {"downloads", std::to_string(info.downloads)}};
}

// Reads back what ListRow writes, range-checking every number, limiting decoded lengths and
// parsing times as UTC. The first bad field throws for the whole list.
std::optional<std::vector<tSystemInfo>> ParseListAnswer(std::string_view body) {
  auto rows = ResultRows(body);
  if (!rows) return std::nullopt;
  std::vector<tSystemInfo> list;
  for (const auto& row : *rows) {
    tSystemInfo info;
    info.id = IntField(row, "id", 1, INT32_MAX);
    info.numberCount = uint8_t(IntField(row, "nums", kSystemMinNumbers, kSystemMaxNumbers));
    info.blockLength = uint8_t(IntField(row, "olap", 0, kSystemMaxBlock));
    info.combinationCount = IntField(row, "csize", 1, INT32_MAX);
    info.title = ToInterfaceText(Base64Field(row, "title", kCatalogueMaxTitle));
    info.description = ToInterfaceText(Base64Field(row, "descr", kCatalogueMaxDescription));
    info.author = ToInterfaceText(Limited(Field(row, "author"), kCatalogueMaxLine, "author"));
    // Absent from an older server's rows: nothing is the user's then.
    const std::string owner = Trim(Field(row, "owner"));
    // Ownership must lie in 0..2 when present.
    if (!owner.empty()) info.ownership = uint8_t(IntField(row, "owner", 0, 2));
    info.url = ToInterfaceText(Limited(Field(row, "url"), kCatalogueMaxLine, "url"));
    info.created = ParseUtcTime(Field(row, "created"));
    info.lastDownload = ParseUtcTime(Field(row, "last_download"));
    // Downloads are read leniently: a missing or unreadable count becomes 0 instead of failing the
    // list.
    info.downloads = ParseInt32(Trim(Field(row, "downloads"))).value_or(0);
    list.push_back(std::move(info));
  }
  return list;
}

std::string ParseTextAnswer(std::string_view body) {
  auto rows = ResultRows(body);
  if (!rows) return {};
  for (const auto& row : *rows) {
    // Rows without a non-empty <clist> are skipped; the first row that has one decides the answer.
    std::string coded = ExtractBetween(row, "<clist>", "</clist>", MissingEnd::Raise);
    if (coded.empty()) continue;
    std::string_view view = coded;
    // Applies the same bound on symbols as Base64Field, here with kCatalogueMaxText.
    if (view.size() > kCatalogueMaxText / 3 * 4 + 8) throw Error("Слишком длинное значение \"clist\" в ответе сервера");
    auto text = Base64Decode(view);
    if (!text) throw BadField("clist");
    return ToInterfaceText(*text);
  }
  return {};
}

int32_t ParseIdAnswer(std::string_view body) {
  auto rows = ResultRows(body);
  if (!rows) return -1;
  for (const auto& row : *rows) {
    auto id = ParseInt32(Trim(ExtractBetween(row, "<id_systems>", "</id_systems>", MissingEnd::Raise)));
    // Negative or non-numeric ids are passed over, so a deletion answer's "0" is accepted.
    if (id && *id >= 0) return *id;
  }
  return -1;
}

std::string ParseKeyAnswer(std::string_view body) {
  auto rows = ResultRows(body);
  if (rows)
    for (const auto& row : *rows) {
      std::string key = ExtractBetween(row, "<acc_key>", "</acc_key>", MissingEnd::Raise);
      if (key.empty()) continue;
      // A key longer than 200 bytes is refused before parsing, and only a key that ParseAccountKey
      // accepts is returned.
      if (key.size() > 200 || !ParseAccountKey(key)) throw BadField("acc_key");
      return key;
    }
  // Reached with no result text or no row with a non-empty key, so a registration answer without a
  // key is always an error.
  throw Error("Каталог не выдал ключ пользователя");
}

// Makes a round trip into the code page and back to UTF-8.
std::string ToInterfaceText(std::string_view utf8) { return Cp1251ToUtf8(Utf8ToCp1251(utf8)); }

}  // namespace px
