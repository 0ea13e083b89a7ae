/*
 * Puts the catalogue's three POST paths and a version announcement onto a GuardedHttp server. Each
 * request's decoded form goes to HandleCatalogueRequest under one mutex over the store. A POST
 * with a body first passes through withBody, which reads the body under the per-request ceiling
 * and the shared body budget, then calls the same handler as a bodiless POST. The answer is
 * gzipped here when the client accepts it, and the result, coding and account are recorded on the
 * thread's Exchange, so the SetLog callback can write one tab-separated line per request. A
 * pre-routing handler answers every other method and path before any body is read.
 */
#include "server/catalogue_server.h"

#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "catalogue/codec.h"
#include "catalogue/service.h"
#include "catalogue/store.h"
#include "core/errors.h"
#include "core/text.h"

namespace px {
namespace {

// Only the first gzip entry in Accept-Encoding decides, compared through SameText. For example,
// "br, gzip;q=0.5" gives true, "gzip;q=0" gives false, and a missing header gives false.
bool AcceptsGzip(const httplib::Request& req) {
  for (const std::string& part : SplitAny(req.get_header_value("Accept-Encoding"), ",", true)) {
    std::string coding = Trim(part.substr(0, part.find(';')));
    if (!SameText(coding, "gzip")) continue;
    auto q = part.find("q=");
    return q == std::string::npos || Trim(part.substr(q + 2)) != "0";
  }
  return false;
}

// Compresses in one call: the buffer is sized by deflateBound, so a single Z_FINISH must reach
// Z_STREAM_END. windowBits 15+16 makes zlib write a gzip header and trailer. Throws Error when
// either step fails.
std::string Gzip(const std::string& data) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw Error("gzip");
  std::string out(deflateBound(&zs, uLong(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = uInt(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw Error("gzip");
  return out;
}

std::string NowText() {
  return UtcTimeText(std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count());
}

// A log field from what a client sent: one line, no tabs, bounded.
std::string LogField(std::string_view text, size_t limit = 300) {
  // Control bytes and DEL become spaces, so a client's text cannot start a new log line or add a
  // tab column. An empty field becomes "-", so every column stays present.
  std::string out(text.substr(0, limit));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out.empty() ? "-" : out;
}

// The same text becomes the Exchange's result, so the log line records why the request was
// refused.
void Refuse(httplib::Response& res, int status, const char* text) {
  if (Exchange* x = GuardedHttp::Current()) x->result = text;
  res.status = status;
  res.set_header("Connection", "close");
  res.set_content(text, "text/plain; charset=utf-8");
}

// Content-Length as sent; nullopt when absent or not a number.
std::optional<size_t> DeclaredLength(const httplib::Request& req) {
  // Only plain digits count, at most 19 of them, so strtoull cannot overflow. "+5", "-1" and "1e3"
  // all give nullopt.
  if (!req.has_header("Content-Length")) return std::nullopt;
  const std::string v = Trim(req.get_header_value("Content-Length"));
  if (v.empty() || v.size() > 19 || v.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return size_t(std::strtoull(v.c_str(), nullptr, 10));
}

}  // namespace

ServerLimits CatalogueServerLimits() {
  ServerLimits limits;
  limits.maxBody = kCatalogueMaxRequest;
  return limits;
}

// The store opens first; if it throws, no server is built.
CatalogueServer::CatalogueServer(const std::string& dbPath, std::ostream& log, const ServerLimits& limits)
    : store_(std::make_unique<CatalogueStore>(dbPath)), http_(std::make_unique<GuardedHttp>(limits)), log_(log) {
  now_ = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  // The store is used under mutex_, so catalogue requests run one at a time. Compression and the
  // Exchange updates happen after the lock is released.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    std::string summary;
    std::string body;
    int32_t account = 0;
    {
      std::lock_guard lock(mutex_);
      CatalogueReply reply = HandleCatalogueRequest(*store_, {req.path, ParseFormBody(req.body), now_(), req.remote_addr});
      body = std::move(reply.body);
      summary = std::move(reply.summary);
      account = reply.account;
    }
    const bool gzip = AcceptsGzip(req);
    // The body is compressed here, not by the HTTP library, so the coding is the one this log names;
    // an opaque type keeps the library from compressing it again.
    if (gzip) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(Gzip(body), "application/octet-stream");
    } else {
      res.set_content(body, "application/octet-stream");
    }
    if (Exchange* x = GuardedHttp::Current()) {
      x->coding = gzip ? "gzip" : "identity";
      x->result = std::move(summary);
      // The log shows "-" for the account unless the reply names a positive one.
      if (account > 0) x->account = std::to_string(account);
      // Extends the send deadline to head plus the answer size at minBytesPerSecond. For example,
      // 1 MiB at 64 KiB/s adds 16 s beyond head.
      x->AllowTransfer(res.body.size());
    }
  };
  // A request with a body comes here first: the body is read through a
  // ceiling on its decoded size, so neither a long form nor a compressed
  // bomb takes more memory than the ceiling.
  auto withBody = [this, handler](const httplib::Request& head, httplib::Response& res,
                                  const httplib::ContentReader& read) {
    Exchange* x = GuardedHttp::Current();
    const ServerLimits& limits = http_->Limits();
    if (head.is_multipart_form_data()) return Refuse(res, 415, "Тело запроса должно быть формой");
    // Refused unread: the library would read and drop a body past its ceiling.
    if (DeclaredLength(head).value_or(0) > limits.maxBody) return Refuse(res, 413, "Запрос больше допустимого");
    // Without a usable Content-Length (for example, a chunked body), the allowance and deadline
    // assume the full ceiling.
    const size_t declared = DeclaredLength(head).value_or(limits.maxBody);
    if (x) {
      // The wire allowance is the declared length plus 64 KiB of slack; reading stops once it is
      // spent.
      x->AllowBody(declared + (64 << 10));
      x->AllowTransfer(declared);
    }
    httplib::Request req = head;
    size_t reserved = 0;
    // The destructor returns every reserved byte to the shared budget on each return path,
    // including the Refuse returns and an exception from handler.
    struct Release {
      GuardedHttp& http;
      size_t& bytes;
      ~Release() { http.ReleaseBody(bytes); }
    } release{*http_, reserved};
    // One allocation up to the ceiling: a body grown by doubling would hold
    // its old and new buffers at once. Pages never written take no memory.
    req.body.reserve(head.has_header("Content-Encoding") ? limits.maxBody : std::min(declared, limits.maxBody));
    bool tooLong = false, busy = false;
    const bool whole = read([&](const char* data, size_t n) {
      // The ceiling applies to decoded bytes. Returning false stops the read and makes `whole`
      // false.
      if (req.body.size() + n > limits.maxBody) {
        tooLong = true;
        return false;
      }
      if (!http_->ReserveBody(n)) {
        busy = true;
        return false;
      }
      reserved += n;
      req.body.append(data, n);
      return true;
    });
    // The log records the decoded bytes kept, not the wire bytes.
    if (x) x->bodyBytes = req.body.size();
    if (!whole) {
      // Checked in this order, so a body over the ceiling reports 413 even if the budget was also
      // short.
      if (tooLong || res.status == 413) return Refuse(res, 413, "Запрос больше допустимого");
      if (busy) return Refuse(res, 503, "Сервер занят, повторите запрос позже");
      if (res.status == 415) return Refuse(res, 415, "Неизвестное сжатие тела запроса");
      return Refuse(res, 400, "Тело запроса не прочитано");
    }
    // The body is complete, so the connection may take no more wire bytes for this request.
    if (x) x->AllowBody(0);
    handler(req, res);
  };
  // Each path gets both overloads: the library routes a request carrying a body to the
  // ContentReader one, and any other request to handler with an empty body.
  for (const char* path : {kCatalogueListPath, kCatalogueDataPath, kCataloguePutPath}) {
    http_->Post(path, handler);
    http_->Post(path, withBody);
  }
  // Anything else is answered before its body is read: the library would read it whole, decoded.
  http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.method == "POST" &&
        (req.path == kCatalogueListPath || req.path == kCatalogueDataPath || req.path == kCataloguePutPath))
      return httplib::Server::HandlerResponse::Unhandled;
    if ((req.method == "GET" || req.method == "HEAD") && req.path == kVersionPath) {
      std::lock_guard lock(latestMutex_);
      // Until SetLatestVersion is called, the version path falls through to 404.
      if (latest_) {
        if (Exchange* x = GuardedHttp::Current()) x->result = "версия " + latest_->version;
        res.status = 200;
        res.set_content(FormatVersionAnswer(*latest_), "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    // Unknown paths get 404 for POST, GET and HEAD, and 405 for any other method. Both close the
    // connection.
    Refuse(res, req.method == "POST" || req.method == "GET" || req.method == "HEAD" ? 404 : 405, "Нет такого запроса");
    return httplib::Server::HandlerResponse::Handled;
  });
  http_->SetLog([this](const httplib::Request& req, const httplib::Response& res, Exchange& x) {
    // The elapsed time runs from the Exchange's start, set when the serving loop began this
    // request.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - x.start);
    Log(Fmt("%s\t%s\t%s\t%s %s\t%s\t%d\t%zu\t%zu\t%lld\t%s", NowText().c_str(), LogField(x.peer).c_str(),
            x.account.c_str(), LogField(req.method, 16).c_str(), LogField(req.path).c_str(), x.coding.c_str(),
            res.status, x.bodyBytes, res.body.size(), static_cast<long long>(ms.count()), LogField(x.result).c_str()));
  });
  // No request was read, so the request and size columns are dashes and zeros.
  http_->onRefused = [this](const std::string& address) {
    Log(Fmt("%s\t%s\t-\t-\t-\t503\t0\t0\t0\tсоединений с адреса больше %d", NowText().c_str(),
            LogField(address).c_str(), http_->Limits().perAddress));
  };
}

CatalogueServer::~CatalogueServer() { Stop(); }

void CatalogueServer::Log(const std::string& line) {
  std::lock_guard lock(logMutex_);
  log_ << line << std::endl;
}

void CatalogueServer::UseTls(const std::string& certFile, const std::string& keyFile) {
  http_->UseTls(certFile, keyFile);
}

int CatalogueServer::BindAnyPort(const std::string& host) {
  int port = http_->bind_to_any_port(host);
  // The backlog is widened only after the bind succeeded.
  if (port > 0) http_->WidenBacklog();
  return port;
}

bool CatalogueServer::Bind(const std::string& host, int port) {
  if (!http_->bind_to_port(host, port)) return false;
  http_->WidenBacklog();
  return true;
}

void CatalogueServer::Listen() { http_->listen_after_bind(); }

void CatalogueServer::Stop() {
  // Halt wakes every poll and stops the serving loops first; stop() then ends the listener.
  http_->Halt();
  http_->stop();
}

bool CatalogueServer::Running() const { return http_->is_running(); }

void CatalogueServer::ServeConnection(int fd) { http_->Serve(fd); }

bool ParseListenAddress(const std::string& text, std::string& host, int& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  auto p = ParseInt32(text.substr(colon + 1));
  if (!p || *p < 0 || *p > 65535) return false;
  host = text.substr(0, colon);
  port = *p;
  return true;
}

}  // namespace px
