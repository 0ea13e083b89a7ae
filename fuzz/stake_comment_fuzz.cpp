// Texts stored in the stakes and archive files, read back for the window: a
// stake's comment split into its line, variant, comment and description, and
// a stored date turned the way a Russian reader reads it. A file may hold
// anything there.
#include <string>

#include "core/dates.h"
#include "fuzz/fuzz_support.h"
#include "scenario/variants.h"

using namespace px;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::AsText(data, size));
  if (const auto parts = ParseStakeComment(text)) {
    if (parts->line < 0 || parts->variant < 0) __builtin_trap();
    // What was read writes back to a comment that reads the same, when it
    // is short enough to be stored whole.
    const std::string again = StakeComment(parts->line, parts->variant, parts->comment, parts->description);
    if (again.size() < 200 && parts->description.find(" @ ") == std::string::npos) {
      const auto back = ParseStakeComment(again);
      if (!back || back->line != parts->line || back->variant != parts->variant ||
          back->description != parts->description)
        __builtin_trap();
    }
  }
  // Reordered, never longer or shorter: nothing is lost or made up.
  if (ReaderDate(text).size() != text.size()) __builtin_trap();
  return 0;
}
