/*
 * Tests the catalogue's wire codec: text escaping, strict Base64, percent-encoded form bodies, UTC
 * time texts, and the parsers that turn a server's tagged answer text into system rows, a text or
 * an id. The answer tests build their input with AnswerText, ListRow and ErrorAnswer, so each
 * parser is first checked against what the writer side produces and then against rows broken by
 * hand. The parsers report "no answer" with an empty optional or a default value, and a malformed
 * or error answer by throwing Error.
 */
#include "catalogue/codec.h"

#include <gtest/gtest.h>

#include <cctype>

#include "core/errors.h"

namespace px {
namespace {

// Bytes 0..13 and the escape byte 0x1b are the marked controls. The first seven become a backslash
// and a digit, and the rest use letter escapes, so the expected text lists fifteen escapes in byte
// order.
TEST(CatalogueCodec, EscapingCoversEveryMarkedCharacterAndRoundTrips) {
  std::string controls;
  for (int c = 0; c <= 13; ++c) controls += char(c);
  controls += '\x1b';
  EXPECT_EQ(EscapeCatalogueText(controls), "\\0\\1\\2\\3\\4\\5\\6\\a\\b\\t\\n\\v\\f\\r\\e");
  // Quote, apostrophe, question mark and backslash each get a leading backslash.
  EXPECT_EQ(EscapeCatalogueText("a\"b'c?d\\e"), "a\\\"b\\'c\\?d\\\\e");
  // Nothing else changes: bytes 14..26, 28.., blanks, UTF-8 letters.
  const std::string plain = "\x0e\x1a\x1c Система & + / = %";
  EXPECT_EQ(EscapeCatalogueText(plain), plain);
  // The mix holds every escaped byte next to untouched bytes and CR LF pairs, so the round trip
  // shows that unescaping undoes escaping exactly.
  const std::string mixed = controls + "\"'?\\" + plain + "\r\n01 02 03 04 05\r\n";
  EXPECT_EQ(UnescapeCatalogueText(EscapeCatalogueText(mixed)), mixed);
  EXPECT_EQ(UnescapeCatalogueText("x\\"), "x\\");  // a lone backslash at the end stays
  // An unknown escape keeps only the character after the backslash, and a doubled backslash gives
  // one backslash.
  EXPECT_EQ(UnescapeCatalogueText("\\q\\\\"), "q\\");
}

TEST(CatalogueCodec, Base64IsStrict) {
  EXPECT_EQ(Base64Encode(""), "");
  // One input byte gives two padding characters, two bytes give one, and three bytes give none.
  EXPECT_EQ(Base64Encode("f"), "Zg==");
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  EXPECT_EQ(Base64Encode("foo"), "Zm9v");
  // The bytes 0xfb 0xff land on the two alphabet characters after the letters and digits, so this
  // line pins the standard alphabet and not the URL-safe one.
  EXPECT_EQ(Base64Encode("\xfb\xff"), "+/8=");
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
  // Line breaks between four-character groups are skipped.
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy"), "foobar");
  EXPECT_FALSE(Base64Decode("Zm9"));     // bad length
  EXPECT_FALSE(Base64Decode("Zm=v"));    // padding in the middle
  EXPECT_FALSE(Base64Decode("Zm9v!!!!"));
  // The last character leaves non-zero low bits that belong to no output byte, and a strict
  // decoder refuses them.
  EXPECT_FALSE(Base64Decode("Zh=="));    // stray bits
  // The NUL inside is refused, so the decoder reads the full length and does not stop at the first
  // zero byte.
  EXPECT_FALSE(Base64Decode(std::string("Zm\0v", 4)));
}

TEST(CatalogueCodec, EveryFormValueIsPercentEncoded) {
  // The values hold '+', '/', '=', ':', '?', '&', a blank and a non-ASCII letter, which are
  // exactly the characters that would break a form body if left raw.
  const FormFields fields = {{"clist", "ab+/=="}, {"url", "http://x.ru/?a=1&b=2"}, {"title", "Р ?"}};
  const std::string body = FormBody(fields);
  // Each reserved character becomes %XX, the blank becomes %20 rather than '+', and the letter
  // becomes one escape per UTF-8 byte.
  EXPECT_EQ(body, "clist=ab%2B%2F%3D%3D&url=http%3A%2F%2Fx.ru%2F%3Fa%3D1%26b%3D2&title=%D0%A0%20%3F");
  EXPECT_EQ(ParseFormBody(body), fields);
  // When decoding, '+' is read as a blank, and a truncated escape such as "%2" is kept as literal
  // text.
  EXPECT_EQ(PercentDecode("a+b%2"), "a b%2");
  EXPECT_EQ(FormValue(fields, "url"), "http://x.ru/?a=1&b=2");
  // A missing field gives an empty string, not an error.
  EXPECT_EQ(FormValue(fields, "none"), "");
}

TEST(CatalogueCodec, TimesAreUtcTextsReadByPosition) {
  EXPECT_EQ(UtcTimeText(0), "");
  EXPECT_EQ(UtcTimeText(1700000000), "2023-11-14 22:13:20");
  EXPECT_EQ(ParseUtcTime("2023-11-14 22:13:20"), 1700000000);
  EXPECT_EQ(ParseUtcTime("2023/11/14T22:13:20Z"), 1700000000);  // only the positions count
  EXPECT_EQ(ParseUtcTime(""), 0);
  EXPECT_EQ(ParseUtcTime("  "), 0);
  // A text too short to hold the time part throws, and so do an out-of-range month and a non-digit
  // where a digit must stand.
  EXPECT_THROW(ParseUtcTime("2023-11-14"), Error);
  EXPECT_THROW(ParseUtcTime("2023-13-14 22:13:20"), Error);
  EXPECT_THROW(ParseUtcTime("20x3-11-14 22:13:20"), Error);
}

// The title has a quote and the description has a CR LF, so the list row has to carry escapes and
// Base64 intact.
tSystemInfo Sample() {
  tSystemInfo i;
  i.id = 17;
  i.numberCount = 10;
  i.blockLength = 3;
  i.combinationCount = 12;
  i.title = "Система \"Х\"";
  i.description = "две\r\nстроки";
  i.author = "Иван";
  i.ownerMail = "ivan@x.ru";
  i.ownerAccount = 3;
  i.ownership = 2;
  i.url = "http://x.ru/?a=1&b=2";
  i.created = 1700000000;
  i.downloads = 5;
  i.lastDownload = 1700000100;
  return i;
}

TEST(CatalogueCodec, ListAnswerReadsEveryFieldAndRefusesHostileRows) {
  const tSystemInfo s = Sample();
  // Two copies of one row go through ListRow and AnswerText and are parsed back.
  auto list = ParseListAnswer(AnswerText({ListRow(s), ListRow(s)}));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  const tSystemInfo& r = list->front();
  EXPECT_EQ(r.id, 17);
  EXPECT_EQ(r.numberCount, 10);
  EXPECT_EQ(r.blockLength, 3);
  EXPECT_EQ(r.combinationCount, 12);
  EXPECT_EQ(r.title, s.title);
  EXPECT_EQ(r.description, s.description);
  EXPECT_EQ(r.author, "Иван");
  // Who owns it is told as own, another's or nobody's: no e-mail, no account.
  EXPECT_EQ(r.ownerMail, "");
  EXPECT_EQ(r.ownerAccount, 0);
  EXPECT_EQ(r.ownership, 2);
  // ListRow must not put the owner's e-mail in any tag or value, so on the wire the ownership code
  // is the only sign of ownership.
  for (const auto& [tag, value] : ListRow(s)) {
    EXPECT_NE(tag, "cl_mail");
    EXPECT_EQ(value.find("ivan@"), std::string::npos) << tag;
  }
  // The test expects this hand-written row, which carries an owner tag, to be refused with Error
  // rather than read.
  EXPECT_THROW(ParseListAnswer("<result><row><id>1</id><nums>6</nums><olap>0</olap><csize>1</csize><title></title>"
                               "<descr></descr><author></author><url></url><created></created><last_download>"
                               "</last_download><owner>3</owner></row></result>"),
               Error);
  EXPECT_EQ(r.url, s.url);
  EXPECT_EQ(r.created, s.created);
  EXPECT_EQ(r.lastDownload, s.lastDownload);
  EXPECT_EQ(r.downloads, 5);

  // No result text: no list. Tags ignore case.
  EXPECT_FALSE(ParseListAnswer("<html>500</html>"));
  // A result element that holds only blanks counts as no result, not as an empty list.
  EXPECT_FALSE(ParseListAnswer("<RESULT>  </RESULT>"));
  // The same row is rebuilt with every tag upper-cased, which shows that the parser matches tag
  // names without regard to case.
  std::string upper = "<Result><ROW>";
  for (const auto& [tag, value] : ListRow(s)) {
    std::string t = tag;
    for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
    upper += "<" + t + ">" + value + "</" + t + ">";
  }
  upper += "</ROW></Result>";
  ASSERT_TRUE(ParseListAnswer(upper));
  EXPECT_EQ(ParseListAnswer(upper)->front().title, s.title);

  // with() swaps the value of one tag in an otherwise valid row, so each line below tests a single
  // fault.
  auto with = [&](const std::string& tag, const std::string& value) {
    AnswerRow row = ListRow(s);
    for (auto& [t, v] : row)
      if (t == tag) v = value;
    return AnswerText({row});
  };
  EXPECT_THROW(ParseListAnswer("<result><row></row></result>"), Error);             // a row without fields
  EXPECT_THROW(ParseListAnswer("<result><row><id>1</id>"), Error);                  // cut short
  EXPECT_THROW(ParseListAnswer(with("title", "не base64")), Error);
  // Twice the limit in 'A' characters is valid Base64, but it decodes to one and a half times the
  // description limit.
  EXPECT_THROW(ParseListAnswer(with("descr", std::string(kCatalogueMaxDescription * 2, 'A'))), Error);
  EXPECT_THROW(ParseListAnswer(with("author", std::string(kCatalogueMaxLine + 1, 'a'))), Error);
  // An id of 0, a number count of 37, an overlap of 5 and a non-number size are each expected to
  // refuse the whole row.
  EXPECT_THROW(ParseListAnswer(with("id", "0")), Error);
  EXPECT_THROW(ParseListAnswer(with("nums", "37")), Error);
  EXPECT_THROW(ParseListAnswer(with("olap", "5")), Error);
  EXPECT_THROW(ParseListAnswer(with("csize", "x")), Error);
  EXPECT_THROW(ParseListAnswer(with("created", "вчера")), Error);
  EXPECT_EQ(ParseListAnswer(with("downloads", "много"))->front().downloads, 0);
  EXPECT_EQ(ParseListAnswer(with("created", ""))->front().created, 0);
  // An error row anywhere in the answer throws with its own text as the message, even after a good
  // row.
  try {
    ParseListAnswer(AnswerText({ListRow(s), {{"error", "Сервер занят"}}}));
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Сервер занят");
  }
}

TEST(CatalogueCodec, TextAndIdAnswers) {
  // The first row's empty text does not end the search, and the decoded text of the later row is
  // returned.
  EXPECT_EQ(ParseTextAnswer(AnswerText({{{"clist", ""}}, {{"clist", Base64Encode("01 02 03 04 05\r\n")}}})),
            "01 02 03 04 05\r\n");
  // Without a result element the answer is an empty text, not an error.
  EXPECT_EQ(ParseTextAnswer("no result"), "");
  EXPECT_THROW(ParseTextAnswer(AnswerText({{{"clist", "%%%"}}})), Error);
  // An error row throws even when a text was already found before it.
  EXPECT_THROW(ParseTextAnswer(AnswerText({{{"clist", Base64Encode("x")}, {"error", "нет"}}})), Error);
  // Texts come back limited to the interface's code page.
  EXPECT_EQ(ParseTextAnswer(AnswerText({{{"clist", Base64Encode("日本 €")}}})), "?? €");
  // The negative id is skipped and 42 is taken. An id of 0 comes back as it is, while a non-number
  // or an empty answer gives -1.
  EXPECT_EQ(ParseIdAnswer(AnswerText({{{"id_systems", "-5"}}, {{"id_systems", "42"}}})), 42);
  EXPECT_EQ(ParseIdAnswer(AnswerText({{{"id_systems", "0"}}})), 0);
  EXPECT_EQ(ParseIdAnswer(AnswerText({{{"id_systems", "x"}}})), -1);
  EXPECT_EQ(ParseIdAnswer(""), -1);
  // ErrorAnswer builds an error row, so the parser throws instead of returning an id.
  EXPECT_THROW(ParseIdAnswer(ErrorAnswer("Вы можете изменять только свои системы!")), Error);
}

}  // namespace
}  // namespace px
