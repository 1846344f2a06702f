// Tiles and stipples in the forms in which GDI can fill with them: as a pattern brush, or as a larger copy of which
// one blit covers a large area.
#pragma once

#include "xserver/gdi/pixmaps/pixmaps.h"

namespace xserver {

// The side of the largest pattern brush.
int gdiPatternSize();
bool gdiPatternFits(int width, int height);

// Null when the pattern cannot be a brush. It lasts until the pixmap is drawn on.
GdiObject* gdiPatternBrush(PixmapRec& pattern);

// The pattern, or a copy that repeats it so as to cover more of an area of that size.
PixmapRec& gdiAllocPixmap(PixmapRec& pattern, int width, int height);

}  // namespace xserver
