// Drawing bitmaps, and painting a GC's fill through them. Positions are in screen coordinates.
#pragma once

#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/device/passes.h"
#include "xserver/gdi/images/image_rows.h"

namespace xserver {

// Draws the part of the bitmap that lies inside `bounds`.
void DrawBits(const DrawableDC& dc, const BoxRec& bounds, Offset corner, const BitmapView& bits, const Passes& passes);
// Fills the box from the point `from` of a drawable of depth 1; false, with nothing drawn, when the drawable gives no
// device context to read.
bool BlitMask(const DrawableDC& dc, const BoxRec& box, DrawableRec& mask, Offset from, const Passes& passes);

// Both paint the GC's fill where the mask has set bits.
void gdiPushMask(const DrawableDC& dc, GCRec& gc, Offset corner, const BitmapView& mask);
void gdiPushPixels(GCRec& gc, PixmapRec& mask, DrawableRec& drawable, int width, int height, int x, int y);

}  // namespace xserver
