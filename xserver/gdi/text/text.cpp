#include "xserver/gdi/text/text.h"

#include "xserver/gdi/text/glyph_bitmaps.h"
#include "xserver/gdi/text/windows_fonts.h"

namespace xserver {
namespace {

template <class Character>
int DrawCharacters(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const Character> text, bool image) {
  if (!gc.font || text.empty()) return x;
  const std::span bytes{reinterpret_cast<const uint8_t*>(text.data()), text.size_bytes()};
  const TextLine line{*gc.font, bytes, sizeof(Character) > 1, image, {drawable.x + x, drawable.y + y}};
  return x + (line.font.drawnFromBitmaps ? gdiGlyphBlt : gdiDrawWindowsText)(drawable, gc, line);
}

}  // namespace

int gdiPolyText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text) {
  return DrawCharacters(drawable, gc, x, y, text, false);
}

int gdiPolyText16(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const Char2B> text) {
  return DrawCharacters(drawable, gc, x, y, text, false);
}

void gdiImageText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text) {
  DrawCharacters(drawable, gc, x, y, text, true);
}

void gdiImageText16(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const Char2B> text) {
  DrawCharacters(drawable, gc, x, y, text, true);
}

}  // namespace xserver
