/*
 * Parses the built-in method descriptions into checked sections and turns them into text about a
 * registry's methods. ParseMethodDescriptions walks the text one line at a time, opening a section
 * at each "[CODE]" header, joining lines into paragraphs and reading "Проверка" lines with
 * ParseCheck; Finish validates a section's paragraph layout once the next header or the end of the
 * text arrives. MethodDescriptions parses every embedded file once and keeps the result for the
 * life of the program, so DescriptionOf can return pointers into it. DescribeMethod and
 * NewestDrawValues add what the registry and its draw archive give, running the statistics table
 * over the newest draw alone.
 */
#include "stats/method_descriptions.h"

#include <algorithm>
#include <set>

#include "core/archive.h"
#include "core/embedded_text.h"
#include "core/errors.h"
#include "core/text.h"
#include "stats/stat_list.h"
#include "stats/stat_table.h"

namespace px {

// The files of stats/families/descriptions, built in.
extern const EmbeddedText kMethodDescriptionFiles[];
extern const size_t kMethodDescriptionFilesCount;

namespace {

// Marks a check line; its size in bytes is also where ParseCheck starts to read the code, because
// the line begins with this word.
constexpr std::string_view kCheck = "Проверка";

// The parts of text between separators, each trimmed; empty ones kept.
std::vector<std::string> TrimmedParts(std::string_view text, char separator) {
  // The false keeps empty parts, so "a;;b" gives three parts, the middle one empty.
  std::vector<std::string> parts = SplitAny(text, std::string_view(&separator, 1), false);
  // Guarantees at least one part, so an empty text still yields one empty string rather than
  // nothing.
  if (parts.empty()) parts.emplace_back();
  for (std::string& p : parts) p = Trim(p);
  return parts;
}

// Only ASCII letters, digits, '+' and '-' may appear in a section or check code.
bool IsCodeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-';
}

// "Проверка POS3: 1 2 3 4 5 / 3 7 12 25 33 = 1:3"
DescriptionCheck ParseCheck(std::string_view line, const std::string& helpCode) {
  // For the example above: code "POS3", two draws in their written order, and values {"1:3"}.
  DescriptionCheck check;
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) throw Error("после слова \"Проверка\" нет двоеточия");
  // The code is whatever lies between the word and the first colon; an empty one falls back to the
  // section's own help code, so "Проверка: ..." inside [NUMS] checks NUMS.
  check.code = Trim(line.substr(kCheck.size(), colon - kCheck.size()));
  if (check.code.empty()) check.code = helpCode;
  if (!std::all_of(check.code.begin(), check.code.end(), IsCodeChar)) throw Error("неверный код метода проверки");
  const std::string_view rest = line.substr(colon + 1);
  const size_t equals = rest.find('=');
  if (equals == std::string_view::npos) throw Error("в проверке нет знака \"=\"");
  // Draws are separated by '/' and each must hold exactly kDrawSize numbers split on spaces or
  // tabs, all distinct and within 1..kNumbers.
  for (const std::string& draw : TrimmedParts(rest.substr(0, equals), '/')) {
    Combination c{};
    const std::vector<std::string> numbers = SplitAny(draw, " \t", true);
    if (numbers.size() != size_t(kDrawSize)) throw Error(Fmt("тираж \"%s\" не из пяти чисел", draw.c_str()));
    for (size_t k = 0; k < numbers.size(); ++k) {
      const std::optional<int32_t> n = ParseInt32(numbers[k]);
      if (!n || *n < 1 || *n > kNumbers) throw Error(Fmt("число \"%s\" вне 1..%d", numbers[k].c_str(), kNumbers));
      // c starts zeroed and numbers are at least 1, so only numbers already placed in this draw
      // can match.
      if (Contains(*n, c)) throw Error(Fmt("число %d в тираже дважды", *n));
      c[k] = uint8_t(*n);
    }
    check.draws.push_back(c);
  }
  // The limit is checked after all draws are read, so a bad number in the thirteenth draw is
  // reported before the count.
  if (check.draws.size() > 12) throw Error("в проверке больше 12 тиражей");
  const std::string values = Trim(rest.substr(equals + 1));
  // "-" stands for no values and leaves values empty; otherwise ';' splits them, so "1:3; 2:4"
  // gives {"1:3", "2:4"}.
  if (values.empty()) throw Error("после знака \"=\" нет значений (для их отсутствия пишется \"-\")");
  if (values != "-") check.values = TrimmedParts(values, ';');
  return check;
}

// A section's faults name its header's line.
void Finish(const MethodDescription& d) {
  // Errors here start with "строка " and the header's line, so the catch in
  // ParseMethodDescriptions passes them on without adding the current line.
  const int line = d.line;
  const auto& headings = DescriptionHeadings();
  // A complete section has the summary plus one paragraph per heading: five with the four
  // headings.
  if (d.paragraphs.size() != headings.size() + 1)
    throw Error(Fmt("строка %d: в разделе [%s] абзацев %zu, а нужно %zu", line, d.helpCode.c_str(),
                    d.paragraphs.size(), headings.size() + 1));
  // Paragraph k+1 must begin with heading k, so the order is fixed; the message counts paragraphs
  // from 1, hence k + 2.
  for (size_t k = 0; k < headings.size(); ++k)
    if (!d.paragraphs[k + 1].starts_with(headings[k]))
      throw Error(Fmt("строка %d: абзац %zu раздела [%s] должен начинаться словами \"%s\"", line, k + 2,
                      d.helpCode.c_str(), headings[k].c_str()));
  // A first paragraph that begins with a heading means the summary itself was left out.
  for (const std::string& h : headings)
    if (d.paragraphs[0].starts_with(h))
      throw Error(Fmt("строка %d: в разделе [%s] нет краткого описания", line, d.helpCode.c_str()));
}

}  // namespace

const std::vector<std::string>& DescriptionHeadings() {
  // The order here is the order Finish demands; ParseMethodDescriptions also relies on the third
  // paragraph being "Пример:".
  static const std::vector<std::string> headings = {"Значения:", "Пример:", "Применение:", "Настройки:"};
  return headings;
}

// number counts lines from 1. Because the loop runs while from <= size, a text ending in '\n' gets
// one last empty line, and an empty text is read as a single empty line with no sections.
std::vector<MethodDescription> ParseMethodDescriptions(const std::string& text) {
  std::vector<MethodDescription> out;
  std::set<std::string> seen;
  bool inParagraph = false;
  int number = 0;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(from, end - from));
    from = end + 1;
    ++number;
    try {
      if (!line.empty() && line[0] == '#') continue;
      // A header needs at least one character between the brackets; "[]" is treated as ordinary
      // text.
      if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
        const std::string code = line.substr(1, line.size() - 2);
        if (!std::all_of(code.begin(), code.end(), IsCodeChar)) throw Error("неверный код раздела");
        // seen spans the whole text, so a code repeated anywhere in one file is rejected; separate
        // files are not compared with each other.
        if (!seen.insert(code).second) throw Error(Fmt("раздел [%s] уже был", code.c_str()));
        // The section before is checked only here or at the end, so its faults surface when the
        // next header is read.
        if (!out.empty()) Finish(out.back());
        out.push_back(MethodDescription{code, {}, {}, number});
        inParagraph = false;
        continue;
      }
      // A blank line ends the paragraph, and the next text line starts a new one.
      if (line.empty()) {
        inParagraph = false;
        continue;
      }
      if (out.empty()) throw Error("текст до первого раздела");
      MethodDescription& d = out.back();
      if (line.starts_with(kCheck)) {
        // A check is accepted only while the third paragraph ("Пример:") is still open; after a
        // blank line, or in any other paragraph, it is an error. Check lines are never joined into
        // paragraph text.
        if (!inParagraph || d.paragraphs.size() != 3) throw Error("проверка стоит не в абзаце \"Пример:\"");
        d.checks.push_back(ParseCheck(line, d.helpCode));
        d.checks.back().line = number;
        continue;
      }
      // Continuation lines are joined with a single space.
      if (inParagraph) {
        d.paragraphs.back() += ' ';
        d.paragraphs.back() += line;
      } else {
        d.paragraphs.push_back(line);
        inParagraph = true;
      }
    } catch (const Error& e) {
      // Messages that already carry a line number, from Finish, keep it; all others receive the
      // current line.
      if (std::string_view(e.what()).starts_with("строка ")) throw;
      throw Error(Fmt("строка %d: %s", number, e.what()));
    }
  }
  // The last section has no following header, so it is checked here.
  if (!out.empty()) Finish(out.back());
  return out;
}

const std::vector<MethodDescription>& MethodDescriptions() {
  // The list is built on first call; if a file fails to parse, the exception leaves the static
  // uninitialised, and the next call tries again.
  static const std::vector<MethodDescription> all = [] {
    std::vector<MethodDescription> list;
    for (size_t f = 0; f < kMethodDescriptionFilesCount; ++f) {
      std::vector<MethodDescription> part;
      try {
        part = ParseMethodDescriptions(kMethodDescriptionFiles[f].text);
      } catch (const Error& e) {
        // Prefixes the file's name, for example "Описания методов (name), строка 12: ...".
        throw Error(Fmt("Описания методов (%s), %s", kMethodDescriptionFiles[f].name, e.what()));
      }
      for (MethodDescription& d : part) list.push_back(std::move(d));
    }
    return list;
  }();
  return all;
}

// Looks up the class's help code for this method index and returns the first section with that
// code; the pointer refers into the static list, so it stays valid.
const MethodDescription* DescriptionOf(const TStatList& registry, int method) {
  const TStatMethod& m = registry.Method(method);
  const std::string code = m.cls->HelpCode(m.index);
  for (const MethodDescription& d : MethodDescriptions())
    if (d.helpCode == code) return &d;
  return nullptr;
}

std::string MethodSummary(const TStatList& registry, int method) {
  const MethodDescription* d = DescriptionOf(registry, method);
  // Summary reads the first paragraph, which Finish guarantees for every parsed section.
  return d ? d->Summary() : std::string();
}

// With no archive, or an empty one, nothing is computed and the list is empty.
std::vector<std::string> NewestDrawValues(const TStatList& registry, int method) {
  std::vector<std::string> values;
  const DrawArchive* draws = registry.Draws();
  if (!draws || draws->Empty()) return values;
  StatTableParams params;
  // A table one draw long over the newest draw, without charts; only rows that draw counts (Count
  // > 0) give their captions.
  params.length = 1;
  params.charts = false;
  for (const StatRow& row : ComputeStatTable(registry, method, params, nullptr).rows)
    if (row.value.Count > 0) values.push_back(row.caption);
  return values;
}

std::string DescribeMethod(const TStatList& registry, int method) {
  const TStatMethod& m = registry.Method(method);
  // Starts with the code and title, then each paragraph followed by a blank line, or a fixed
  // notice when no section exists.
  std::string text = registry.CodeOf(method) + " — " + registry.MethodTitle(m) + "\n\n";
  if (const MethodDescription* d = DescriptionOf(registry, method)) {
    for (const std::string& p : d->paragraphs) text += p + "\n\n";
  } else {
    text += "Описание метода пока не написано.\n\n";
  }
  text += Fmt("Группа: %s. График: %s. Сравнение с полным набором комбинаций: %s.\n", GroupLabel(m.cls->group),
              registry.IsGraph(method) ? "есть" : "нет", registry.HasFullSet(method) ? "есть" : "нет");
  if (const DrawArchive* draws = registry.Draws(); draws && !draws->Empty()) {
    const DrawRecord& last = draws->At(draws->Count() - 1);
    std::string numbers, values;
    // Puts a separator before every number but the first, so a draw reads "3 7 12 25 33"; values
    // are joined with "; " the same way.
    for (uint8_t n : last.numbers) (numbers += numbers.empty() ? "" : " ") += std::to_string(n);
    for (const std::string& v : NewestDrawValues(registry, method)) (values += values.empty() ? "" : "; ") += v;
    text += Fmt("Последний тираж архива, № %d (%s): %s.\n", int(last.number), numbers.c_str(),
                values.empty() ? "значений нет" : ("значения " + values).c_str());
  }
  return text;
}

}  // namespace px
