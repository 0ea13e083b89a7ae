/*
 * Fetches draw results from the results site over date windows and appends the draws that are new
 * to the archive. DownloadDraws loops: each pass reads a start key from the archive, caps a window
 * of kWindowDays at today, and calls DownloadRange. DownloadRange builds the address with
 * RangeUrl, sets the client's proxy through ApplyProxy, fetches and converts the page, and parses
 * it with NewDrawsOfPage, which walks nested HTML markers with ExtractBetween and ConsumeBetween.
 * In automatic proxy mode, ApplyProxy and the failure path of DownloadDraws share candidates_: a
 * failure drops the front candidate, so the next pass tries the next one.
 */
#include "core/download.h"

#include <algorithm>
#include <cctype>

#include "core/cp1251.h"
#include "core/dates.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/ini.h"
#include "core/text.h"

namespace px {
namespace {

// Printf template added after the site. Each %% prints a literal %, so %%2F becomes the
// URL-encoded slash of mm/dd/yyyy; a from key of 20240305 gives fromDateIn=03%2F05%2F2024.
constexpr char kRangePath[] =
    "/site/winningNumberSearch?searchTypeIn=range&gameNameIn=VANTORA5&singleDateIn="
    "&fromDateIn=%02d%%2F%02d%%2F%04d&toDateIn=%02d%%2F%02d%%2F%04d"
    "&n1In=&n2In=&n3In=&n4In=&n5In=&submitForm=Submit";

// Window length in days, counting both ends: a start of 20240101 gives an end of
// AddDaysToKey(20240101, 99), which is 20240409.
constexpr int kWindowDays = 100;
// Most proxy candidates asked of the provider in one search.
constexpr int kCandidatesWanted = 30;

// Case-insensitive search from position from. Bytes fold through std::tolower, so only ASCII
// letters match across case and multi-byte UTF-8 letters must match exactly. An empty needle
// matches at from when from lies within the text.
size_t FindNoCase(std::string_view text, std::string_view what, size_t from) {
  if (what.empty()) return from <= text.size() ? from : std::string_view::npos;
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  // A from past the end is clamped to the end, so the search range is empty and npos comes back.
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                        what.begin(), what.end(), [&](char a, char b) { return lower(a) == lower(b); });
  return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

// Strips quotes only when the trimmed text both starts and ends with one, and then collapses each
// doubled quote, so "a""b" becomes a"b. A lone inner quote is kept, and a single-character text of
// one quote is returned unchanged.
std::string Unquote(std::string_view text) {
  std::string_view t = TrimView(text);
  if (t.size() < 2 || t.front() != '"' || t.back() != '"') return std::string(t);
  std::string out;
  t = t.substr(1, t.size() - 2);
  for (size_t i = 0; i < t.size(); ++i) {
    out += t[i];
    if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"') ++i;
  }
  return out;
}

// Where the result lies and where the text after the end marker starts.
struct Span {
  // begin and end delimit the text between the markers. next lies just past the end marker, capped
  // at the text size.
  size_t begin = 0, end = 0, next = 0;
  bool found = false;
};

// Locator shared by ExtractBetween and ConsumeBetween. The end marker is searched only after the
// start marker, and an empty start marker never matches, so found stays false.
Span FindBetween(std::string_view text, std::string_view start, std::string_view end, MissingEnd mode) {
  Span s;
  size_t at = FindNoCase(text, start, 0);
  if (start.empty() || at == std::string_view::npos) return s;
  s.begin = at + start.size();
  // An empty end marker makes the span run to the end of the text.
  size_t stop = end.empty() ? text.size() : FindNoCase(text, end, s.begin);
  if (stop == std::string_view::npos) {
    switch (mode) {
      case MissingEnd::Raise:
        throw Error("Не удалось найти пару идентификаторов \"" + std::string(start) + "\" - \"" + std::string(end) +
                    "\" в тексте\r\r[" + std::string(text) + "]!");
      case MissingEnd::Empty:
        return s;
      case MissingEnd::Rest:
        // With Rest, next also lands on text.size(), because stop + end.size() is capped by the
        // min below.
        stop = text.size();
        break;
    }
  }
  s.end = stop;
  s.next = std::min(text.size(), stop + end.size());
  s.found = true;
  return s;
}

std::string DateTextOfKey(int32_t key) { return DateText(DateOfKey(key)); }

int32_t TodayKey(Env& env) { return DateKeyOf(DateOf(env.Now())); }

}  // namespace

// Raise throws only when the start is found without the end. An absent start marker still gives an
// empty string.
std::string ExtractBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                           MissingEnd mode) {
  Span s = FindBetween(text, startMarker, endMarker, mode);
  return s.found ? Unquote(text.substr(s.begin, s.end - s.begin)) : std::string();
}

std::string ConsumeBetween(std::string& buffer, std::string_view startMarker, std::string_view endMarker,
                           MissingEnd mode) {
  Span s = FindBetween(buffer, startMarker, endMarker, mode);
  if (!s.found) return {};
  std::string result = Unquote(std::string_view(buffer).substr(s.begin, s.end - s.begin));
  // Erasing through next lets the next call with the same markers find the following occurrence.
  // When nothing was found, the buffer is left untouched.
  buffer.erase(0, s.next);
  return result;
}

std::string LoadResultsSite(Env& env, const std::string& configPath) {
  // A blank or whitespace-only ResultsSite falls back to kDefaultResultsSite.
  std::string site = Trim(IniFile::Load(env, configPath).ReadString("GLOBAL", "ResultsSite", ""));
  return site.empty() ? std::string(kDefaultResultsSite) : site;
}

std::string RangeUrl(std::string_view site, int32_t fromKey, int32_t toKey) {
  std::string_view base = TrimView(site);
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  Date a = DateOfKey(fromKey), b = DateOfKey(toKey);
  return std::string(base) + Fmt(kRangePath, static_cast<unsigned>(a.month()), static_cast<unsigned>(a.day()),
                                 static_cast<int>(a.year()), static_cast<unsigned>(b.month()),
                                 static_cast<unsigned>(b.day()), static_cast<int>(b.year()));
}

std::vector<DrawRecord> NewDrawsOfPage(const DrawArchive& archive, std::string_view page) {
  std::vector<DrawRecord> pending;
  // Narrows the page to the results section, then to the table body, then takes one row at a time.
  // Inside a row, the first two <div> contents are the date and the dash-separated numbers.
  std::string section = ExtractBetween(page, "<section class=\"winningNumbersResults\">", "<footer id=\"footerMain\">",
                                       MissingEnd::Raise);
  std::string table = ExtractBetween(section, "</thead><tbody>", "</tbody></table>", MissingEnd::Raise);
  for (;;) {
    std::string row = ConsumeBetween(table, "<tr", "</tr>", MissingEnd::Raise);
    // The loop ends when no "<tr" remains, because ConsumeBetween then returns empty. A row whose
    // content is empty also ends it.
    if (row.empty()) break;
    std::string dateText = ConsumeBetween(row, "<div>", "</div>", MissingEnd::Raise);
    std::string numbersText = ConsumeBetween(row, "<div>", "</div>", MissingEnd::Raise);
    // A row whose date FindByDateInRecent finds in the archive, called with 3, is skipped, so a
    // re-fetched window adds no duplicates.
    if (archive.FindByDateInRecent(dateText, 3) >= 0) continue;
    if (numbersText.empty() || numbersText == "-") continue;  // "-": the draw is not held yet
    auto words = SplitAny(numbersText, "-", false);
    // A row with a number count other than kDrawSize is skipped rather than failing the page.
    if (words.size() != kDrawSize) continue;
    DrawRecord r;
    // Numbers follow the archive's count and run on through the pending list: with 500 draws
    // archived, the first new row gets 501 and the second 502.
    r.number = archive.Count() + static_cast<int32_t>(pending.size()) + 1;
    r.SetDate(dateText);
    for (int i = 0; i < kDrawSize; ++i) {
      int32_t v = IntOr(words[static_cast<size_t>(i)], 0);
      // IntOr turns a non-number into 0, and values outside 0..255 are stored as 0, so the uint8_t
      // cast cannot wrap.
      r.numbers[static_cast<size_t>(i)] = static_cast<uint8_t>(v >= 0 && v <= 255 ? v : 0);
    }
    pending.push_back(r);
  }
  return pending;
}

std::string ProxyListPath(const std::string& dataDir) { return JoinPath(dataDir, "proxies.txt"); }

// The https and http flags are ignored. Lines are taken in file order until count candidates are
// collected.
std::vector<std::string> FileProxyProvider::Find(bool /*https*/, bool /*http*/, int count) {
  std::vector<std::string> out;
  const std::string path = ProxyListPath(dataDir_);
  if (!env_.Exists(path)) return out;
  for (const auto& raw : SplitAny(env_.ReadFile(path), "\r\n", true)) {
    if (static_cast<int>(out.size()) >= count) break;
    std::string line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // The last colon separates the port. A line that starts with a colon has no server and is
    // skipped.
    size_t colon = line.rfind(':');
    if (colon == std::string::npos || colon == 0) continue;
    auto port = ParseInt32(std::string_view(line).substr(colon + 1));
    if (!port || *port < 1 || *port > 65535) continue;
    // The whole trimmed line, server and port, is the candidate.
    out.push_back(line);
  }
  return out;
}

DrawDownloader::DrawDownloader(DrawArchive& archive, std::string configPath, ProxySettings& proxy, Host& host,
                               Env& env, std::string dataDir)
    : archive_(archive),
      configPath_(std::move(configPath)),
      proxy_(proxy),
      host_(host),
      env_(env),
      dataDir_(std::move(dataDir)),
      provider_(std::make_unique<FileProxyProvider>(env, dataDir_)) {
  // While a request waits, the client's idle callback has the host process its events on this same
  // thread.
  client_.SetIdleCallback([this] { host_.ProcessEvents(); });
}

void DrawDownloader::SetWaitText(const std::string& text) {
  waitText_ = text;
  if (waitSink_) waitSink_(text);
}

bool DrawDownloader::ApplyProxy(const std::string& url) {
  // Only mode 1 with no server chosen picks a candidate. Once server is set, later calls reuse it
  // until DownloadDraws clears it after a failure.
  if (proxy_.mode == 1 && proxy_.server.empty()) {
    try {
      // The list is fetched once per run and reused. An empty result is turned into an Error, so
      // that case is reported like a failed search and no request is made.
      if (candidates_.empty()) {
        SetWaitText(Fmt("%s\r\r%s", kWaitText, "Поиск proxy-серверов"));
        try {
          // For an https address, the candidates are not also asked to serve plain http.
          const bool https = url.size() >= 8 && SameText(std::string_view(url).substr(0, 8), "https://");
          candidates_ = provider_ ? provider_->Find(true, !https, kCandidatesWanted) : std::vector<std::string>{};
          if (candidates_.empty()) throw Error("Не найдено ни одного proxy-сервера с заданными параметрами");
        } catch (const std::exception& e) {
          candidates_.clear();
          notices_.Fail(Fmt("Ошибка получения списка proxy-серверов!\r\r%s", e.what()));
          client_.SetProxy({});
          return false;
        }
      }
      // Always the front candidate. DownloadDraws erases it after a failure, so the next call
      // takes the next one.
      const std::string& candidate = candidates_.front();
      size_t colon = candidate.rfind(':');
      auto port = colon == std::string::npos ? std::nullopt : ParseInt32(candidate.substr(colon + 1));
      if (!port || *port < 1 || *port > 65535 || colon == 0)
        throw Error(Fmt("Неверный адрес proxy-сервера \"%s\"", candidate.c_str()));
      proxy_.server = candidate.substr(0, colon);
      proxy_.port = *port;
      proxy_.user.clear();
      proxy_.password.clear();
      // saved = false makes DownloadDraws write the chosen proxy to the configuration after the
      // window.
      proxy_.saved = false;
    } catch (const std::exception& e) {
      notices_.Fail(Fmt("Ошибка автоматического выбора proxy сервера!\r\r%s", e.what()));
      client_.SetProxy({});
      return false;
    }
  }
  // Modes 1 and 2 use the proxy from the settings; any other mode connects directly.
  if (proxy_.mode == 1 || proxy_.mode == 2)
    client_.SetProxy({proxy_.server, proxy_.port, proxy_.user, proxy_.password});
  else
    client_.SetProxy({});
  if (proxy_.mode != 0 && !client_.Proxy().server.empty())
    SetWaitText(Fmt("%s\r\r%s", kWaitText,
                    Fmt("Попытка %d, proxy %s : %d", attempt_, proxy_.server.c_str(), proxy_.port).c_str()));
  else
    SetWaitText(kWaitText);
  return true;
}

int32_t DrawDownloader::DownloadRange(int32_t fromKey, int32_t toKey) {
  host_.SetStatusText(
      Fmt("Загрузка тиражей %s - %s...", DateTextOfKey(fromKey).c_str(), DateTextOfKey(toKey).c_str()));
  const std::string url = RangeUrl(LoadResultsSite(env_, configPath_), fromKey, toKey);
  std::string page;
  // When ApplyProxy refuses, page stays empty. NewDrawsOfPage finds no section in it, so the call
  // returns 0 without a request. A fetched body is converted from CP1251 to UTF-8 before parsing.
  if (ApplyProxy(url)) page = Cp1251ToUtf8(client_.Get(url).body);
  std::vector<DrawRecord> draws = NewDrawsOfPage(archive_, page);
  if (draws.empty()) return 0;
  host_.SetStatusText("Сохранение файла тиражей...");
  // Appended in page order; DownloadDraws writes the file afterwards.
  for (const auto& r : draws) archive_.Append(r);
  return static_cast<int32_t>(draws.size());
}

int32_t DrawDownloader::DownloadDraws() {
  attempt_ = 1;
  int32_t total = 0;
  int32_t lastFrom = 0;
  for (;;) {
    try {
      const int32_t today = TodayKey(env_);
      // Read again on every pass, so draws appended by the previous window move the start forward.
      const int32_t from = archive_.DateKeyAt(0, 1);
      // A page whose rows do not move the newest date forward would ask for the same window forever.
      if (from > today || from <= lastFrom) break;
      int32_t to = AddDaysToKey(from, kWindowDays - 1);
      // Example: a start of 20240101 with today at 20240215 gives 20240409, capped to 20240215.
      if (to > today) to = today;
      if (to < from) to = from;
      int32_t n = DownloadRange(from, to);
      // Reached only when DownloadRange did not throw, even if it brought no draws.
      if (!proxy_.saved) SaveProxySettings(env_, configPath_, proxy_);
      if (n <= 0) break;
      total += n;
      lastFrom = from;
      archive_.Save(env_, ArchivePath(dataDir_));
      if (afterSave_) afterSave_();
      // A window that reaches today ends the run after its save; otherwise the next pass takes the
      // next window.
      if (to >= today) break;
    } catch (const std::exception& e) {
      // The attempt number appears in the wait text of the next request.
      ++attempt_;
      // In automatic mode, a failure clears the chosen proxy and drops its candidate. While
      // candidates remain, the same window is retried without asking. Once the list is empty, the
      // question is asked, and a yes makes ApplyProxy search for a new list.
      if (proxy_.mode == 1) {
        proxy_.server.clear();
        proxy_.port = 0;
        proxy_.user.clear();
        proxy_.password.clear();
        proxy_.saved = false;
        if (!candidates_.empty()) candidates_.erase(candidates_.begin());
        if (!candidates_.empty()) continue;
      }
      // Without a retry callback, or when the answer is no, the run ends with the draws gathered
      // so far.
      if (!retry_ || !retry_(Fmt("Ошибка загрузки архива тиражей с сайта: \"%s\"\r\rПовторить попытку?", e.what())))
        break;
    }
  }
  // Cleared so that the next run searches for a fresh candidate list.
  candidates_.clear();
  return total;
}

}  // namespace px
