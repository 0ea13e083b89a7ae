// A table that `evaluate` printed, as `evaluate-merge` reads it back from
// files that may come from anywhere; what it reads must print again and
// read back to the same rows.
#include "fuzz/fuzz_support.h"
#include "scenario/evaluate.h"

using namespace px;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  try {
    const std::vector<EvaluationRow> rows = ParseEvaluationTable(text);
    std::string again;
    for (const auto& row : EvaluationTable(rows)) {
      for (size_t i = 0; i < row.size(); ++i) again += (i ? "\t" : "") + row[i];
      again += '\n';
    }
    std::string titled;
    for (const std::string& t : EvaluationTitles()) titled += (titled.empty() ? "" : "\t") + t;
    if (ParseEvaluationTable(titled + "\n" + again).size() != rows.size()) __builtin_trap();
  } catch (const Error&) {
  }
  return 0;
}
