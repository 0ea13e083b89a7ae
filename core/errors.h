// Errors of the engine. Every failure that reaches a person is an Error whose
// text is already in the system's own words; "\r\r" marks a paragraph break.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace px {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// An operation that failed: "<operation message>\r\r<cause>", the form every
// error box of the program uses.
Error OperationError(std::string_view operationMessage, std::string_view cause);

// The outcome of an engine operation: the failure that ended it, if any, and
// the warnings met on the way, each in the system's words. Stores and loaders
// return it and never talk to a person; the frame decides whether it becomes
// a box, an exit code or an exception. Class-wide nodiscard, so no caller
// drops a failure unseen.
class [[nodiscard]] Status {
 public:
  enum class Kind { Error, Warning };
  struct Notice {
    Kind kind;
    std::string caption;  // a warning's caption, empty for "Внимание!"; an error's is "Ошибка"
    std::string text;
  };

  Status() = default;
  static Status Failed(std::string text) {
    Status s;
    s.Fail(std::move(text));
    return s;
  }
  // "<operation message>\r\r<cause>", as OperationError.
  static Status Failed(std::string_view operationMessage, std::string_view cause) {
    return Failed(OperationError(operationMessage, cause).what());
  }
  static Status Warned(std::string caption, std::string text) {
    Status s;
    s.Warn(std::move(caption), std::move(text));
    return s;
  }

  // No error among the notices (warnings may be).
  bool ok() const { return errors_ == 0; }
  void Fail(std::string text) {
    notices_.push_back({Kind::Error, "", std::move(text)});
    ++errors_;
  }
  // An error box for a part that failed while the work went on past it: the
  // operation itself still succeeds.
  void TellError(std::string text) { notices_.push_back({Kind::Error, "", std::move(text)}); }
  void Warn(std::string caption, std::string text) {
    notices_.push_back({Kind::Warning, std::move(caption), std::move(text)});
  }
  // Takes over another's notices, in order: an operation made of several.
  Status& Add(Status other) {
    for (Notice& n : other.notices_) notices_.push_back(std::move(n));
    errors_ += other.errors_;
    return *this;
  }
  const std::vector<Notice>& Notices() const { return notices_; }
  // For callers that have no person to tell (benchmarks, scratch work): a
  // failure becomes the Error it describes.
  void OrThrow() const {
    if (!ok()) throw Error(ErrorText());
  }
  // The first error's text; empty when ok.
  std::string ErrorText() const {
    for (const Notice& n : notices_)
      if (n.kind == Kind::Error) return n.text;
    return {};
  }

 private:
  std::vector<Notice> notices_;
  int errors_ = 0;
};

// Text of an error for a terminal or a plain-text log: "\r" becomes a newline.
std::string PlainText(std::string_view message);

}  // namespace px
