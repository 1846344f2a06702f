// Pictures between Windows bitmaps and server pixmaps. Both directions copy.
#pragma once

#include "base/win/handles.h"
#include "xserver/core/records/pixmap.h"
#include "xserver/core/records/property.h"

namespace xserver {

// The id of a new pixmap of the server, of the root's depth; kNone on failure.
XID BitmapToPixmap(HBITMAP bitmap);
win::Bitmap PixmapToBitmap(PixmapRec& pixmap);

// The pixmap that a property of type PIXMAP or BITMAP names, if it still exists.
PixmapRec* PixmapNamedBy(const PropertyRec& property);

}  // namespace xserver
