/*
 * Sends GET and form POST requests through one libcurl easy handle and returns the status, the
 * Content-Encoding header and the decoded body. The constructor sets the per-client options once.
 * Perform binds the response fields to the write and header callbacks, runs the transfer, turns
 * failures into Error, then undoes the content codings with zlib. PostForm swaps in its own header
 * list and POST body and restores the GET setup when it returns. Every request goes through the
 * same handle and its cookie store, so calls must not overlap.
 */
#include "core/http.h"

#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/text.h"

namespace px {
namespace {

// Far above any results page; stops a runaway or hostile stream from eating memory.
constexpr size_t kMaxBody = size_t{64} << 20;

// Thrown by Inflate for any zlib failure, an oversized result or a cut-short stream;
// InflateDeflate catches it to retry as raw deflate.
Error BrokenContent() { return Error("Не удалось распаковать ответ сервера"); }

// Runs zlib over the whole input and moves a 32 KiB buffer into the result after each inflate
// call. windowBits chooses the wrapper: 16+MAX_WBITS is gzip, MAX_WBITS is zlib and -MAX_WBITS is
// raw deflate.
std::string Inflate(std::string_view data, int windowBits, bool gzipMembers) {
  z_stream zs{};
  if (inflateInit2(&zs, windowBits) != Z_OK) throw BrokenContent();
  // Ends the zlib stream on every exit once inflateInit2 has succeeded, including each throw
  // below.
  struct End {
    z_stream& zs;
    ~End() { inflateEnd(&zs); }
  } end{zs};
  // zlib's input pointer is not const, but inflate only reads through it.
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buffer[1 << 15];
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    int ret = inflate(&zs, Z_NO_FLUSH);
    if (ret != Z_OK && ret != Z_STREAM_END) throw BrokenContent();  // includes a truncated stream
    out.append(buffer, sizeof buffer - zs.avail_out);
    // Checked after every chunk, so a small compressed body that expands past the limit stops
    // within one buffer of it.
    if (out.size() > kMaxBody) throw BrokenContent();
    if (ret == Z_STREAM_END) {
      // Some servers send gzip as several members; anything else after the end is ignored.
      if (gzipMembers && zs.avail_in >= 2 && zs.next_in[0] == 0x1f && zs.next_in[1] == 0x8b) {
        // inflateReset keeps the gzip window setting, and next_in already points at the next
        // member's two magic bytes, so the loop decodes that member into the same result.
        inflateReset(&zs);
        continue;
      }
      return out;
    }
    // All input is used up, the stream has not ended and inflate left room in the buffer, so no
    // more output can come: the body was cut short.
    if (zs.avail_in == 0 && zs.avail_out != 0) throw BrokenContent();
  }
}

// A function-local static of this type in the constructor runs curl_global_init once, before the
// first handle is made.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// curl's write callback; user is the response body that Perform binds. Returning anything but n
// makes curl stop with a write error, which Perform reports in its default branch. Example: with
// 10 bytes left below kMaxBody, a 16-byte chunk returns 0.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  size_t n = size * count;
  if (body->size() + n > kMaxBody) return 0;  // curl reports a write error
  try {
    body->append(data, n);
  } catch (...) {
    return 0;
  }
  return n;
}

// curl's header callback, called once per header line with its CR LF; user is the response's
// contentEncoding. Trim also strips the CR LF, since it removes bytes up to 32, so
// "Content-Encoding: gzip\r\n" stores "gzip".
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  auto* encoding = static_cast<std::string*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  // Each response of a redirect chain starts with its status line; only the last one counts.
  if (line.starts_with("HTTP/")) {
    encoding->clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos &&
                                          SameText(TrimView(line.substr(0, colon)), "Content-Encoding")) {
    // A throw from the string copy must not cross curl's C frames; returning 0 aborts the transfer
    // instead.
    try {
      *encoding = Trim(line.substr(colon + 1));
    } catch (...) {
      return 0;
    }
  }
  return n;
}

// curl's progress callback, switched on in the constructor. user is the client's own idle_ member,
// so the pointer stays valid as long as the client lives. An empty function is skipped.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* idle = static_cast<std::function<void()>*>(user);
  try {
    if (*idle) (*idle)();
  } catch (...) {
    return 1;  // aborts the transfer rather than letting an exception cross C code
  }
  return 0;
}

}  // namespace

// Owns the handle and the default header list. curl keeps only a pointer to the list, so both are
// freed together with the client.
struct HttpClient::Curl {
  CURL* handle = nullptr;
  curl_slist* headers = nullptr;
  ~Curl() {
    if (handle) curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
  }
};

// Built on the first call. The constructor and PostForm both copy these lines into curl lists.
const std::vector<std::string>& HttpClient::RequestHeaders() {
  static const std::vector<std::string> headers = {
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8",
      "Accept-Encoding: gzip, deflate, sdch",
      "Accept-Language: ru-RU,ru;q=0.8,en-US;q=0.6,en;q=0.4",
      "Connection: keep-alive",
      "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/53.0.2785.116 Safari/537.36",
  };
  return headers;
}

HttpClient::HttpClient() : curl_(std::make_unique<Curl>()) {
  static CurlGlobal global;
  curl_->handle = curl_easy_init();
  if (!curl_->handle) throw Error("Не удалось подготовить HTTP-клиент");
  // If an append fails it returns null, and the list built so far stays in curl_->headers, which
  // the Curl destructor frees when the throw unwinds curl_.
  for (const auto& h : RequestHeaders()) {
    curl_slist* next = curl_slist_append(curl_->headers, h.c_str());
    if (!next) throw Error("Не удалось подготовить HTTP-клиент");
    curl_->headers = next;
  }
  CURL* c = curl_->handle;
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, curl_->headers);
  // The encoding header is ours, so curl must hand over the body as it came.
  curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookie engine on, in memory only
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  // A read time-out is a server that falls silent, not a long transfer:
  // CURLOPT_TIMEOUT would also cut a slow but steady page, so the nearest
  // curl offers is "under 1 byte/s for 10 s".
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // With kReadTimeoutMs at 10000 this means 10 seconds below 1 byte per second.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kReadTimeoutMs / 1000);
  // Every request opens a new connection.
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  // Keeps curl from using signals for its time-outs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Progress is called only while NOPROGRESS is off.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &idle_);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, ReadHeader);
  // Starts with a direct connection and an empty proxy_.
  SetProxy({});
}

HttpClient::~HttpClient() = default;

void HttpClient::SetProxy(const HttpProxy& proxy) {
  proxy_ = proxy;
  CURL* c = curl_->handle;
  // An explicit empty proxy also keeps curl away from the *_proxy variables
  // of the environment: the user's settings alone decide.
  curl_easy_setopt(c, CURLOPT_PROXY, proxy.server.c_str());
  curl_easy_setopt(c, CURLOPT_NOPROXY, "");
  curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(proxy.port));
  // An empty user passes null, which clears any earlier credentials. The password is tied to the
  // user, so a password alone is never sent.
  curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxy.user.empty() ? nullptr : proxy.user.c_str());
  curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxy.user.empty() ? nullptr : proxy.password.c_str());
}

void HttpClient::SetReadTimeoutMs(long ms) {
  // Counted in whole seconds, at least one: 500 ms gives 1 and 2500 ms gives 2.
  curl_easy_setopt(curl_->handle, CURLOPT_LOW_SPEED_TIME, std::max(1L, ms / 1000));
}

void HttpClient::SetCaFile(const std::string& path) {
  curl_easy_setopt(curl_->handle, CURLOPT_CAINFO, path.c_str());
  // A null CAPATH leaves the named file as the only source of authorities.
  curl_easy_setopt(curl_->handle, CURLOPT_CAPATH, nullptr);
}

HttpResponse HttpClient::PostForm(const std::string& url, const std::string& body) {
  CURL* c = curl_->handle;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  for (const auto& h : RequestHeaders())
    if (headers) headers = curl_slist_append(headers, h.c_str());
  if (!headers) throw Error("Не удалось подготовить HTTP-клиент");
  // Runs when PostForm returns or Perform throws. It puts the handle back on the default headers
  // and GET, and only after that frees the temporary list, because curl points at that list until
  // HTTPHEADER is reset.
  struct Restore {
    CURL* c;
    curl_slist* headers;
    curl_slist* normal;
    ~Restore() {
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, normal);
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
      curl_slist_free_all(headers);
    }
  } restore{c, headers, curl_->headers};
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  // The size is set before the copy so that curl copies exactly body.size() bytes. With
  // COPYPOSTFIELDS curl keeps its own copy, so body need not outlive the call.
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.c_str());
  // get is false, so Perform keeps the POST method set up here.
  return Perform(url, false);
}

HttpResponse HttpClient::Get(const std::string& url) { return Perform(url, true); }

// The response fields are bound again on each call because the callbacks write straight into this
// call's local response.
HttpResponse HttpClient::Perform(const std::string& url, bool get) {
  CURL* c = curl_->handle;
  HttpResponse response;
  // curl fills this buffer on failure. It starts zeroed, so if curl leaves it empty the message
  // falls back to curl_easy_strerror.
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  if (get) curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &response.contentEncoding);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  CURLcode code = curl_easy_perform(c);
  // The buffer lives on this stack frame; unbinding it stops curl from writing into it on a later
  // call.
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  if (code != CURLE_OK) {
    std::string detail = errorText[0] ? errorText : curl_easy_strerror(code);
    switch (code) {
      // A low-speed abort also ends with this code, so a server that falls silent is reported
      // here.
      case CURLE_OPERATION_TIMEDOUT:
        throw Error(Fmt("Превышено время ожидания ответа сервера (%s)", detail.c_str()));
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
      case CURLE_COULDNT_CONNECT:
        throw Error(Fmt("Не удалось соединиться с сервером (%s)", detail.c_str()));
      default:
        throw Error(Fmt("Ошибка обмена данными с сервером (%s)", detail.c_str()));
    }
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  // Checked before decoding, so the body of an error page is never inflated.
  if (response.status >= 400) throw Error(Fmt("Сервер ответил кодом %ld", response.status));
  // contentEncoding holds only the final response's header because ReadHeader clears it at each
  // status line.
  response.body = DecodeContent(response.body, response.contentEncoding);
  return response;
}

std::string InflateGzip(std::string_view data) { return Inflate(data, 16 + MAX_WBITS, true); }

// Example: a zlib-wrapped body decodes on the first pass; a raw deflate body fails the header
// check, Error is thrown, and the second pass reads it as raw.
std::string InflateDeflate(std::string_view data) {
  try {
    return Inflate(data, MAX_WBITS, false);
  } catch (const Error&) {
    return Inflate(data, -MAX_WBITS, false);
  }
}

// Example: "gzip, deflate" splits into "gzip" and " deflate"; the trimmed "deflate" is undone
// first, then "gzip". An empty header gives no codings and returns the body unchanged.
std::string DecodeContent(std::string_view body, std::string_view contentEncoding) {
  std::string out(body);
  // Codings are listed in the order they were applied, so they come off last first.
  auto codings = SplitAny(contentEncoding, ",", true);
  for (auto it = codings.rbegin(); it != codings.rend(); ++it) {
    std::string coding = Trim(*it);
    if (coding.empty() || SameText(coding, "identity")) continue;
    if (SameText(coding, "gzip") || SameText(coding, "x-gzip"))
      out = InflateGzip(out);
    else if (SameText(coding, "deflate"))
      out = InflateDeflate(out);
    else
      throw Error(Fmt("Неизвестное сжатие ответа сервера: %s", coding.c_str()));
  }
  return out;
}

}  // namespace px
