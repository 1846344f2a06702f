/*
 * Draws text by ORing the bitmaps of its glyphs into a mask and pushing that mask through the GC.
 * gdiGlyphBlt looks up the glyphs and their extents, then takes one of three ways: image text, a
 * mask for each glyph, or one mask for the whole string. Boxes are cut to the GC's clip extents
 * before a mask is built, so the bitmap covers no more than the part that can show.
 */
#include "xserver/gdi/text/glyph_bitmaps.h"

#include "xserver/fonts/record/extents.h"
#include "xserver/gdi/drawing/masks.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/mi/drawing/figure_ops.h"

namespace xserver {
namespace {

using Glyphs = std::span<const GlyphRec* const>;

// ORs a glyph, whose top left pixel goes to `corner`, into a bitmap of `size`. The bitmap has a spare byte on each side
// of its rows, so that a glyph's byte can be added whenever one of its bits is wanted.
void AddGlyph(Bitmap& bitmap, Offset size, const GlyphRec& glyph, int glyphPad, Offset corner) {
  const int width = glyph.metrics.BoxWidth();
  const size_t glyphRowBytes = PaddedRowBytes(width, glyphPad);
  const size_t rowBytes = bitmap.View().rowBytes;
  const int firstRow = std::max(-corner.y, 0);
  const int endRow = std::min(glyph.metrics.BoxHeight(), size.y - corner.y);
  // A glyph wholly above or below the box leaves here, before a row pointer outside the bitmap is
  // formed.
  if (firstRow >= endRow) return;

  // Steps by whole glyph bytes, from the one that holds the first visible pixel. With corner.x =
  // -13 it starts at column 8, whose byte covers box pixels -5 to 2.
  for (int column = std::max(-corner.x, 0) / 8 * 8; column < std::min(width, size.x - corner.x); column += 8) {
    // Cannot be negative, as the first column is greater than -corner.x - 8. In the example above
    // x is 3, which lies in the left spare byte.
    const auto x = static_cast<unsigned>(corner.x + column + 8);
    // Keeps a row's padding bits out of the mask. With 5 pixels left, 0xFF00 >> 5 is 0x07F8, and
    // its low byte 0xF8 passes the top 5 bits.
    const unsigned inked = 0xFF00u >> std::min(width - column, 8);
    const uint8_t* from = glyph.bits + firstRow * glyphRowBytes + column / 8;
    uint8_t* to = bitmap.Row(corner.y + firstRow) + x / 8;
    for (int row = firstRow; row < endRow; ++row, from += glyphRowBytes, to += rowBytes) {
      // With x % 8 = 3 the shift is 5: the glyph byte's first 5 pixels end up in to[0] and its
      // last 3 in to[1].
      const unsigned bits = (*from & inked) << (8 - x % 8);
      to[0] |= static_cast<uint8_t>(bits >> 8);
      to[1] |= static_cast<uint8_t>(bits);
    }
  }
}

// The pixels of the glyphs that lie in a box.
class GlyphMask {
 public:
  GlyphMask(const TextLine& line, Glyphs glyphs, const BoxRec& box)
      : box_(box), bitmap_(box.Width() + 16, box.Height()) {
    Offset pen = line.origin - CornerOf(box);
    for (const GlyphRec* glyph : glyphs) {
      const Offset corner = pen + Offset{glyph->metrics.leftBearing, -glyph->metrics.ascent};
      // A glyph without bits adds no ink but still moves the pen below.
      if (glyph->bits) AddGlyph(bitmap_, {box.Width(), box.Height()}, *glyph, line.font.format.glyphPad, corner);
      pen.x += glyph->metrics.width;
    }
  }

  // Starts 8 pixels into each row, past the spare byte. The view points into `bitmap_`, so it must
  // not outlive this object; the callers' temporary lasts until their drawing call returns.
  BitmapView View() const {
    const BitmapView padded = bitmap_.View();
    return {padded.bits, padded.rowBytes, 8, box_.Width(), box_.Height()};
  }

 private:
  BoxRec box_;
  Bitmap bitmap_;
};

BoxRec InkBox(Offset origin, const TextExtents& extents) {
  return MakeBox(origin.x + extents.overallLeft, origin.y - extents.overallAscent, origin.x + extents.overallRight,
                 origin.y + extents.overallDescent);
}

void gdiPolyGlyphBlt(const DrawableDC& dc, GCRec& gc, const TextLine& line, Glyphs glyphs, const TextExtents& extents) {
  const BoxRec box = IntersectBoxes(InkBox(line.origin, extents), ClipExtents(gc));
  if (box.HasArea()) gdiPushMask(dc, gc, CornerOf(box), GlyphMask{line, glyphs, box}.View());
}

// Where glyphs overlap, a function such as Xor has to be applied once for each.
void PushSingleGlyphs(const DrawableDC& dc, GCRec& gc, TextLine line, Glyphs glyphs) {
  // `glyph` is a reference to the array element, so that its address can serve as a span of one.
  // `line` is a copy, whose origin moves along with the glyphs.
  for (const GlyphRec* const& glyph : glyphs) {
    gdiPolyGlyphBlt(dc, gc, line, {&glyph, 1}, QueryGlyphExtents(line.font, {&glyph, 1}));
    line.origin.x += glyph->metrics.width;
  }
}

void gdiImageGlyphBlt(const DrawableDC& dc, GCRec& gc, const TextLine& line, Glyphs glyphs,
                      const TextExtents& extents) {
  const DrawableRec& drawable = dc.Drawable();
  const BoxRec background = IntersectBoxes(line.Background(extents.overallWidth), ClipExtents(gc));
  const BoxRec ink = IntersectBoxes(InkBox(line.origin, extents), ClipExtents(gc));
  const auto draw = [&](const BoxRec& box, const Passes& passes) {
    if (box.HasArea()) DrawBits(dc, box, CornerOf(box), GlyphMask{line, glyphs, box}.View(), passes);
  };
  draw(background, gdiOpaqueMaskedRops(drawable, ImagePaint(gc)));
  // Ink outside the background, such as an overhanging last glyph, was not covered by the first
  // pass. This one leaves the pixels between the ink alone.
  if (!background.Contains(ink)) draw(ink, gdiMaskedRops(drawable, ImagePaint(gc)));
}

}  // namespace

int gdiGlyphBlt(DrawableRec& drawable, GCRec& gc, const TextLine& line) {
  FontRec& font = line.font;
  const FontEncoding narrow = font.info.lastRow == 0 ? FontEncoding::Linear8Bit : FontEncoding::TwoD8Bit;
  const FontEncoding wide = line.image ? FontEncoding::TwoD16Bit : font.WideEncoding();
  std::vector<const GlyphRec*> glyphs(line.Length());
  // GetGlyphs writes into the vector, so it is first sized for every character and then cut to the
  // number found.
  glyphs.resize(font.GetGlyphs(line.bytes, line.wide ? wide : narrow, glyphs.data()));
  const TextExtents extents = QueryGlyphExtents(font, glyphs);

  const DrawableDC dc{drawable, gc};
  // The width is returned even when nothing can be drawn, so that the caller's x still advances.
  if (!dc) return extents.overallWidth;
  if (line.image) {
    gdiImageGlyphBlt(dc, gc, line, glyphs, extents);
  } else if (RepetitionShows(gc.alu) && !font.info.noOverlap) {
    PushSingleGlyphs(dc, gc, line, glyphs);
  } else {
    gdiPolyGlyphBlt(dc, gc, line, glyphs, extents);
  }
  return extents.overallWidth;
}

}  // namespace xserver
