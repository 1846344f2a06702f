#include <gtest/gtest.h>

#include "terminal/companions/filk6x/text/conversion.h"
#include "terminal/companions/filk6x/text/text_filter.h"

namespace terminal::filk {
namespace {

TEST(TextFilter, Writing) {
  const struct {
    TextRules rules;
    const char* text;
    const char* written;
  } cases[] = {
      {{.spacesToTabs = true}, "a         b", "a\t  b"},
      {{.spacesToTabs = true}, "1234567 b", "1234567 b"},
      {{.spacesToTabs = true}, "12345.  b", "12345.  b"},
      {{.spacesToTabs = true}, "'         b\r\n        c", "'         b\r\n\tc"},
      {{.spacesToTabs = true}, "a  ", "a  "},
      {{.dropTrailingSpaces = true}, "a b  \r\nc  ", "a b\r\nc"},
      {{.dropTrailingSpaces = true}, "a  \nb \t\n", "a\nb \t\n"},
      {{.spacesToTabs = true, .dropTrailingSpaces = true}, "a          \nb", "a\nb"},
      {{.writeCtrlZ = true}, "a", "a\x1A"},
  };
  for (const auto& [rules, text, written] : cases) {
    TextWriter writer{rules};
    std::string out;
    for (const char byte : std::string_view{text}) writer.Filter({&byte, 1}, out);
    writer.Finish(out);
    EXPECT_EQ(out, written);
  }
}

TEST(TextFilter, ReadingExpandsTabsAndStopsAtCtrlZ) {
  TextReader reader{{.ctrlZEnds = true, .tabsToSpaces = true, .tabWidth = 4}};
  std::string out;
  reader.Filter("a\tb\r\n\tc\x1Axy", out);
  EXPECT_EQ(out, "a   b\r\n    c");
  EXPECT_TRUE(reader.Ended());
}

TEST(Conversion, JapaneseTextRoundTrips) {
  const std::string local = "a\x88\x9F\xB1z";  // the first kanji of the JIS table, and a katakana
  for (const CharsetCode host : {CharsetCode::EucKanji, CharsetCode::Jis1983}) {
    Conversion conversion{.local = CharsetCode::ShiftJis, .host = host};
    const std::string sent = ConvertText(conversion, local);
    EXPECT_TRUE(sent.starts_with(host == CharsetCode::EucKanji ? "a\xB0\xA1\x8E\xB1z" : "a\x1B$B0!")) << sent;
    conversion.direction = Direction::ToLocal;
    EXPECT_EQ(ConvertText(conversion, sent), local);
  }
}

}  // namespace
}  // namespace terminal::filk
