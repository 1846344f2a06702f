/*
 * Chooses how a string is drawn and reports how far it advances. The four entry points turn away a
 * GC without a font and empty text, then hand over to DrawText8 or DrawText16. Fonts drawn from
 * bitmaps go to gdiGlyphBlt; the others use a fast run where font, drawable and GC allow it, and
 * gdiDrawTextGeneral elsewhere. 16-bit text in a single-row font is reduced to bytes and joins the
 * 8-bit path.
 */
#include "xserver/gdi/text/text.h"

#include "xserver/gdi/text/glyph_bitmaps.h"
#include "xserver/gdi/text/windows_fonts.h"

namespace xserver {
namespace {

// The result shares the memory of `text`. gdiGetGlyphs takes the first byte of each pair as the
// row, so Char2B has to hold its row before its column.
std::span<const uint8_t> BytesOf(std::span<const Char2B> text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size_bytes()};
}

int DrawGlyphBitmaps(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> bytes, bool wide,
                     bool image) {
  // The origin is moved by the drawable's position here; the other paths pass x and y on
  // unchanged.
  return gdiGlyphBlt(drawable, gc, TextLine{*gc.font, bytes, wide, image, {drawable.x + x, drawable.y + y}});
}

bool PlainSolidCopy(const GCRec& gc) { return gc.alu == GX::Copy && gc.fillStyle == FillStyle::Solid; }

// Gives the width of the text. Image text ignores the GC's function and fill style.
int DrawText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text, bool image) {
  FontRec& font = *gc.font;
  if (font.drawnFromBitmaps) return DrawGlyphBitmaps(drawable, gc, x, y, text, false, image);
  std::vector<uint8_t> squeezed;
  if (font.singleRow) {
    // Squeezing edits in place and `text` is read-only, hence the copy. `text` then points into
    // `squeezed`, which must live until the drawing is done.
    squeezed.assign(text.begin(), text.end());
    text = std::span{squeezed}.first(gdiSqueezeText8(font, squeezed));
    // Also catches 16-bit text of which gdiLowBytes16 left nothing.
    if (text.empty()) return 0;
    if (gdiTextFastPath(font, drawable, gc) && (image || PlainSolidCopy(gc))) {
      const int width = gdiTextWidth8(font, text);
      gdiDrawTextRun8(drawable, gc, x, y, text, image, width);
      return width;
    }
  }
  TextGlyphs glyphs;
  gdiGetGlyphs(font, text, FontEncoding::Linear8Bit, glyphs);
  // The squeezed text of a single-row font comes here too when the fast path is refused. With no
  // glyphs the width is 0.
  if (glyphs.Count() != 0) gdiDrawTextGeneral(drawable, gc, x, y, glyphs, image);
  return glyphs.width;
}

int DrawText16(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const Char2B> text, bool image) {
  FontRec& font = *gc.font;
  if (font.drawnFromBitmaps) return DrawGlyphBitmaps(drawable, gc, x, y, BytesOf(text), true, image);
  // The temporary vector lives until DrawText8 returns, so the span made from it stays valid.
  if (font.singleRow) return DrawText8(drawable, gc, x, y, gdiLowBytes16(font, text), image);

  TextGlyphs glyphs;
  gdiGetGlyphs(font, BytesOf(text), FontEncoding::TwoD16Bit, glyphs);
  if (glyphs.Count() == 0) return 0;
  // A JIS font has no fonts by row: its characters are shown through Shift-JIS.
  if (!font.IsJis() && gdiTextFastPath(font, drawable, gc) && CoversAllPlanes(gc) && PlainSolidCopy(gc)) {
    // Image text gets here only when the GC itself is a plain solid copy, unlike in DrawText8.
    gdiDrawTextRun16(drawable, gc, x, y, glyphs, image);
  } else {
    gdiDrawTextGeneral(drawable, gc, x, y, glyphs, image);
  }
  return glyphs.width;
}

}  // namespace

int gdiPolyText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text) {
  if (!gc.font || text.empty()) return x;
  // The advance is added to the x that was passed in, so the result stays relative to the
  // drawable.
  return x + DrawText8(drawable, gc, x, y, text, false);
}

int gdiPolyText16(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const Char2B> text) {
  if (!gc.font || text.empty()) return x;
  return x + DrawText16(drawable, gc, x, y, text, false);
}

void gdiImageText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text) {
  if (gc.font && !text.empty()) DrawText8(drawable, gc, x, y, text, true);
}

void gdiImageText16(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const Char2B> text) {
  if (gc.font && !text.empty()) DrawText16(drawable, gc, x, y, text, true);
}

}  // namespace xserver
