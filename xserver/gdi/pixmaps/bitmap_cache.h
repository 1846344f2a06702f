// A few spare bitmaps, kept because clients make and free pixmaps of one size again and again.
#pragma once

#include "base/win/handles.h"
#include "xserver/core/records/drawable.h"

namespace xserver {

// A bitmap for a pixmap of that size and depth, with undefined contents; null when none can be made.
win::Bitmap gdiGetCachedBitmap(const DrawableRec& pixmap);
void gdiReleaseCachedBitmap(win::Bitmap bitmap, const DrawableRec& pixmap);
void gdiFlushBitmapCache();

}  // namespace xserver
