// What each statistic method counts, in words a newcomer can learn from:
// one section per help code, kept as text beside the families
// (stats/families/descriptions/*.txt) and built into the program.
//
// A section is "[CODE]" followed by paragraphs separated by blank lines: a
// one-sentence summary, then "Значения:", "Пример:", "Применение:" and
// "Настройки:". Inside the example, lines
//   Проверка POS3: 1 2 3 4 5 / 3 7 12 25 33 = 12
// name draws (oldest first) and the values the newest one gives in the
// table over it alone; they are not shown, and a test rebuilds them.
#pragma once

#include <string>
#include <vector>

#include "core/arith.h"

namespace px {

class TStatList;


struct DescriptionCheck {
  std::string code;                   // the method's own code (POS3)
  std::vector<Combination> draws;     // oldest first
  std::vector<std::string> values;    // the "Значение" texts; empty for "-"
  int line = 0;                       // in the whole text, for a failing test
};

struct MethodDescription {
  std::string helpCode;                 // NUMS, POSx
  std::vector<std::string> paragraphs;  // the summary first; lines joined by a blank
  std::vector<DescriptionCheck> checks;
  int line = 0;  // of the section's header
  const std::string& Summary() const { return paragraphs.front(); }
};

// Reads sections as above; throws Error naming the line of anything else
// (an unknown paragraph order, a malformed check, a section twice).
std::vector<MethodDescription> ParseMethodDescriptions(const std::string& text);

// The built-in descriptions, read once.
const std::vector<MethodDescription>& MethodDescriptions();
// The description of a method of the registry; null when it has none.
const MethodDescription* DescriptionOf(const TStatList& registry, int method);

// The paragraphs every section has, in their order, after the summary.
const std::vector<std::string>& DescriptionHeadings();

// Everything a person reads about one method, as plain text: code, title,
// the description, its group, whether it has a graph and a full set, and
// what the newest draw of the registry's archive gives (when there is one).
std::string DescribeMethod(const TStatList& registry, int method);
// The "Значение" texts of the rows the newest draw of the registry's archive
// counts in the table over it alone, in the table's order.
std::vector<std::string> NewestDrawValues(const TStatList& registry, int method);
// The first sentence, for a tooltip; empty when the method has none.
std::string MethodSummary(const TStatList& registry, int method);

}  // namespace px
