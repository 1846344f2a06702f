/*
 * Exercises the three quote and escape helpers: StripQuotes on the ends of a text,
 * ScanQuotedString on whole strings with a length limit, and ParseEscape on one escape after its
 * backslash.
 */
#include "xserver/frontend/text/quoted_text.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using namespace xserver;

struct Case {
  std::string_view text;
  std::string expected;
};

TEST(StripQuotes, RemovesEveryLeadingAndTrailingQuote) {
  // Only quotes at the very ends go: the blanks around "x" in the last row shield its quotes.
  const Case cases[] = {
      {R"(""a b")", "a b"}, {R"(a"b)", R"(a"b)"}, {R"(""")", ""}, {"", ""}, {R"( "x" )", R"( "x" )"},
  };
  for (const Case& test : cases) EXPECT_EQ(StripQuotes(test.text), test.expected) << test.text;
}

TEST(ScanQuotedString, DecodesQuotedPartsAndEscapes) {
  // A hex escape takes at most two digits, so \x4142 is "A" followed by "42". Text outside quotes
  // is dropped only when the string begins with a quote.
  const Case cases[] = {
      {R"("a\tb")", "a\tb"},
      {R"(\x41)", "A"},
      {R"(\x4142)", "A42"},
      {R"("one" skipped "two")", "onetwo"},
      {R"("unclosed part)", "unclosed part"},
      {R"(plain "quotes" stay)", R"(plain "quotes" stay)"},
      {R"(\101\0)", "A0"},
      {R"(\477)", "'7"},  // octal 47 is the quote mark; 477 does not fit in a byte
      {R"(\n\@\e\R\!\&\^)", "\n\n\x1b\r\x06\x07\x11"},
      {R"(\xg)", "Xg"},
      {R"(end\)", "end"},
      {R"(\\ and \")", R"(\ and ")"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanQuotedString(c.text, 64), c.expected) << c.text;
}

TEST(ScanQuotedString, KeepsWithinTheBufferLength) {
  // The length counts a terminator: 4 leaves room for three characters, 1 for none, and 0 gives no
  // string at all.
  EXPECT_EQ(ScanQuotedString("abcdef", 4), "abc");
  EXPECT_EQ(ScanQuotedString("abcdef", 1), "");
  EXPECT_EQ(ScanQuotedString("abcdef", 0), std::nullopt);
}

TEST(ParseEscape, NamesTheLastCharacterOfTheEscape) {
  EXPECT_EQ(ParseEscape("").value, kEscapeAtEnd);
  EXPECT_EQ(ParseEscape("x").value, kEscapeWithoutHexDigits);
  const Escape hex = ParseEscape("x7Fz");
  EXPECT_EQ(hex.value, 0x7F);
  // An index into the text after the backslash: x is 0, 7 is 1, F is 2, and z is not consumed.
  EXPECT_EQ(hex.last, 2u);
  const Escape octal = ParseEscape("123");
  EXPECT_EQ(octal.value, 0123);
  EXPECT_EQ(octal.last, 2u);
}

}  // namespace
}  // namespace testing
