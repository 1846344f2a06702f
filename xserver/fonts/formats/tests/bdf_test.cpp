/*
 * Tests the reader of BDF text fonts on two samples, one of which fits a fixed cell and one which
 * does not. Most cases replace a piece of the sample's text through ReadChanged and then look at
 * the resulting font, or expect none at all.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "xserver/fonts/testing/sample_fonts.h"

namespace xserver {
namespace {

using namespace samples;

// Replaces every occurrence, so one change can touch several glyphs. The check that the old text
// occurs keeps a case from silently reading the unchanged sample. The result is null when the
// reader refuses the text.
std::unique_ptr<FontRec> ReadChanged(std::string_view from, std::string_view to) {
  EXPECT_NE(WideBdf().find(from), std::string::npos) << from;
  return ReadBdf(base::ReplaceAll(WideBdf(), from, to));
}

TEST(BdfReader, ReadsGlyphsAndGeneratesProperties) {
  // A comment that ends in CR LF and an empty line come before the new size, and neither may
  // disturb the reading.
  const auto font = ReadChanged("SIZE 8 72 72", "COMMENT x\r\n\nSIZE 12 75 75");
  for (const SampleGlyph& glyph : WideGlyphs()) EXPECT_EQ(PictureOf(*font, glyph.code), glyph.picture);
  EXPECT_EQ(font->GlyphAt(0, 'B')->metrics, (CharMetrics{1, 11, 12, 1, 2}));
  EXPECT_FALSE(font->singleRow || font->info.allExist);
  using P = FontProperty;
  // POINT_SIZE is in tenths of a point, so size 12 gives 120. RESOLUTION is in hundredths of a
  // pixel per point: 75 * 100 / 72.27 = 103.8, cut to 103.
  EXPECT_EQ(font->info.properties,
            (std::vector{P::String("COPYRIGHT", "None"), P::Integer("POINT_SIZE", 120), P::String("FONT", kWideName),
                         P::Integer("WEIGHT", 445), P::Integer("RESOLUTION", 103), P::Integer("RESOLUTION_X", 75),
                         P::Integer("RESOLUTION_Y", 75), P::Integer("X_HEIGHT", 0), P::Integer("QUAD_WIDTH", 7)}));
}

TEST(BdfReader, PadsAFontThatFitsItsCell) {
  const auto font = ReadBdf(TerminalBdf());
  EXPECT_TRUE(font->info.terminalFont && font->info.inkMetrics && font->singleRow);
  const GlyphRec& glyph = *font->GlyphAt(0, 'B');
  // The metrics become those of the whole cell, 6 wide and 11 + 2 high, while the glyph's own box
  // lives on as its ink metrics.
  EXPECT_EQ(glyph.metrics, (CharMetrics{0, 6, 6, 11, 2}));
  EXPECT_EQ(font->InkMetrics(glyph), (CharMetrics{1, 5, 6, 4, 1}));
  // The ink starts 11 - 4 = 7 rows down, so row 8 is its second row, with one blank column on each
  // side.
  EXPECT_EQ(PictureOf(*font, 'B')[8], ".#..#.");
}

TEST(BdfReader, AcceptsTheOddCorners) {
  EXPECT_EQ(ReadChanged("\"None\"", "\"a \"\"b\"\"\" more")->info.StringProperty("COPYRIGHT"), "a \"b\"");
  // After -1 a second number gives the code; without one, as in the next case, the glyph has no
  // place in the font.
  EXPECT_TRUE(ReadChanged("ENCODING 65", "ENCODING -1 67")->GlyphAt(0, 67));
  EXPECT_FALSE(ReadChanged("ENCODING 65", "ENCODING -1")->GlyphAt(0, 65));
  EXPECT_EQ(ReadChanged("BITMAP", "ATTRIBUTES 12aB\nBITMAP")->GlyphAt(0, 'A')->metrics.attributes, 0x12AB);
  // A lone digit is the high half of its byte, F0, and the fourth bit is cleared.
  EXPECT_EQ(ReadChanged("\nE0\n", "\nF\n")->GlyphAt(1, 'A')->bits[3], 0xE0);
  // These two properties are derived from glyph names: a digit gives its width of 12, an "x" its
  // height of 3.
  EXPECT_EQ(ReadChanged("STARTCHAR c66", "STARTCHAR 7")->info.FindProperty("QUAD_WIDTH")->value, 12);
  EXPECT_EQ(ReadChanged("STARTCHAR c65", "STARTCHAR x")->info.FindProperty("X_HEIGHT")->value, 3);
  EXPECT_TRUE(ReadChanged("ENDFONT\n", "ENDFONT"));
}

TEST(BdfReader, ReadsLinesUpToTheLongestWhole) {
  constexpr size_t kLongestLine = 1023;
  const std::string prefix = "COPYRIGHT \"";
  // The line without its ending is exactly 1023 long: 11 for the prefix, 1011 for the text and 1
  // for the closing quote.
  const std::string text(kLongestLine - prefix.size() - 1, 'x');
  for (const char* end : {"\n", "\r\n"}) {
    const auto font = ReadChanged("COPYRIGHT \"None\"\n", prefix + text + "\"" + end);
    ASSERT_TRUE(font) << "line ending " << (end[0] == '\r' ? "CR LF" : "LF");
    EXPECT_EQ(font->info.StringProperty("COPYRIGHT"), text);
  }
  // A longer line is cut after its longest part; the next character is lost and the rest is a line of its own.
  const auto cut = ReadChanged("DEFAULT_CHAR 63\nCOPYRIGHT \"None\"\n", prefix + text + "\"#FOUNDRY \"t\"\n");
  // Two property lines replaced two others, so the count in STARTPROPERTIES still holds. The lost
  // character is the "#".
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->info.StringProperty("COPYRIGHT"), text);
  EXPECT_EQ(cut->info.StringProperty("FOUNDRY"), "t");
}

TEST(BdfReader, RefusesBrokenFiles) {
  // Several cases break an agreement between two parts of the file, such as a stated count and
  // what follows, or a box of 4 rows with 3 rows of bitmap. The change to "ENCODING " puts digits
  // before each code, so 65 becomes 777765.
  const std::pair<const char*, const char*> kChanges[] = {
      {"2.1", "2.2"},
      {"SIZE 8", "SIZE 0.5"},
      {"FONT_DESCENT 2", "FONT_DESCENT \"2\""},
      {"\"None\"", "1.5"},
      {"STARTPROPERTIES 4", "STARTPROPERTIES 5"},
      {"CHARS 5", "CHARS 4"},
      {"CHARS 5", "CHARS 2000000000"},
      {"ENCODING 65", "ENCODING -2"},
      {"ENCODING ", "ENCODING 7777"},
      {"DWIDTH 9 0", "DWIDTH 9 1"},
      {"BBX 5 3", "BBX -5 3"},
      {"BBX 5 3", "BBX 5 4"},
      {"BBX 5 3", "BBX 70000 3"},
      {"ENDFONT", ""},
  };
  for (const auto& [from, to] : kChanges) EXPECT_FALSE(ReadChanged(from, to)) << to;
}

}  // namespace
}  // namespace xserver
