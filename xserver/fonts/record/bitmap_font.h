// What every maker of a bitmap font does once its glyphs are known: bitmap pool, bounds, ink and default glyph.
#pragma once

#include <span>

#include "xserver/fonts/record/font.h"

namespace xserver {

// Makes a zeroed pool for the glyph boxes and points the glyphs into it, in order. False when it would be too large.
bool AllocateGlyphBitmaps(BitmapFontPrivate& bitmap, int glyphPad);

// The bitmap of a glyph that lies in the pool, for filling it.
std::span<uint8_t> WritableGlyphBits(BitmapFontPrivate& bitmap, const GlyphRec& glyph, int glyphPad);

void FindDefaultGlyph(FontRec& font);

// Sets the bounds, the maximum overlap and the draw direction from the glyphs.
void ComputeBitmapFontBounds(FontRec& font);
void ComputeBitmapFontInkBounds(FontRec& font);

// The smallest box that holds every set bit of the glyph.
CharMetrics MeasureGlyphInk(const GlyphFormat& format, const GlyphRec& glyph);
void AddGlyphInkMetrics(FontRec& font);

// Draws a glyph into the bitmap `bits` of another box, dropping what lies outside that box.
void ReshapeGlyphBitmap(const GlyphFormat& format, const GlyphRec& glyph, const CharMetrics& box,
                        std::span<uint8_t> bits);

}  // namespace xserver
