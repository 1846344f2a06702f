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
      {{.dropTrailingSpaces = true, .onlyCrEndsLine = true}, "a  \nb  \r\n", "a  \nb\r\n"},
      {{.spacesToTabs = true, .dropTrailingSpaces = true, .onlyCrEndsLine = true}, "a          \nb", "a\t   \nb"},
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

// Katakana go as single bytes to every Japanese host set, whatever the local code page; only the JIS sets take them
// in the lower half, and only the 1990 and 1983 sets have a supplementary plane for the user-defined area.
TEST(Conversion, KatakanaAndSupplementaryFollowTheHostSet) {
  const struct {
    CharsetCode local;
    CharsetCode host;
    const char* text;
    const char* sent;
  } cases[] = {
      {CharsetCode::WindowsLatin1, CharsetCode::Jis1983, "\xB1", "\x1B(I1\x1B(J"},
      {CharsetCode::WindowsLatin1, CharsetCode::EucKanji, "\xB1", "\x8E\xB1"},
      {CharsetCode::ShiftJis, CharsetCode::Jis1990, "\xB1", "\x1B(I1\x1B(J"},
      {CharsetCode::ShiftJis, CharsetCode::Jis1983, "\xF0\x40", "\x1B$(D!!\x1B(J"},
      {CharsetCode::ShiftJis, CharsetCode::Jis1978, "\xF0\x40", "\xF0"},
  };
  for (const auto& [local, host, text, sent] : cases)
    EXPECT_EQ(ConvertText({.local = local, .host = host}, text), sent) << static_cast<int>(host);
}

// A character whose glyph the host has downloaded goes back under the host's code for it, and only to the host set
// that keeps such a table; every other character is converted.
TEST(Conversion, DownloadedGlyphsGoUnderTheHostsCode) {
  GlyphCodeTable glyphs;
  glyphs.Add({0xF0, 0x40}, {0xA1, 0x21});
  glyphs.Add({0xF0, 0x40}, {0xFE, 0xA1});        // a later download under the same code takes the place of the first
  const std::string local = "\xF0\x40\x88\x9F";  // a user-defined character and the first kanji of the JIS table
  const auto sent = [&](CharsetCode host) {
    Converter converter{{.local = CharsetCode::ShiftJis, .host = host}};
    converter.SetGlyphCodes(&glyphs);
    std::string out;
    converter.Convert(local, out);
    converter.Finish(out);
    return out;
  };
  EXPECT_EQ(sent(CharsetCode::DecKanji1983), "\xFE\xA1\xB0\xA1");
  EXPECT_EQ(sent(CharsetCode::EucKanji),
            ConvertText({.local = CharsetCode::ShiftJis, .host = CharsetCode::EucKanji}, local));
  glyphs.Clear();
  EXPECT_EQ(sent(CharsetCode::DecKanji1983),
            ConvertText({.local = CharsetCode::ShiftJis, .host = CharsetCode::DecKanji1983}, local));
}

}  // namespace
}  // namespace terminal::filk
