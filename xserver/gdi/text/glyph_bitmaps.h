// Text in a font that has no Windows font. The glyphs of a string are put together in one bitmap, which is then drawn
// like any other mask.
#pragma once

#include "xserver/gdi/text/text_line.h"

namespace xserver {

// Gives the width of the text.
int gdiGlyphBlt(DrawableRec& drawable, GCRec& gc, const TextLine& line);

}  // namespace xserver
