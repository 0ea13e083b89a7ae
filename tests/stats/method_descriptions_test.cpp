// The descriptions of the statistic methods: their form, that every method
// has one, and that every worked example is what the engine computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/archive.h"
#include "stats/method_descriptions.h"
#include "stats/stat_list.h"
#include "support/draws.h"

namespace px {
namespace {

const char* const kGood =
    "# a comment\n"
    "[NUMS]\n"
    "Каждое число тиража.\n"
    "\n"
    "Значения: 1..36,\n"
    "по строке на число.\n"
    "\n"
    "Пример: тираж 3 7 12 25 33.\r\n"
    "Проверка NUMS: 1 2 3 4 5 / 3 7 12 25 33 = 3; 7; 12; 25; 33\n"
    "Проверка: 9 8 7 6 5 = -\n"
    "\n"
    "Применение: убрать числа.\n"
    "\n"
    "Настройки: нет.\n"
    "[POSx]\n"
    "Число на месте.\n\nЗначения: a\n\nПример: b\n\nПрименение: c\n\nНастройки: d\n";

TEST(MethodDescriptions, ReadTheirSectionsAndRefuseWhatIsMalformedNamingTheLine) {
  // Parsing keeps the sections in file order; the check lines are taken out of the "Пример:"
  // paragraph, so it keeps only its prose.
  const std::vector<MethodDescription> d = ParseMethodDescriptions(kGood);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].helpCode, "NUMS");
  EXPECT_EQ(d[0].Summary(), "Каждое число тиража.");
  EXPECT_EQ(d[0].paragraphs[1], "Значения: 1..36, по строке на число.");
  EXPECT_EQ(d[0].paragraphs[2], "Пример: тираж 3 7 12 25 33.");
  ASSERT_EQ(d[0].checks.size(), 2u);
  EXPECT_EQ(d[0].checks[0].code, "NUMS");
  // The line number of the check itself, so a failing example can be found in the text.
  EXPECT_EQ(d[0].checks[0].line, 9);
  ASSERT_EQ(d[0].checks[0].draws.size(), 2u);
  // The draws before and after "/" are kept in the order written, so the last one is the newest.
  EXPECT_EQ(d[0].checks[0].draws[1], (Combination{3, 7, 12, 25, 33}));
  EXPECT_EQ(d[0].checks[0].values, (std::vector<std::string>{"3", "7", "12", "25", "33"}));
  // A check without a code takes the code of its section.
  EXPECT_EQ(d[0].checks[1].code, "NUMS");
  EXPECT_TRUE(d[0].checks[1].values.empty());
  // Summary, Значения, Пример, Применение and Настройки: five paragraphs in all.
  EXPECT_EQ(d[1].paragraphs.size(), 5u);

  // The text of the error ParseMethodDescriptions raises for the given input.
  auto refused = [](const std::string& text) { return test::ErrorText([&] { ParseMethodDescriptions(text); }); };
  const std::string tail = "\n\nЗначения: a\n\nПример: b\n\nПрименение: c\n\nНастройки: d\n";
  EXPECT_EQ(refused("Текст\n"), "строка 1: текст до первого раздела");
  EXPECT_EQ(refused("[A]\nS" + tail + "[A]\nS" + tail), "строка 11: раздел [A] уже был");
  // Errors about a whole section name the line of its header, not the line of the faulty
  // paragraph.
  EXPECT_EQ(refused("[A]\nS\n\nЗначения: a\n\nПрименение: c\n\nНастройки: d\n"),
            "строка 1: в разделе [A] абзацев 4, а нужно 5");
  EXPECT_EQ(refused("[A]\nS\n\nПример: b\n\nЗначения: a\n\nПрименение: c\n\nНастройки: d\n"),
            "строка 1: абзац 2 раздела [A] должен начинаться словами \"Значения:\"");
  // Five paragraphs, but a first paragraph that opens with a heading does not count as a summary.
  EXPECT_EQ(refused("[A]\nЗначения: a\n\nЗначения: a\n\nПример: b\n\nПрименение: c\n\nНастройки: d\n"),
            "строка 1: в разделе [A] нет краткого описания");
  EXPECT_EQ(refused("[A]\nS\nПроверка: 1 2 3 4 5 = 1" + tail), "строка 3: проверка стоит не в абзаце \"Пример:\"");
  const std::string head = "[A]\nS\n\nЗначения: a\n\nПример: b\n";
  EXPECT_EQ(refused(head + "Проверка A 1 2 3 4 5 = 1\n"), "строка 7: после слова \"Проверка\" нет двоеточия");
  EXPECT_EQ(refused(head + "Проверка A: 1 2 3 4 5\n"), "строка 7: в проверке нет знака \"=\"");
  EXPECT_EQ(refused(head + "Проверка A: 1 2 3 4 = 1\n"), "строка 7: тираж \"1 2 3 4\" не из пяти чисел");
  EXPECT_EQ(refused(head + "Проверка A: 1 2 3 4 37 = 1\n"), "строка 7: число \"37\" вне 1..36");
  // A token that is not a number gets the same error as one out of range.
  EXPECT_EQ(refused(head + "Проверка A: 1 2 3 4 x = 1\n"), "строка 7: число \"x\" вне 1..36");
  EXPECT_EQ(refused(head + "Проверка A: 1 2 3 4 4 = 1\n"), "строка 7: число 4 в тираже дважды");
  // Spaces alone after "=" count as empty.
  EXPECT_EQ(refused(head + "Проверка A: 1 2 3 4 5 =  \n"),
            "строка 7: после знака \"=\" нет значений (для их отсутствия пишется \"-\")");
  EXPECT_EQ(refused(head + "Проверка A;B: 1 2 3 4 5 = 1\n"), "строка 7: неверный код метода проверки");
  EXPECT_EQ(refused("[A B]\n"), "строка 1: неверный код раздела");
}

// Every method a person can choose has a description, and every section
// belongs to a method: a renamed help code cannot leave one behind.
TEST(MethodDescriptions, EveryRegisteredMethodHasOneAndEverySectionHasAMethod) {
  DrawArchive archive;
  TStatList registry;
  registry.SetDraws(&archive);
  registry.Fill();
  std::set<std::string> codes;
  for (int m = 0; m < registry.Count(); ++m) {
    const TStatMethod& method = registry.Method(m);
    // Collects the help codes the registry uses; several methods may share one, as the POS methods
    // share the POSx page.
    codes.insert(method.cls->HelpCode(method.index));
    EXPECT_NE(DescriptionOf(registry, m), nullptr) << registry.CodeOf(m);
    EXPECT_FALSE(MethodSummary(registry, m).empty()) << registry.CodeOf(m);
  }
  for (const MethodDescription& d : MethodDescriptions()) {
    EXPECT_TRUE(codes.count(d.helpCode)) << "[" << d.helpCode << "] names no method";
    // size() counts UTF-8 bytes, so 400 allows about 200 Cyrillic letters.
    EXPECT_LE(d.Summary().size(), 400u) << d.helpCode << ": a tooltip of one sentence";
    EXPECT_FALSE(d.checks.empty()) << d.helpCode << ": the example is not checked";
  }
}

// Each worked example is rebuilt: the draws as an archive, the table over
// the newest alone, its values against the text's.
TEST(MethodDescriptions, EveryWorkedExampleIsWhatTheEngineComputes) {
  // Counted so that a description set with no checks at all cannot pass without testing anything.
  int checked = 0;
  for (const MethodDescription& d : MethodDescriptions()) {
    for (const DescriptionCheck& check : d.checks) {
      SCOPED_TRACE(d.helpCode + " " + check.code + ", line " + std::to_string(check.line));
      DrawArchive archive;
      // Each draw is numbered by its position, 1..n, so the last draw in the check is the newest.
      for (size_t i = 0; i < check.draws.size(); ++i) archive.Append(test::Draw(int32_t(i + 1), check.draws[i]));
      TStatList registry;
      registry.SetDraws(&archive);
      registry.Fill();
      const int m = registry.FindByCode(check.code);
      ASSERT_GE(m, 0);
      // The check's code may be any method, but it must belong to the section it appears in.
      EXPECT_EQ(registry.Method(m).cls->HelpCode(registry.Method(m).index), d.helpCode);
      std::vector<std::string> computed = NewestDrawValues(registry, m), written = check.values;
      // Both sides are sorted, so the text may list the values in any order.
      std::sort(computed.begin(), computed.end());
      std::sort(written.begin(), written.end());
      EXPECT_EQ(computed, written);
      ++checked;
    }
  }
  // The loops above check nothing when no checks exist; this makes that case fail.
  EXPECT_GT(checked, 0);
}

TEST(MethodDescriptions, ADescriptionNamesTheMethodAndWhatTheNewestDrawGives) {
  DrawArchive archive;
  // The numbers are given unsorted: the description shows them as drawn but lists the values
  // ascending.
  archive.Append(test::Draw(41, {12, 3, 33, 7, 25}));
  TStatList registry;
  registry.SetDraws(&archive);
  registry.Fill();
  const int nums = registry.FindByCode("NUMS");
  const std::string text = DescribeMethod(registry, nums);
  // rfind at position 0 tests that the text starts with the title line and a blank line.
  EXPECT_EQ(text.rfind("NUMS — Числа тиража\n\n", 0), 0u) << text;
  EXPECT_NE(text.find(MethodSummary(registry, nums)), std::string::npos);
  for (const std::string& heading : DescriptionHeadings()) EXPECT_NE(text.find("\n\n" + heading), std::string::npos);
  EXPECT_EQ(text.find("Проверка"), std::string::npos) << "the checks are for the tests";
  EXPECT_NE(text.find("Последний тираж архива, № 41 (12 3 33 7 25): значения 3; 7; 12; 25; 33.\n"), std::string::npos)
      << text;
  // The registry still points at the emptied archive, so without another Fill the line about the
  // newest draw disappears.
  archive.Clear();
  EXPECT_EQ(DescribeMethod(registry, nums).find("Последний тираж"), std::string::npos);
}

}  // namespace
}  // namespace px
