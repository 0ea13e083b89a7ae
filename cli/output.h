// The tool's standard output and error as streams that remember why a write
// failed, so a full disk or a closed pipe ends in a non-zero exit code
// instead of a success with the results lost.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace px::cli {

// Buffered writes to a file descriptor. After a failed write the stream
// goes bad and every later write is refused; the first cause is kept.
class FdBuffer final : public std::streambuf {
 public:
  explicit FdBuffer(int fd);
  ~FdBuffer() override;
  FdBuffer(const FdBuffer&) = delete;
  FdBuffer& operator=(const FdBuffer&) = delete;

  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool Drain();

  int fd_;
  int error_ = 0;
  char buffer_[65536];
};

// Exit code 3 when the results could not be written.
inline constexpr int kOutputFailed = 3;

// Flushes both streams. A failed standard output is told on `err` as
// "Ошибка записи: <cause>" and turns the code into kOutputFailed; so does a
// failed error stream, which has nowhere left to tell it.
int FinishOutput(int code, std::ostream& out, const FdBuffer& outBuffer, std::ostream& err,
                 const FdBuffer& errBuffer);

}  // namespace px::cli
