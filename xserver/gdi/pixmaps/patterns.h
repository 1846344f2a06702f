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

// A brush that paints the depth-1 stipple in the GC's background and foreground on a deeper drawable; kept until the
// colours change. Null for a deeper stipple, a drawable of depth 1, a stipple larger than the pattern size, and when
// it cannot be made.
GdiObject* gdiStippleBrush(const DrawableRec& drawable, PixmapRec& stipple, const GCRec& gc);

// A brush of a whole expanded copy, whatever its size; null on Windows 95, whose brushes are 8 x 8, and when it cannot
// be made. It lasts as long as the copy.
GdiObject* gdiCopyBrush(PixmapRec& copy);

// Whether the pattern, or its expanded copy when it has one, is good as it is: it can be a brush, or it is at least as
// large as the largest copy in both directions.
bool gdiPatternOrLarge(PixmapRec& pattern);

// The pattern, or a copy that repeats it so as to cover more of an area of that size. A pattern that can be a brush as
// it stands is used as it is.
PixmapRec& gdiAllocPixmap(PixmapRec& pattern, int width, int height);

}  // namespace xserver
