/*
 * Lays out one pool of bitmaps for the glyphs of a font and derives bounds and ink from metrics
 * and pixels. AllocateGlyphBitmaps has to run before WritableGlyphBits, and the bitmaps must be
 * filled before their ink is measured. ComputeBitmapFontInkBounds starts from the results of
 * ComputeBitmapFontBounds, so it comes after it. Measuring and reshaping both walk the pixels
 * through ForEachSetPixel.
 */
#include "xserver/fonts/record/bitmap_font.h"

#include <algorithm>
#include <climits>

namespace xserver {
namespace {

constexpr int16_t CharMetrics::*kBoxMembers[] = {&CharMetrics::leftBearing, &CharMetrics::rightBearing,
                                                 &CharMetrics::width, &CharMetrics::ascent, &CharMetrics::descent};

struct Bounds {
  // The ranges start inverted, so that the first glyph with a box sets both ends. The attributes
  // start with all bits set for the AND and with none for the OR.
  CharMetrics min{INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX, UINT16_MAX};
  CharMetrics max{INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN, 0};

  void Add(const CharMetrics& metrics) {
    // Attributes are gathered even from empty glyphs, whose other metrics are left out.
    min.attributes &= metrics.attributes;
    max.attributes |= metrics.attributes;
    if (metrics.Empty()) return;
    for (const auto member : kBoxMembers) {
      min.*member = std::min(min.*member, metrics.*member);
      max.*member = std::max(max.*member, metrics.*member);
    }
  }

  // A font of nothing but empty glyphs gets zero bounds in place of inverted ones.
  void Store(CharMetrics& minBounds, CharMetrics& maxBounds) const {
    const bool any = min.width <= max.width;
    minBounds = any ? min : CharMetrics{};
    maxBounds = any ? max : CharMetrics{};
  }
};

// Calls `visit(x, y)` for each set pixel, counted from the top left corner of the glyph's box.
template <typename Visit>
void ForEachSetPixel(const GlyphFormat& format, const GlyphRec& glyph, Visit visit) {
  const int width = glyph.metrics.BoxWidth();
  const size_t rowBytes = PaddedRowBytes(width, format.glyphPad);
  if (!glyph.bits || rowBytes == 0) return;
  const uint8_t* row = glyph.bits;
  for (int y = 0; y < glyph.metrics.BoxHeight(); ++y, row += rowBytes) {
    for (int left = 0; left < width; left += CHAR_BIT) {
      const uint8_t byte = row[left / CHAR_BIT];
      if (byte == 0) continue;
      // Stops at the width, so stray bits in the padding are ignored: in a glyph 10 pixels wide,
      // the second byte is read for columns 8 and 9 alone.
      for (int x = left; x < std::min(left + CHAR_BIT, width); ++x) {
        if (byte & format.PixelMask(x)) visit(x, y);
      }
    }
  }
}

}  // namespace

bool AllocateGlyphBitmaps(BitmapFontPrivate& bitmap, int glyphPad) {
  size_t total = 0;
  for (const GlyphRec& glyph : bitmap.glyphs) {
    total += GlyphBitmapBytes(glyph.metrics, glyphPad);
    if (total > kMaxFontBitmapBytes) return false;
  }
  bitmap.bitmaps.assign(total, 0);
  const uint8_t* next = bitmap.bitmaps.data();
  for (GlyphRec& glyph : bitmap.glyphs) {
    // Boxes of 8, 0 and 12 bytes start at offsets 0, 8 and 8. A glyph with an empty box but other
    // metrics thus gets a pointer that is not null and has no bytes of its own.
    glyph.bits = glyph.metrics.AllZero() ? nullptr : next;
    next += GlyphBitmapBytes(glyph.metrics, glyphPad);
  }
  return true;
}

// The glyph holds a const pointer, so write access is regained through its offset in the pool. The
// padding must be the one that the pool was laid out with, or the span has the wrong length.
std::span<uint8_t> WritableGlyphBits(BitmapFontPrivate& bitmap, const GlyphRec& glyph, int glyphPad) {
  if (!glyph.bits) return {};
  const auto offset = static_cast<size_t>(glyph.bits - bitmap.bitmaps.data());
  return std::span(bitmap.bitmaps).subspan(offset, GlyphBitmapBytes(glyph.metrics, glyphPad));
}

void FindDefaultGlyph(FontRec& font) {
  font.bitmap.defaultGlyph = font.GlyphAt(font.info.defaultChar / kCharsPerRow, font.info.defaultChar % kCharsPerRow);
}

void ComputeBitmapFontBounds(FontRec& font) {
  Bounds bounds;
  int maxOverlap = INT16_MIN;
  size_t rightToLeft = 0;
  for (const GlyphRec& glyph : font.bitmap.glyphs) {
    bounds.Add(glyph.metrics);
    maxOverlap = std::max(maxOverlap, glyph.metrics.rightBearing - glyph.metrics.width);
    if (glyph.metrics.width < 0) ++rightToLeft;
  }
  FontInfo& info = font.info;
  bounds.Store(info.minBounds, info.maxBounds);
  // The difference of two 16-bit values can exceed 16 bits, so it is capped at the top. A right
  // bearing of 9 with a width of 7 gives an overlap of 2.
  info.maxOverlap = static_cast<int16_t>(std::min(maxOverlap, INT16_MAX));
  const size_t leftToRight = font.bitmap.glyphs.size() - rightToLeft;
  // A tie, or a font without glyphs, counts as left to right, and so do glyphs of zero width.
  info.drawDirection = rightToLeft > leftToRight ? DrawDirection::RightToLeft : DrawDirection::LeftToRight;
}

void ComputeBitmapFontInkBounds(FontRec& font) {
  FontInfo& info = font.info;
  info.inkMinBounds = info.minBounds;
  info.inkMaxBounds = info.maxBounds;
  if (font.bitmap.inkMetrics.empty()) return;
  Bounds bounds;
  for (const CharMetrics& ink : font.bitmap.inkMetrics) bounds.Add(ink);
  bounds.Store(info.inkMinBounds, info.inkMaxBounds);
}

CharMetrics MeasureGlyphInk(const GlyphFormat& format, const GlyphRec& glyph) {
  int left = INT_MAX;
  int right = 0;
  int top = INT_MAX;
  int bottom = 0;
  ForEachSetPixel(format, glyph, [&](int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x + 1);
    top = std::min(top, y);
    // Rows are visited from the top down, so the last one seen is the lowest.
    bottom = y + 1;
  });

  const CharMetrics& box = glyph.metrics;
  // Any set pixel makes `right` at least 1, so zero means a blank glyph. Its ink is an empty box
  // at the left bearing, with the advance width kept.
  if (right == 0) return {box.leftBearing, box.leftBearing, box.width, 0, 0, box.attributes};
  return {.leftBearing = static_cast<int16_t>(box.leftBearing + left),
          .rightBearing = static_cast<int16_t>(box.leftBearing + right),
          .width = box.width,
          .ascent = static_cast<int16_t>(box.ascent - top),
          .descent = static_cast<int16_t>(bottom - box.ascent),
          .attributes = box.attributes};
}

// Needs filled bitmaps. The ink is stored in the order of the glyphs, because it is looked up by
// glyph index.
void AddGlyphInkMetrics(FontRec& font) {
  std::vector<CharMetrics>& ink = font.bitmap.inkMetrics;
  ink.clear();
  ink.reserve(font.bitmap.glyphs.size());
  for (const GlyphRec& glyph : font.bitmap.glyphs) ink.push_back(MeasureGlyphInk(font.format, glyph));
  font.info.inkMetrics = true;
}

void ReshapeGlyphBitmap(const GlyphFormat& format, const GlyphRec& glyph, const CharMetrics& box,
                        std::span<uint8_t> bits) {
  // Clearing comes first, so `bits` must not overlap the glyph's own bitmap.
  std::ranges::fill(bits, 0);
  const size_t rowBytes = PaddedRowBytes(box.BoxWidth(), format.glyphPad);
  ForEachSetPixel(format, glyph, [&](int oldX, int oldY) {
    // Both boxes are lined up on the glyph origin. From left bearing 2 and ascent 5 to a box with
    // 0 and 8, the pixel (0, 0) moves to (2, 3).
    const int x = oldX + glyph.metrics.leftBearing - box.leftBearing;
    const int y = oldY + box.ascent - glyph.metrics.ascent;
    if (x < 0 || x >= box.BoxWidth() || y < 0 || y >= box.BoxHeight()) return;
    bits[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / CHAR_BIT)] |= format.PixelMask(x);
  });
}

}  // namespace xserver
