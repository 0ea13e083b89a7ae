/*
 * Checks the plain-language descriptions of scenario lines and filters, the checker that refuses a
 * typed filter text and gives the reason, and the reading of run-made stake comments back into
 * words. The fixture fills a statistics method registry against its archive. Title fetches a
 * method's title from that registry, so the expected text follows the registry rather than a fixed
 * title. Within each filter's description the stop rule comes last, so several tests compare only
 * the text after the last newline.
 */
#include "scenario/line_words.h"

#include <gtest/gtest.h>

#include <string>

#include "core/archive.h"
#include "scenario/variants.h"
#include "stats/stat_list.h"

namespace px::test {
namespace {

class LineWordsTest : public ::testing::Test {
 protected:
  // The archive is set before Fill, so the registry is filled against it; every test then looks
  // methods up through it.
  void SetUp() override {
    r.SetDraws(&a);
    r.Fill();
  }
  std::string Title(const char* code) const { return r.MethodTitle(r.Method(r.FindByCode(code))); }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  DrawArchive a;
  TStatList r;
};

TEST_F(LineWordsTest, AFilterNamesItsMethodWindowsWalkConditionAndStop) {
  const ScenarioLine line = ParseLine("FULL:0#EXT|BMF2#SUMS:100-300;100#CMV:1-3;1#ST:2| | | | | | |", r);
  const std::string words = FilterInWords(line.filters[0], 1, r);
  // rfind at position 0 tests a prefix: the text must start with the filter's number, its title
  // and its code.
  EXPECT_EQ(words.rfind("Фильтр 1: " + Title("SUMS") + " (SUMS)\n", 0), 0u) << words;
  // A stepped range of windows is listed in full: 100-300;100 is 100, 200 and 300.
  EXPECT_TRUE(Has(words, "\nКоличество тиражей: 100-300;100 (100, 200, 300)\n")) << words;
  EXPECT_TRUE(Has(words, "\nСортировать по столбцу: \"Кол-во в %\", Снизу вверх\n")) << words;
  EXPECT_TRUE(Has(words, "\nРежим фильтра: Оставить выделенные, все подходящие значения сразу\n")) << words;
  EXPECT_TRUE(Has(words, "\nРежим выделения: \"Количество\": не менее заданного значения\nЗначения: 1-3;1 (1, 2, 3)\n"))
      << words;
  // The stop rule ends the text, so the part after the last newline is that rule alone.
  EXPECT_EQ(words.substr(words.rfind('\n') + 1), "Остановка по: Количеству шагов: 2");
}

TEST_F(LineWordsTest, TheOtherChoicesOfAFilterReadAsTheirOwnWords) {
  const ScenarioLine line = ParseLine("FULL:0#EXT|TSD1#NUMS:10, 20#LNO:#SZ:5|TSD0#EVEN:50#LVA:2,4#SF:1| | | | | |", r);
  const std::string first = FilterInWords(line.filters[0], 1, r);
  // A window list typed with commas is shown as typed, with no expanded list in brackets.
  EXPECT_TRUE(Has(first, "\nКоличество тиражей: 10, 20\n")) << first;
  EXPECT_TRUE(Has(first, "\"Количество\", Сверху вниз")) << first;
  EXPECT_TRUE(Has(first, "Удалить выделенные, по одному значению")) << first;
  EXPECT_TRUE(Has(first, "Режим выделения: Весь список (без условий)")) << first;
  EXPECT_FALSE(Has(first, "Значения:")) << "the whole list has no values";
  // The stop that needs no number shows none.
  EXPECT_EQ(first.substr(first.rfind('\n') + 1), "Остановка по: Пока список не будет пуст и откатить на шаг");
  const std::string second = FilterInWords(line.filters[1], 2, r);
  EXPECT_EQ(second.rfind("Фильтр 2: " + Title("EVEN") + " (EVEN)", 0), 0u) << second;
  EXPECT_TRUE(Has(second, "\"Значение\", Сверху вниз")) << second;
  EXPECT_TRUE(Has(second, "\"Значения\": из заданного списка значений\nЗначения: 2, 4\n")) << second;
  EXPECT_EQ(second.substr(second.rfind('\n') + 1), "Остановка по: Обработать все записи");
  // The third filter field is blank, and a blank filter gives empty text.
  EXPECT_EQ(FilterInWords(line.filters[2], 3, r), "");
}

TEST_F(LineWordsTest, OwnWeightsAndLongListsAndUnknownMethods) {
  // Parsed on its own, with a method code the registry lacks and a trailing weight group.
  TFilterItem item = ParseFilter("TSD1#ZZZZ:1-500;1#WMV:3#SF:1#1.5:-1:0.25:1:0", r);
  const std::string words = FilterInWords(item, 4, r);
  // An unknown method still gets its filter number, and the rest of the filter is described as
  // usual.
  EXPECT_EQ(words.rfind("Фильтр 4: метод \"ZZZZ\" не найден\n", 0), 0u) << words;
  // A range of 500 windows is summed up by its count instead of being listed.
  EXPECT_TRUE(Has(words, "Количество тиражей: 1-500;1 (всего 500)")) << words;
  EXPECT_TRUE(Has(words, "\nКоэффициенты \"Вес\": количество 1.5, отклонение -1, глубина 0.25, значения в %\n")) << words;
}

TEST_F(LineWordsTest, ALineCountsItsVariantsOrSaysWhyItCannotRun) {
  const ScenarioLine line =
      ParseLine("EXCL:3#RAND#NEX|TSD1#NUMS:10-30;10#CMV:1-3;1#SF:1|TMF1#SUMS:100#LNO:#SF:1| | | | | |Редкие", r);
  const std::string words = LineInWords(line, r);
  // Nine variants: three windows (10, 20, 30) times three CMV values (1, 2, 3), times one for the
  // second filter's single window with LNO.
  EXPECT_EQ(words.rfind("Редкие\n" + OptionsSummary(line.options) + "\nВариантов фильтров: 9\nФильтр 1: ", 0), 0u)
      << words;
  EXPECT_TRUE(Has(words, "\nФильтр 2: " + Title("SUMS"))) << words;

  // NUMS with nothing after the colon gives no windows, and the line's description reports this
  // within its text.
  const ScenarioLine bad = ParseLine("FULL:0#EXT|TSD1#NUMS:#LNO:#SF:1| | | | | | |", r);
  EXPECT_TRUE(Has(LineInWords(bad, r), "\nНекорректное описание фильтра: ")) << LineInWords(bad, r);
  const ScenarioLine none = ParseLine("EXCL:10#FIRST| | | | | | | |Без фильтров", r);
  // With no filters, the description ends after the options.
  EXPECT_EQ(LineInWords(none, r), "Без фильтров\n" + OptionsSummary(none.options) + "\nФильтров нет");
}

TEST_F(LineWordsTest, ATypedFilterIsRefusedForWhatKeepsItFromRunning) {
  // An empty string from value_or means the text was accepted.
  auto problem = [&](const char* text) { return FilterTextProblem(text, r).value_or(""); };
  // What the program writes, and what a person types with small letters or no column.
  for (const char* good : {"", "   ", "TSD1#NUMS:100#LNO:#SF:0", "BMF2#SUMS:100-300;100#CMV:1-3;1#ST:2",
                           "TSD#EVEN:50#LVA:2,4#SF:1#1.5:-1:0.25:1:0"})
    EXPECT_EQ(problem(good), "") << good;
  // Each refusal names the part at fault: the three-letter prefix, a column number that is out of
  // range or not a number, a missing or unknown method, missing or unreadable windows, an unknown
  // selection mode, a mode without values, and an unknown stop rule.
  EXPECT_TRUE(Has(problem("abc"), "\"abc\": первые три буквы")) << problem("abc");
  // A stored file reads small letters as no letters at all: a typed one is refused, not misread.
  EXPECT_EQ(problem("bmf12#SUMS:100"), "\"bmf12\": буквы режима пишутся заглавными, например BMF12");
  EXPECT_TRUE(Has(problem("TXD1#NUMS:100"), "первые три буквы")) << problem("TXD1#NUMS:100");
  EXPECT_TRUE(Has(problem("TSD99#NUMS:100"), "номер столбца \"99\"")) << problem("TSD99#NUMS:100");
  EXPECT_TRUE(Has(problem("TSD1x#NUMS:100"), "номер столбца")) << problem("TSD1x#NUMS:100");
  // The run's own complaint of the issue: no method at all.
  EXPECT_TRUE(Has(problem("TSD1# #LNO:#SF:0"), "не указан метод")) << problem("TSD1# #LNO:#SF:0");
  EXPECT_EQ(problem("TSD1#ZZZZ:100"), "метод \"ZZZZ\" не найден");
  EXPECT_TRUE(Has(problem("TSD1#NUMS"), "для метода NUMS не указаны количества тиражей")) << problem("TSD1#NUMS");
  EXPECT_TRUE(Has(problem("TSD1#NUMS:abc"), "не указаны количества тиражей")) << problem("TSD1#NUMS:abc");
  EXPECT_TRUE(Has(problem("TSD1#NUMS:100#QQQ:1"), "режим выделения \"QQQ:1\" неизвестен"));
  EXPECT_TRUE(Has(problem("TSD1#NUMS:100#CMV:#SF:1"), "нужны значения после \":\", например CMV:1"))
      << problem("TSD1#NUMS:100#CMV:#SF:1");
  EXPECT_TRUE(Has(problem("TSD1#NUMS:100#LNO:#XX:1"), "режим остановки \"XX:1\" неизвестен"));
  // Every text the checker lets through prepares for a run.
  for (const char* text : {"BMF12#SUMS:100", "TSD1#NUMS:100#CMV:2#SF:1"}) {
    ScenarioLine line;
    line.filters[0] = ParseFilter(text, r);
    EXPECT_NO_THROW(PrepareFilters(line)) << text;
  }
}

TEST_F(LineWordsTest, AStakeCommentOfARunReadsAsItsLineOptionsAndFilters) {
  const ScenarioLine line =
      ParseLine("EXCL:3#RAND#NEX|BSD2#NUMS:10-20;10#CMV:1-2;1#SC:5|TSF1#SUMS:100#LNO:#SF:1| | | | | |Мой @ план", r);
  // The comments are made as a run makes them.
  LineVariants lv;
  // Two windows (10, 20) times two values (1, 2) give four variants; the last one, variants[3],
  // has window 20 and value 2, which the expected words below show.
  lv.filters = PrepareFilters(line);
  GenerateVariants(lv, [](size_t) { return true; });
  ASSERT_EQ(lv.variants.size(), 4u);
  const std::string comment =
      StakeComment(3, 4, line.comment, OptionsDescription(line.options) + " + " + VariantText(lv, lv.variants[3]));
  const std::string words = StakeCommentInWords(comment, r);
  EXPECT_EQ(words.rfind("Строка сценария 3, вариант фильтров 4\nМой @ план\n" + OptionsSummary(line.options) +
                            "\nФильтр 1: " + Title("NUMS") + " (NUMS)\nКоличество тиражей: 20\nСортировать: Снизу вверх\n",
                        0),
            0u)
      << comment << "\n" << words;
  EXPECT_TRUE(Has(words, "\nЗначения: 2\nОстановка по: Количеству оставшихся комбинаций: 5\nФильтр 2: " + Title("SUMS")))
      << words;
  EXPECT_FALSE(Has(words, "по столбцу")) << "a comment does not keep the column";
  // A line without filters, and comments no run made.
  EXPECT_EQ(StakeCommentInWords(StakeComment(1, 0, "", OptionsDescription(line.options)), r),
            "Строка сценария 1, вариант фильтров 0\n" + OptionsSummary(line.options));
  // Manual text, other free text, and numbers not in the run's numbered form all read as nothing.
  for (const char* other : {"", "Ставка \"вручную\"", "Система 7 из 36", "1.2 @ FULL", "01.002 @ FULL", "01.: x @ FULL"})
    EXPECT_EQ(StakeCommentInWords(other, r), "") << other;
}

}  // namespace
}  // namespace px::test
