/*
 * Adds up glyphs along a line, keeping the pen position in width_ and the outermost edges seen so
 * far. QueryGlyphExtents feeds it the box metrics of glyphs, which must not be null, while
 * QueryTextExtents looks characters up itself and feeds it their ink.
 */
#include "xserver/fonts/record/extents.h"

#include <algorithm>

namespace xserver {
namespace {

// Sums in 64 bits, since a big request can hold more characters than 32 bits of width allow.
class ExtentsSum {
 public:
  void Add(const CharMetrics& metrics) {
    if (metrics.AllZero()) return;
    // The first glyph sets the values outright, since a maximum with the initial 0 would lose a
    // negative ascent.
    ascent_ = empty_ ? metrics.ascent : std::max(ascent_, metrics.ascent);
    descent_ = empty_ ? metrics.descent : std::max(descent_, metrics.descent);
    // Bearings count from the pen, so the width is added only afterwards. After an advance of 7, a
    // right bearing of 9 reaches 16.
    left_ = empty_ ? metrics.leftBearing : std::min(left_, width_ + metrics.leftBearing);
    right_ = empty_ ? metrics.rightBearing : std::max(right_, width_ + metrics.rightBearing);
    width_ += metrics.width;
    empty_ = false;
  }

  TextExtents Result(const FontInfo& info) const {
    return {.drawDirection = info.drawDirection,
            .fontAscent = info.fontAscent,
            .fontDescent = info.fontDescent,
            .overallAscent = ascent_,
            .overallDescent = descent_,
            .overallWidth = static_cast<int32_t>(width_),
            .overallLeft = static_cast<int32_t>(left_),
            .overallRight = static_cast<int32_t>(right_)};
  }

 private:
  bool empty_ = true;
  int16_t ascent_ = 0;
  int16_t descent_ = 0;
  int64_t width_ = 0;
  int64_t left_ = 0;
  int64_t right_ = 0;
};

}  // namespace

TextExtents QueryGlyphExtents(const FontRec& font, std::span<const GlyphRec* const> glyphs) {
  ExtentsSum sum;
  for (const GlyphRec* glyph : glyphs) sum.Add(glyph->metrics);
  return sum.Result(font.info);
}

TextExtents QueryTextExtents(const FontRec& font, std::span<const uint8_t> text) {
  const GlyphRec* fallback = font.GlyphAt(font.info.defaultChar / kCharsPerRow, font.info.defaultChar % kCharsPerRow);
  ExtentsSum sum;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const GlyphRec* glyph = font.GlyphAt(text[i], text[i + 1]);
    // A glyph with all-zero metrics counts as missing too. Without a default character it adds
    // nothing.
    if (!glyph || glyph->metrics.AllZero()) glyph = fallback;
    if (glyph) sum.Add(font.InkMetrics(*glyph));
  }
  return sum.Result(font.info);
}

}  // namespace xserver
