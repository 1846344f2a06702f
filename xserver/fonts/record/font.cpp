/*
 * Finds the glyphs of a text in one shared lookup, which hands each result to the caller's
 * function. GetGlyphs puts the default glyph in place of a null and may write fewer entries than
 * there are characters, whereas GetMetrics writes an entry for each result.
 */
#include "xserver/fonts/record/font.h"

namespace xserver {
namespace {

constexpr CharMetrics kMissingCharMetrics;

// Calls `produce` with the glyph of each character, or with null where the font has none.
template <typename Produce>
void LookupGlyphs(const FontRec& font, std::span<const uint8_t> text, FontEncoding encoding, Produce produce) {
  const GlyphRec* const* firstRow = font.bitmap.encoding.data();
  const unsigned firstCol = font.info.firstCol;
  const unsigned columns = font.info.ColumnCount();
  // One unsigned comparison checks both ends: with a first column of 32, code 31 wraps to a huge
  // number and gives null.
  const auto linear = [=](unsigned code) { return code - firstCol < columns ? firstRow[code - firstCol] : nullptr; };

  switch (encoding) {
    case FontEncoding::Linear8Bit:
    case FontEncoding::TwoD8Bit:
      // One byte can name only characters of row 0. In a font that starts at a later row nothing
      // is produced, not even default glyphs, and the count stays 0.
      if (font.info.firstRow != 0) break;
      for (const uint8_t code : text) produce(linear(code));
      break;
    case FontEncoding::Linear16Bit:
      for (size_t i = 0; i + 1 < text.size(); i += 2) produce(linear(text[i] * unsigned{kCharsPerRow} + text[i + 1]));
      break;
    case FontEncoding::TwoD16Bit:
      for (size_t i = 0; i + 1 < text.size(); i += 2) produce(font.GlyphAt(text[i], text[i + 1]));
      break;
  }
}

}  // namespace

size_t FontRec::GetGlyphs(std::span<const uint8_t> text, FontEncoding encoding, const GlyphRec** out) {
  size_t count = 0;
  LookupGlyphs(*this, text, encoding, [&count, out, fallback = bitmap.defaultGlyph](const GlyphRec* glyph) {
    if (!glyph) glyph = fallback;
    if (glyph) out[count++] = glyph;
  });
  return count;
}

size_t FontRec::GetMetrics(std::span<const uint8_t> text, FontEncoding encoding, const CharMetrics** out) const {
  size_t count = 0;
  LookupGlyphs(*this, text, encoding,
               [&](const GlyphRec* glyph) { out[count++] = glyph ? &InkMetrics(*glyph) : &kMissingCharMetrics; });
  return count;
}

}  // namespace xserver
