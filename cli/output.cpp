/*
 * FdBuffer is a streambuf that collects output in a fixed buffer and writes it to a file
 * descriptor with write(). It keeps the first error, and once an error is set, later output is
 * discarded instead of written. FinishOutput flushes both streams and turns a failed write into
 * kOutputFailed; only a stdout failure is also reported on err.
 */
#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/env.h"

namespace px::cli {

FdBuffer::FdBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

FdBuffer::~FdBuffer() { Drain(); }

bool FdBuffer::Drain() {
  // After an earlier error the buffer is emptied without writing, and the call reports failure.
  if (error_ != 0) {
    setp(buffer_, buffer_ + sizeof buffer_);
    return false;
  }
  const char* at = pbase();
  while (at < pptr()) {
    const ssize_t n = ::write(fd_, at, static_cast<size_t>(pptr() - at));
    // An interrupted write is retried. A write of 0 bytes counts as EIO, so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    at += n;
  }
  // The buffer is reset even after a partial write, so any unwritten bytes are dropped.
  setp(buffer_, buffer_ + sizeof buffer_);
  return error_ == 0;
}

FdBuffer::int_type FdBuffer::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  // An eof character only drains the buffer and stores nothing.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

int FdBuffer::sync() { return Drain() ? 0 : -1; }

std::streamsize FdBuffer::xsputn(const char* s, std::streamsize n) {
  if (error_ != 0) return 0;
  std::streamsize done = 0;
  while (done < n) {
    // A full buffer is drained before copying more. If the drain fails, the count returned covers
    // only what was accepted.
    if (pptr() == epptr() && !Drain()) return done;
    const std::streamsize room = epptr() - pptr(), take = std::min(room, n - done);
    std::memcpy(pptr(), s + done, static_cast<size_t>(take));
    pbump(static_cast<int>(take));
    done += take;
  }
  return done;
}

int FinishOutput(int code, std::ostream& out, const FdBuffer& outBuffer, std::ostream& err,
                 const FdBuffer& errBuffer) {
  out.flush();
  if (outBuffer.Failed()) {
    // Only a stdout failure is described on err; a stderr failure below only changes the exit
    // code.
    err << "Ошибка записи: " << SystemErrorText(outBuffer.Error()) << '\n';
    code = kOutputFailed;
  }
  err.flush();
  if (errBuffer.Failed()) code = kOutputFailed;
  return code;
}

}  // namespace px::cli
