// What a client sends the catalogue server on one connection: request lines,
// headers, bodies (plain, chunked, gzip or brotli coded), several requests in
// a row. The real server serves it from one end of a socket pair over a
// store in memory, with the transport's limits made small so that a bomb
// meets its ceiling quickly.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <streambuf>

#include "server/catalogue_server.h"

using namespace px;

namespace {

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NullBuffer nothing;
  static std::ostream log(&nothing);
  ServerLimits limits = CatalogueServerLimits();
  limits.idle = limits.head = std::chrono::milliseconds(200);
  limits.maxBody = 64 << 10;
  limits.maxHead = 8 << 10;
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
  const int room = 1 << 20;
  ::setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  ::setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  for (size_t done = 0; done < size;) {
    ssize_t n = ::send(sv[1], data + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    done += size_t(n);
  }
  ::shutdown(sv[1], SHUT_WR);
  {
    CatalogueServer server(":memory:", log, limits);
    server.ServeConnection(sv[0]);
  }
  char sink[4096];
  while (::recv(sv[1], sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
  ::close(sv[1]);
  return 0;
}
