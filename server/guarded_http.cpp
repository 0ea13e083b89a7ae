/*
 * Replaces the library's per-connection processing. process_and_close_socket hands each accepted
 * socket to Serve, which counts it against its address, optionally runs the TLS handshake, and
 * loops over requests on a Connection passed to the library's process_request. Connection bounds
 * every poll by a deadline and by the eventfd that Halt wakes, and bounds reading by an allowance
 * of bytes. Serve resets both before each request, and handlers widen them through the
 * thread-local Exchange. ReserveBody and ReleaseBody keep an atomic total of in-flight body bytes
 * against bodyBudget.
 */
#include "server/guarded_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "core/errors.h"
#include "core/text.h"

namespace px {

using Clock = std::chrono::steady_clock;

namespace {

// Set only around process_request, so handlers and the logger on this thread see their own
// request.
thread_local Exchange* current = nullptr;

// Returns "?" when the lookup fails or the family is neither IPv4 nor IPv6; the port is left
// untouched then.
std::string AddressOf(int fd, bool peer, int* port = nullptr) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  if ((peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
            : getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len)) != 0)
    return "?";
  char text[INET6_ADDRSTRLEN] = "?";
  if (a.ss_family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&a);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    if (port) *port = ntohs(in->sin_port);
  } else if (a.ss_family == AF_INET6) {
    auto* in = reinterpret_cast<sockaddr_in6*>(&a);
    inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    if (port) *port = ntohs(in->sin6_port);
  }
  return text;
}

}  // namespace

// One accepted socket as the library's stream. Every wait ends at the
// deadline or at Halt; reading stops at the allowance, so neither a slow
// nor an endless sender holds the thread or the memory past the limits.
class Connection final : public httplib::Stream {
 public:
  Connection(int fd, SSL* ssl, int wake, const std::string& peer)
      : fd_(fd), ssl_(ssl), wake_(wake), peer_(peer) {}

  Clock::time_point deadline;
  // Received bytes this request may still take; at zero, read reports -1 once the buffer is empty.
  size_t allowance = 0;

  // Decrypted bytes held inside OpenSSL are invisible to poll, so they count as buffered.
  bool Buffered() const { return pos_ < len_ || (ssl_ && SSL_pending(ssl_) > 0); }

  // Until the socket is ready for `events`; false at the deadline or a halt.
  bool Wait(short events) const {
    // Polls in slices of at most 1 s, recomputing what is left each time, so EINTR and timeouts
    // never extend the deadline. For example, 2500 ms left polls 1000, 1000, then 500. A readable
    // wake_ returns false; any event on the socket, including an error, returns true.
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p[2] = {{fd_, events, 0}, {wake_, POLLIN, 0}};
      int n = ::poll(p, 2, int(std::min<long long>(left, 1000)));
      if (n < 0 && errno != EINTR) return false;
      if (n > 0) return !(p[1].revents & POLLIN) && p[0].revents != 0;
    }
  }

  bool Handshake() {
    for (;;) {
      int r = SSL_accept(ssl_);
      if (r == 1) return true;
      if (!WaitFor(SSL_get_error(ssl_, r))) return false;
    }
  }

  bool is_readable() const override { return Buffered() || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  // Refills only when the buffer is empty, taking at most the allowance. An allowance of 100
  // therefore lets at most 100 received (under TLS, decrypted) bytes through, then read returns
  // -1.
  ssize_t read(char* ptr, size_t size) override {
    if (pos_ == len_) {
      pos_ = len_ = 0;
      if (allowance == 0) return -1;
      ssize_t n = Receive(buffer_, std::min(sizeof buffer_, allowance));
      if (n <= 0) return n;
      allowance -= size_t(n);
      len_ = size_t(n);
    }
    size_t n = std::min(size, len_ - pos_);
    std::memcpy(ptr, buffer_ + pos_, n);
    pos_ += n;
    return ssize_t(n);
  }

  // May return fewer bytes than asked; the caller loops. Partial TLS writes are enabled in UseTls.
  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      if (ssl_) {
        size_t done = 0;
        int r = SSL_write_ex(ssl_, ptr, size, &done);
        if (r == 1) return ssize_t(done);
        if (!WaitFor(SSL_get_error(ssl_, r))) return -1;
        continue;
      }
      ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !Wait(POLLOUT)) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_;
    AddressOf(fd_, true, &port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override { ip = AddressOf(fd_, false, &port); }
  socket_t socket() const override { return fd_; }

  // Whatever the client still sends, read and dropped for a short while, so
  // that closing with unread bytes does not reset the answer away.
  void Linger() {
    if (ssl_) SSL_shutdown(ssl_);
    ::shutdown(fd_, SHUT_WR);
    deadline = std::min(deadline, Clock::now() + std::chrono::seconds(2));
    char sink[16384];
    for (size_t total = 0; total < (size_t(32) << 20);) {
      ssize_t n = ::recv(fd_, sink, sizeof sink, 0);
      if (n == 0) return;
      if (n > 0) {
        total += size_t(n);
        continue;
      }
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !Wait(POLLIN)) return;
    }
  }

 private:
  // Only want-read and want-write lead to a wait; any other SSL error ends the operation.
  bool WaitFor(int sslError) const {
    if (sslError == SSL_ERROR_WANT_READ) return Wait(POLLIN);
    if (sslError == SSL_ERROR_WANT_WRITE) return Wait(POLLOUT);
    return false;
  }

  // Returns 0 on an orderly close (TCP end or TLS close_notify) and -1 on an error, the deadline
  // or a halt.
  ssize_t Receive(char* p, size_t n) {
    for (;;) {
      if (ssl_) {
        size_t done = 0;
        int r = SSL_read_ex(ssl_, p, n, &done);
        if (r == 1) return ssize_t(done);
        int e = SSL_get_error(ssl_, r);
        if (e == SSL_ERROR_ZERO_RETURN) return 0;
        if (!WaitFor(e)) return -1;
        continue;
      }
      ssize_t got = ::recv(fd_, p, n, 0);
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !Wait(POLLIN)) return -1;
    }
  }

  int fd_;
  SSL* ssl_;
  int wake_;
  std::string peer_;
  char buffer_[16384];
  size_t pos_ = 0, len_ = 0;
};

void Exchange::AllowTransfer(size_t bytes) {
  if (!connection || !limits) return;
  // The rate divisor is clamped to 1. For example, 640 KiB at 64 KiB/s is 10000 ms, plus head 10
  // s, so 20 s from now. The deadline only ever moves later.
  const auto wanted = Clock::now() + limits->head +
                      std::chrono::milliseconds(uint64_t(bytes) * 1000 / std::max<size_t>(1, limits->minBytesPerSecond));
  connection->deadline = std::max(connection->deadline, wanted);
}

void Exchange::AllowBody(size_t bytes) {
  // Replaces the allowance; it does not add to it.
  if (connection) connection->allowance = bytes;
}

void GuardedHttp::SetLog(std::function<void(const httplib::Request&, const httplib::Response&, Exchange&)> log) {
  set_logger([log = std::move(log)](const httplib::Request& req, const httplib::Response& res) {
    Exchange* x = current;
    if (!x) return;
    // Any answer of 400 or above marks the connection for closing; Serve then ends it and lingers.
    if (res.status >= 400) x->close = true;
    if (log) log(req, res, *x);
  });
}

GuardedHttp::GuardedHttp(const ServerLimits& limits) : limits_(limits) {
  // SIGPIPE is ignored process-wide, so a write to a closed peer returns an error.
  std::signal(SIGPIPE, SIG_IGN);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) throw Error("Не удалось подготовить сервер");
  // The pool is at least perAddress+1, so one address cannot fill it. For example, perAddress 200
  // gives 201 threads.
  const size_t threads = size_t(std::max(limits_.threads, limits_.perAddress + 1));
  new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  set_payload_max_length(limits_.maxBody);
  // Error answers get Connection: close. Returning Unhandled keeps the library's own error body.
  set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    res.set_header("Connection", "close");
    return HandlerResponse::Unhandled;
  }));
}

GuardedHttp::~GuardedHttp() {
  if (tls_) SSL_CTX_free(tls_);
  ::close(wake_);
}

void GuardedHttp::UseTls(const std::string& certFile, const std::string& keyFile) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) throw Error("Не удалось подготовить TLS");
  // TLS 1.2 at least, no renegotiation. The moving-buffer mode lets a retried write come from a
  // different pointer.
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1) {
    char text[256] = "";
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    // On any load failure the new context is freed and the first OpenSSL error is reported; an
    // earlier context stays in use.
    SSL_CTX_free(ctx);
    throw Error(Fmt("Не удалось загрузить сертификат \"%s\" и ключ \"%s\": %s", certFile.c_str(), keyFile.c_str(),
                    text));
  }
  if (tls_) SSL_CTX_free(tls_);
  tls_ = ctx;
}

void GuardedHttp::WidenBacklog() {
  // Calls listen again on the library's already-bound socket, only to raise the queue length.
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, 1024);
}

void GuardedHttp::Halt() {
  // Only an atomic store and an eventfd write, so it can run in a signal handler. The eventfd is
  // never read, so every later Wait also returns false.
  halted_ = true;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);  // async-signal-safe
}

Exchange* GuardedHttp::Current() { return current; }

bool GuardedHttp::ReserveBody(size_t bytes) {
  // Adds first, then undoes on overflow, so concurrent callers may briefly see a higher total and
  // be refused. For example, with 127 MiB in flight and a 128 MiB budget, a 2 MiB chunk is refused
  // and the total restored.
  if (bodies_.fetch_add(bytes) + bytes <= limits_.bodyBudget) return true;
  bodies_.fetch_sub(bytes);
  return false;
}

void GuardedHttp::ReleaseBody(size_t bytes) { bodies_.fetch_sub(bytes); }

bool GuardedHttp::Admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  int& n = open_[address];
  // perAddress 0 means no cap. An entry that the lookup just created is removed on refusal, so the
  // map holds only addresses with open connections.
  if (limits_.perAddress > 0 && n >= limits_.perAddress) {
    if (n == 0) open_.erase(address);
    return false;
  }
  ++n;
  return true;
}

void GuardedHttp::Leave(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (--open_[address] <= 0) open_.erase(address);
}

bool GuardedHttp::process_and_close_socket(socket_t sock) {
  Serve(sock);
  return true;
}

void GuardedHttp::Serve(int fd) {
  const std::string peer = AddressOf(fd, true);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (!Admit(peer)) {
    // Under TLS nothing is written, as no handshake has taken place.
    if (!tls_) {
      static constexpr char kBusy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      [[maybe_unused]] ssize_t n = ::send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::close(fd);
    if (onRefused) onRefused(peer);
    return;
  }
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_);
    if (ssl && SSL_set_fd(ssl, fd) != 1) {
      SSL_free(ssl);
      ssl = nullptr;
    }
  }
  {
    Connection c(fd, ssl, wake_, peer);
    c.deadline = Clock::now() + limits_.head;
    // With TLS configured, a failed SSL_new or handshake serves no request. The head deadline set
    // just above bounds the handshake.
    bool open = !tls_ || (ssl && c.Handshake());
    bool linger = false;
    for (int i = 0; open && i < limits_.keepAliveRequests && !halted_; ++i) {
      // Bytes of a pipelined request already buffered skip the idle wait.
      if (!c.Buffered()) {
        c.deadline = Clock::now() + limits_.idle;
        if (!c.Wait(POLLIN)) break;
      }
      Exchange x;
      x.connection = &c;
      x.limits = &limits_;
      x.peer = peer;
      x.start = Clock::now();
      c.deadline = x.start + limits_.head;
      // The head gets its own deadline and a maxHead allowance; withBody raises both for a body.
      c.allowance = limits_.maxHead;
      current = &x;
      bool closed = false;
      // Tells the library that this answer closes the connection.
      const bool last = i + 1 == limits_.keepAliveRequests;
      const bool ok = process_request(c, last, closed, nullptr);
      current = nullptr;
      if (!ok || closed || x.close) {
        // Lingers only after an answered request marked for closing, so unread request bytes do
        // not reset the answer away.
        linger = ok && x.close;
        break;
      }
    }
    if (linger) c.Linger();
  }
  if (ssl) SSL_free(ssl);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  // The address's count is released only after the socket is closed.
  Leave(peer);
}

}  // namespace px
