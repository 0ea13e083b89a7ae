#include <ostream>

#include "cli/cli.h"
#include "cli/output.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  px::cli::FdBuffer outBuffer(1), errBuffer(2);
  std::ostream out(&outBuffer), err(&errBuffer);
  // Progress and messages show as they happen, as on std::cerr.
  err << std::unitbuf;
  const int code = px::cli::Run(args, out, err);
  return px::cli::FinishOutput(code, out, outBuffer, err, errBuffer);
}
