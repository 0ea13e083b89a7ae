// The systems catalogue served over HTTP or HTTPS: the three POST requests
// over one store file, one log line per request, gzip whenever the request
// accepts it. Every client is a stranger: the transport's limits
// (server/guarded_http.h) bound what one can hold.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "catalogue/codec.h"
#include "catalogue/updates.h"
#include "server/guarded_http.h"

namespace px {

class CatalogueStore;

// A request's body, after decoding, larger than the longest system's text
// could ever be in a form.
inline constexpr size_t kCatalogueMaxRequest = kCatalogueMaxText * 2 + (1 << 20);

// The catalogue's limits: the transport's defaults with its own body ceiling.
ServerLimits CatalogueServerLimits();

class CatalogueServer {
 public:
  // Opens (or creates) the store; throws Error. Log lines go to `log`, one
  // per request, tab-separated: time (UTC), address, account, request,
  // answer coding, status, body bytes in, answer bytes out, milliseconds,
  // result. Form fields are never logged.
  CatalogueServer(const std::string& dbPath, std::ostream& log, const ServerLimits& limits = CatalogueServerLimits());
  ~CatalogueServer();

  // HTTPS instead of HTTP; before Listen. Throws Error.
  void UseTls(const std::string& certFile, const std::string& keyFile);
  // A free port of the address; 0 on failure.
  int BindAnyPort(const std::string& host);
  bool Bind(const std::string& host, int port);
  // Serves until Stop; blocks.
  void Listen();
  // Safe from a signal handler.
  void Stop();
  bool Running() const;
  CatalogueStore& Store() { return *store_; }

  // Announces the newest version of the program to GET kVersionPath
  // (catalogue/updates.h); without it that request is not found.
  void SetLatestVersion(VersionAnnouncement latest) {
    std::lock_guard lock(latestMutex_);
    latest_ = std::move(latest);
  }

  // The clock of the answers; the system's by default.
  void SetClock(std::function<int64_t()> now) { now_ = std::move(now); }

  // Serves one connected socket on this thread and closes it (the fuzz target's way in).
  void ServeConnection(int fd);

  // Runs `read` under the log's lock: a request's line is written from its
  // serving thread after the answer has gone out.
  void WithLog(const std::function<void()>& read) {
    std::lock_guard lock(logMutex_);
    read();
  }

 private:
  void Log(const std::string& line);

  std::unique_ptr<CatalogueStore> store_;
  std::unique_ptr<GuardedHttp> http_;
  std::ostream& log_;
  std::mutex mutex_;      // the store
  std::mutex logMutex_;   // the log
  std::function<int64_t()> now_;
  std::mutex latestMutex_;
  std::optional<VersionAnnouncement> latest_;
};

// "ADDR:PORT" taken apart; false for anything else.
bool ParseListenAddress(const std::string& text, std::string& host, int& port);

}  // namespace px
