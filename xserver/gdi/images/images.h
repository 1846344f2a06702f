// PutImage and GetImage, and the region of a bitmap.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

// False when memory is short.
bool gdiPutImage(DrawableRec& drawable, GCRec& gc, int x, int y, const ImageRec& image);
// Gives zeros when memory is short, since the reply has been begun.
void gdiGetImage(DrawableRec& drawable, Rect area, ImageFormat format, Pixel planeMask, std::span<uint8_t> out);

// None when the bitmap's bits cannot be read for want of memory.
std::optional<RegionRec> gdiBitmapToRegion(PixmapRec& bitmap);

}  // namespace xserver
