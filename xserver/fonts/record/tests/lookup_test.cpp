/*
 * Checks character lookup, text extents and font-wide bounds on small fonts read from generated
 * BDF text. The lookup tests recognize a glyph by its advance width, so the default glyph shows up
 * as width 2.
 */
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "xserver/fonts/record/extents.h"
#include "xserver/fonts/testing/sample_fonts.h"

namespace xserver {
namespace {

using namespace samples;
using namespace std::string_view_literals;

std::vector<int> GlyphWidths(FontRec& font, std::string_view text, FontEncoding encoding) {
  // One slot per byte is enough for either encoding; the count returned then trims the slots of
  // characters that gave no glyph.
  std::vector<const GlyphRec*> glyphs(text.size());
  glyphs.resize(font.GetGlyphs(base::AsBytes(text), encoding, glyphs.data()));
  std::vector<int> widths;
  for (const GlyphRec* glyph : glyphs) widths.push_back(glyph->metrics.width);
  return widths;
}

TEST(GlyphLookup, MissingCharactersGiveTheDefaultGlyphOrNothing) {
  const auto font = ReadBdf(WideBdf());
  EXPECT_EQ(GlyphWidths(*font, "A@z\1B", FontEncoding::Linear8Bit), (std::vector{9, 2, 2, 2, 12}));
  // The `sv` suffix keeps the leading zero byte, which is the row. Row 1 has its own A of width 5,
  // and row 2 falls back to the default.
  EXPECT_EQ(GlyphWidths(*font, "\0A\1A\2A"sv, FontEncoding::TwoD16Bit), (std::vector{9, 5, 2}));
  // The bytes that found width 5 as row and column give the default here.
  EXPECT_EQ(GlyphWidths(*font, "\0B\1A"sv, FontEncoding::Linear16Bit), (std::vector{12, 2}));

  // Metrics of a missing character come back as all zeros, not as those of the default glyph.
  const CharMetrics* metrics[1];
  ASSERT_EQ(font->GetMetrics(base::AsBytes("@"), FontEncoding::Linear8Bit, metrics), 1);
  EXPECT_TRUE(metrics[0]->AllZero());

  font->bitmap.defaultGlyph = nullptr;
  EXPECT_EQ(GlyphWidths(*font, "A@zB", FontEncoding::Linear8Bit), (std::vector{9, 12}));
  // The only glyph is at row 1, column 0x41, which a one-byte A cannot reach.
  const auto upperRowsOnly = ReadBdf(Bdf("x", 4, 0, {{0x141, 5, 0, 0, {"#"}}}));
  EXPECT_EQ(GlyphWidths(*upperRowsOnly, "A", FontEncoding::Linear8Bit), std::vector<int>{});
}

TEST(TextExtents, AddUpTheInkAndCountMissingCharactersAsTheDefault) {
  const TextExtents wide = QueryTextExtents(*ReadBdf(WideBdf(-2)), base::AsBytes("\0A\7z\0B"sv));
  EXPECT_EQ(wide.overallWidth, 9 + 2 + 12);
  EXPECT_EQ(wide.overallLeft, -2);
  // B starts at 9 + 2 = 11 and its ink ends 11 further on, one short of its advance.
  EXPECT_EQ(wide.overallRight, 9 + 2 + 11);
  EXPECT_EQ(wide.overallAscent, 3);
  EXPECT_EQ(wide.overallDescent, 2);

  const TextExtents ink = QueryTextExtents(*ReadBdf(TerminalBdf()), base::AsBytes("\0B"sv));
  EXPECT_EQ(std::tuple(ink.overallLeft, ink.overallRight, ink.overallAscent, ink.fontAscent), std::tuple(1, 5, 4, 11));
}

TEST(FontBounds, MostGlyphsDecideTheDirection) {
  const auto font = ReadBdf(Bdf("x", 4, 0, {{1, -5, -5, 0, {"#"}}, {2, -4, -4, 0, {"#"}}, {3, 3, 0, 0, {"#"}}}));
  EXPECT_EQ(font->info.drawDirection, DrawDirection::RightToLeft);
  EXPECT_EQ(font->info.minBounds.width, -5);
  // The first glyph's single pixel runs from -5 to -4 while its advance is -5, so it reaches 1
  // past its advance.
  EXPECT_EQ(font->info.maxOverlap, 1);
  EXPECT_FALSE(font->info.inkInside);
}

}  // namespace
}  // namespace xserver
