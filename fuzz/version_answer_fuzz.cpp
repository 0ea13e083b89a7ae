// The update server's answer: the newest version and its notes, from a
// server that may be anyone's. What it reads must write and read back the same.
#include "catalogue/updates.h"
#include "core/errors.h"
#include "fuzz/fuzz_support.h"

using namespace px;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const VersionAnnouncement a = ParseVersionAnswer(fuzz::AsText(data, size));
    if (!CompareVersions(a.version, a.version) || ParseVersionAnswer(FormatVersionAnswer(a)) != a) __builtin_trap();
  } catch (const Error&) {
  }
  return 0;
}
