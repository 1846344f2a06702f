// The text operations. (x, y) is the start of the baseline. Image text is drawn on its background, and always as a
// solid copy.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

// Both give the x after the text.
int gdiPolyText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text);
int gdiPolyText16(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const Char2B> text);
void gdiImageText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text);
void gdiImageText16(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const Char2B> text);

}  // namespace xserver
