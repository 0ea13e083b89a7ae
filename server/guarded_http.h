// The HTTP library's server with each connection served by our own loop, so
// that a stranger holds no more than the limits give him: a cap on the
// connections of one address, a deadline on every wait, a ceiling on the
// bytes of a request's head and body, and TLS when asked for. Routing,
// parsing and answers stay the library's.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace px {

struct ServerLimits {
  // Connections of one address served at once; 0: no cap (behind a proxy,
  // where every client has the proxy's address).
  int perAddress = 32;
  // Threads serving connections; more than perAddress, so one address
  // cannot take them all.
  int threads = 128;
  // Waiting for a request's first byte, the first or the next on a connection.
  std::chrono::milliseconds idle{5000};
  // From the first byte (or the TLS handshake) to the end of the headers.
  std::chrono::milliseconds head{10000};
  // A body or an answer must keep up this rate on top of `head`.
  size_t minBytesPerSecond = 64 << 10;
  // Request line and headers together.
  size_t maxHead = 64 << 10;
  // A body as the handler gets it, after any Content-Encoding is undone.
  size_t maxBody = 8 << 20;
  // The bodies of all requests in flight together.
  size_t bodyBudget = 128 << 20;
  int keepAliveRequests = 8;
};

// What the serving thread knows of the request in hand; handlers reach it
// through Current().
struct Exchange {
  std::chrono::steady_clock::time_point start;
  std::string peer;           // the client's address
  std::string coding = "-";   // of the answer
  std::string result;         // for the log
  std::string account = "-";
  size_t bodyBytes = 0;
  bool close = false;         // the connection ends after this answer

  // The request's body and answer may take this long beyond now.
  void AllowTransfer(size_t bytes);
  // The wire bytes this request may still bring in.
  void AllowBody(size_t bytes);

  // Set by the serving loop.
  class Connection* connection = nullptr;
  const struct ServerLimits* limits = nullptr;
};

class GuardedHttp : public httplib::Server {
 public:
  explicit GuardedHttp(const ServerLimits& limits);
  ~GuardedHttp() override;
  GuardedHttp(const GuardedHttp&) = delete;
  GuardedHttp& operator=(const GuardedHttp&) = delete;

  // Serves HTTPS from now on. Throws Error when the files do not load.
  void UseTls(const std::string& certFile, const std::string& keyFile);
  bool Tls() const { return tls_ != nullptr; }

  // A longer queue of connections waiting to be accepted than the library's.
  void WidenBacklog();
  // Wakes every wait and ends the connections; then stop() ends the listener.
  void Halt();

  // Serves one accepted connection on the calling thread and closes it.
  void Serve(int fd);

  // Called for a connection refused over the cap, with its address.
  std::function<void(const std::string&)> onRefused;
  // Called after each answer is sent. An answer of 400 or above ends its
  // connection: the rest of what the client sent is not a request.
  void SetLog(std::function<void(const httplib::Request&, const httplib::Response&, Exchange&)> log);

  const ServerLimits& Limits() const { return limits_; }
  // The request in hand on this thread; null outside a request.
  static Exchange* Current();

  // Reserves body bytes against the budget; false when it is spent.
  bool ReserveBody(size_t bytes);
  void ReleaseBody(size_t bytes);

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool Admit(const std::string& address);
  void Leave(const std::string& address);

  ServerLimits limits_;
  struct ssl_ctx_st* tls_ = nullptr;
  int wake_ = -1;  // an eventfd, readable once Halt is called
  std::atomic<bool> halted_{false};
  std::atomic<size_t> bodies_{0};
  std::mutex mutex_;
  std::map<std::string, int> open_;  // guarded by mutex_
};

}  // namespace px
