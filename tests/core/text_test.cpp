/*
 * Tests text helpers: cp1251 and UTF-8 conversion, strict number parsing, decimal formatting,
 * splitting, case-folded comparison, and IniFile. IniFile keeps lines it does not touch, matches
 * section and key names ignoring case, and adds new keys at the end of their section and new
 * sections at the end of the text. It is stored on disk as cp1251 with CRLF line ends. A failed
 * Save keeps the old file and leaves no temporary files. A last test checks how RussianPlural
 * picks among three word forms.
 */
#include <gtest/gtest.h>

#include "core/cp1251.h"
#include "core/errors.h"
#include "core/ini.h"
#include "core/text.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"

namespace px {
namespace {

TEST(Text, Cp1251RoundTripsEveryByte) {
  std::string all;
  // Each of the 256 byte values, control bytes included, must survive the conversion to UTF-8 and
  // back unchanged.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = Cp1251ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1251(utf8), all);

  EXPECT_EQ(Cp1251ToUtf8("\xC0\xE1\xE2 \xA8\xB8 \xB9"), "Абв Ёё №");
  EXPECT_EQ(Utf8ToCp1251("Тираж № 5"), "\xD2\xE8\xF0\xE0\xE6 \xB9 5");
  // Characters cp1251 lacks become "?"; broken UTF-8 bytes are kept.
  EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xAD" "b"), "a?b");
  // A lone lead byte at the end is broken UTF-8 and passes through as it is.
  EXPECT_EQ(Utf8ToCp1251("a\xC0"), "a\xC0");
}

TEST(Text, Numbers) {
  // Surrounding spaces and one sign are allowed. 2147483648 is one past the int32 maximum and is
  // rejected. Fractions and exponents are refused rather than truncated.
  EXPECT_EQ(ParseInt32(" 42 "), 42);
  EXPECT_EQ(ParseInt32("+7"), 7);
  EXPECT_EQ(ParseInt32("-7"), -7);
  EXPECT_EQ(ParseInt32("2147483647"), 2147483647);
  EXPECT_EQ(ParseInt32("2147483648"), std::nullopt);
  EXPECT_EQ(ParseInt32("5.0"), std::nullopt);
  EXPECT_EQ(ParseInt32("1e3"), std::nullopt);
  EXPECT_EQ(ParseInt32("++1"), std::nullopt);
  EXPECT_EQ(ParseInt32("+-1"), std::nullopt);
  EXPECT_EQ(ParseInt32(""), std::nullopt);
  EXPECT_EQ(ParseInt32("-"), std::nullopt);

  // Either '.' or ',' is accepted as the separator, and so are exponents, but not "inf" or
  // trailing characters.
  EXPECT_EQ(ParseDecimal("1.5"), 1.5L);
  EXPECT_EQ(ParseDecimal("1,5"), 1.5L);
  EXPECT_EQ(ParseDecimal(" -0,25 "), -0.25L);
  EXPECT_EQ(ParseDecimal("2E3"), 2000.0L);
  EXPECT_EQ(ParseDecimal("inf"), std::nullopt);
  EXPECT_EQ(ParseDecimal("1.5x"), std::nullopt);
  EXPECT_EQ(ParseDecimal(""), std::nullopt);

  EXPECT_EQ(FormatDecimal(1.5L, ','), "1,5");
  // A whole number is written with no separator and no trailing zeros.
  EXPECT_EQ(FormatDecimal(-1, '.'), "-1");
  EXPECT_EQ(FormatDecimal(0.1L, '.'), "0.1");
  EXPECT_EQ(FormatDecimal(123456.789L, '.'), "123456.789");
  // Whatever the separator, what is written reads back.
  for (long double v : {0.001L, 1234567.8901L, -5.5L, 1e20L}) {
    // The comma form parsed by ParseDecimal must equal the dot form parsed by std::stold, so
    // neither separator loses precision.
    EXPECT_EQ(ParseDecimal(FormatDecimal(v, ',')).value(), std::stold(FormatDecimal(v, '.'))) << (double)v;
  }
}

TEST(Text, SplitAndMessages) {
  // With true, empty pieces are dropped. With false they are kept, yet an empty input still gives
  // no pieces rather than one empty piece.
  EXPECT_EQ(SplitAny(";a;;b;", ";", true), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitAny("a;;b", ";", false), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitAny("", ";", false), std::vector<std::string>{});
  EXPECT_TRUE(SameText("GLOBAL", "global"));
  EXPECT_FALSE(SameText("GLOBAL", "GLOBA"));
  // OperationError joins the message and the reason with "\r\r", and PlainText turns each "\r" and
  // "\r\n" into "\n".
  EXPECT_EQ(std::string(OperationError("Ошибка!", "причина").what()), "Ошибка!\r\rпричина");
  EXPECT_EQ(PlainText("А\r\rБ\r\nВ"), "А\n\nБ\nВ");
}

TEST(Text, CaseFoldedComparisonCoversCyrillicInCp1251Order) {
  // Folded, "Н" comes before "Ч" whatever the case (bytes put "Ч" first).
  EXPECT_LT(CompareText("ннннн (031)", "нЧЧнн (019)"), 0);
  EXPECT_GT(CompareText("нЧЧнн (019)", "ннннн (031)"), 0);
  // Letters compare ignoring case, so "apple" sorts before "Banana" even though the byte 'B' is
  // below 'a'.
  EXPECT_LT(CompareText("apple", "Banana"), 0);
  EXPECT_LT(CompareText("банан", "Яблоко"), 0);
  // Ё and ё are one letter, placed where cp1251 has it: before А.
  EXPECT_EQ(CompareText("ЁЖ", "ёж"), 0);
  EXPECT_LT(CompareText("Ёж", "аист"), 0);
  EXPECT_GT(CompareText("яма", "Ёж"), 0);
  // The other cp1251 pairs fold too; a prefix sorts first.
  EXPECT_TRUE(SameText("ЇЄЎІЃ", "їєўіѓ"));
  EXPECT_LT(CompareText("код", "КОДЫ"), 0);
  EXPECT_GT(CompareText("КОДЫ", "код"), 0);
  EXPECT_TRUE(SameText("", ""));
  // No trimming is done, so a leading space makes the texts differ.
  EXPECT_FALSE(SameText("NUMS", " NUMS"));
  // ASCII first, then letters that need decoding; and against the ordering
  // for every pair of a mixed set.
  EXPECT_TRUE(SameText("sum2Сумма", "SUM2сУММА"));
  EXPECT_FALSE(SameText("abcП", "abcР"));
  EXPECT_FALSE(SameText("abc", "abcП"));
  const std::vector<std::string> words = {"", "a", "A", "ab", "aB", "Ё", "ё", "aЁ", "AЕ", "a\xff", "a\x80",
                                          "Zork", "zORK", "zork ", "中", "a中", "A中", "ЇЄ", "їє"};
  // For every ordered pair, including empty, high-byte and non-cp1251 texts, SameText must agree
  // with CompareText returning zero.
  for (const auto& x : words)
    for (const auto& y : words) EXPECT_EQ(SameText(x, y), CompareText(x, y) == 0) << x << " / " << y;
  // Characters cp1251 lacks are neither "?" nor equal to each other.
  EXPECT_FALSE(SameText("中", "文"));
  EXPECT_FALSE(SameText("中", "?"));
  EXPECT_GT(CompareText("中", "я"), 0);

  // The folded key orders and equates exactly as the comparison does.
  const std::vector<std::string> texts = {"ннннн (031)", "нЧЧнн (019)", "ЁЖ", "ёж", "аист", "Яма", "zebra", "Zebra",
                                          "_", "中", "文", "", "код", "КОДЫ", "\xff", "9", "ЇЄ"};
  for (const auto& a : texts)
    for (const auto& b : texts) {
      const int byKey = FoldedText(a).compare(FoldedText(b));
      // std::string::compare promises only a sign, so byKey is reduced to -1, 0 or 1 before it is
      // matched against CompareText.
      EXPECT_EQ(byKey < 0 ? -1 : byKey > 0, CompareText(a, b)) << a << " / " << b;
    }
}

TEST(Ini, KeepsWhatItDoesNotTouch) {
  const char* text =
      "; comment\r\n"
      "[GLOBAL]\r\n"
      "MatrixCols = 7\r\n"
      "Other=keep me\r\n"
      "\r\n"
      "[Foreign]\r\n"
      "x=1\r\n";
  // Parse works on text in memory, and comment and blank lines are kept in place.
  IniFile ini = IniFile::Parse(text);
  EXPECT_EQ(ini.ReadInt("global", "matrixcols", 6), 7);
  EXPECT_EQ(ini.ReadString("GLOBAL", "Other", ""), "keep me");
  EXPECT_EQ(ini.ReadInt("GLOBAL", "Missing", 6), 6);
  // A missing key and a value that is not an integer both give the fallback.
  EXPECT_EQ(ini.ReadInt("GLOBAL", "Other", 6), 6);  // text is no integer
  // Rewriting an existing key drops the spaces around "=". A new key goes after the section's last
  // key, ahead of the blank line.
  ini.WriteInt("GLOBAL", "MatrixCols", 8);
  ini.WriteString("GLOBAL", "New", "v");
  ini.WriteBool("NEWSEC", "Flag", true);
  EXPECT_EQ(ini.Text(),
            "; comment\r\n"
            "[GLOBAL]\r\n"
            "MatrixCols=8\r\n"
            "Other=keep me\r\n"
            "New=v\r\n"
            "\r\n"
            "[Foreign]\r\n"
            "x=1\r\n"
            "[NEWSEC]\r\n"
            "Flag=1\r\n");
  // Keys lists names in file order with their original casing.
  EXPECT_EQ(ini.Keys("GLOBAL"), (std::vector<std::string>{"MatrixCols", "Other", "New"}));
  // Erasing also matches names ignoring case.
  ini.EraseKey("GLOBAL", "other");
  ini.EraseSection("foreign");
  EXPECT_FALSE(ini.HasKey("GLOBAL", "Other"));
  EXPECT_FALSE(ini.HasSection("Foreign"));
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"GLOBAL", "NEWSEC"}));
}

TEST(Ini, ValuesAndBooleans) {
  // Bare "\n" line ends parse too, and only the first "=" splits, so G's value is "=x".
  IniFile ini = IniFile::Parse("[S]\nA=2\nB=0\nC=yes\nD=-1\nE=1,25\nF=1.25\nG==x\n");
  // Any nonzero integer, 2 and -1 included, reads as true and 0 as false. Text such as "yes" gives
  // the fallback.
  EXPECT_TRUE(ini.ReadBool("S", "A", false));
  EXPECT_FALSE(ini.ReadBool("S", "B", true));
  EXPECT_TRUE(ini.ReadBool("S", "C", true));  // unreadable: the fallback
  EXPECT_FALSE(ini.ReadBool("S", "C", false));
  EXPECT_TRUE(ini.ReadBool("S", "D", false));
  EXPECT_EQ(ini.ReadDecimal("S", "E", 0), 1.25L);
  EXPECT_EQ(ini.ReadDecimal("S", "F", 0), 1.25L);
  EXPECT_EQ(ini.ReadString("S", "G", ""), "=x");
  // WriteDecimal uses the separator set by SetLocaleDecimalSeparator at write time, not the one
  // already in the file, and reading accepts both.
  SetLocaleDecimalSeparator(',');
  ini.WriteDecimal("S", "E", 2.5L);
  EXPECT_EQ(ini.ReadString("S", "E", ""), "2,5");
  SetLocaleDecimalSeparator('.');
  ini.WriteDecimal("S", "E", 2.5L);
  EXPECT_EQ(ini.ReadString("S", "E", ""), "2.5");
}

TEST(Ini, FileIsCp1251AndSavedSafely) {
  test::TempDir dir;
  std::string path = dir.File("a.ini");
  IniFile ini;
  ini.WriteString("STRINGS_RUS", "NUMS", "Числа");
  ini.Save(Env::Real(), path);
  EXPECT_EQ(test::ReadBytes(path), "[STRINGS_RUS]\r\nNUMS=\xD7\xE8\xF1\xEB\xE0\r\n");
  EXPECT_EQ(IniFile::Load(Env::Real(), path).ReadString("strings_rus", "nums", ""), "Числа");
  // Loading a missing file gives an empty IniFile instead of throwing.
  EXPECT_EQ(IniFile::Load(Env::Real(), dir.File("missing.ini")).Sections().size(), 0u);

  test::FaultEnv env;
  env.failWriteAfter = 5;
  ini.WriteString("STRINGS_RUS", "NUMS", "Другое");
  // Save throws Error on the injected fault, the old bytes stay, and no temporary file is left
  // beside the target.
  EXPECT_THROW(ini.Save(env, path), Error);
  EXPECT_EQ(test::ReadBytes(path), "[STRINGS_RUS]\r\nNUMS=\xD7\xE8\xF1\xEB\xE0\r\n");
  EXPECT_TRUE(test::TempFilesIn(std::filesystem::path(path).parent_path().string()).empty());
}

}  // namespace
}  // namespace px

TEST(TextTest, RussianPluralFollowsTheLastTwoDigits) {
  // The form follows the last two digits. A last digit of 1 outside 11 takes the first form, 2 to
  // 4 outside 12 to 14 take the second, and the rest take the third. 376992 ends in 92 and gets
  // the second form, and -3 behaves like 3.
  auto word = [](int64_t n) { return std::string(px::RussianPlural(n, "метод", "метода", "методов")); };
  EXPECT_EQ(word(1), "метод");
  EXPECT_EQ(word(21), "метод");
  EXPECT_EQ(word(101), "метод");
  EXPECT_EQ(word(2), "метода");
  EXPECT_EQ(word(4), "метода");
  EXPECT_EQ(word(202), "метода");
  EXPECT_EQ(word(0), "методов");
  EXPECT_EQ(word(5), "методов");
  EXPECT_EQ(word(11), "методов");
  EXPECT_EQ(word(12), "методов");
  EXPECT_EQ(word(14), "методов");
  EXPECT_EQ(word(111), "методов");
  EXPECT_EQ(word(112), "методов");
  EXPECT_EQ(word(376992), "метода");
  EXPECT_EQ(word(-3), "метода");
}
