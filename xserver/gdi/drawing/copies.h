// Copying areas and single planes between drawables, and the contents of a window that has moved.
#pragma once

#include "xserver/core/records/gc.h"
#include "xserver/core/records/window.h"

namespace xserver {

std::optional<RegionRec> gdiCopyArea(DrawableRec& source, DrawableRec& destination, GCRec& gc, const CopyRec& copy);
std::optional<RegionRec> gdiCopyPlane(DrawableRec& source, DrawableRec& destination, GCRec& gc, const CopyRec& copy,
                                      Pixel plane);
// `gdiCopyMonoPlane`: draws an area of a depth-1 drawable in the GC's colours; with `exposures`, gives the graphics
// exposures of the copy.
std::optional<RegionRec> gdiCopyMonoPlane(DrawableRec& source, DrawableRec& destination, GCRec& gc, const CopyRec& copy,
                                          Pixel plane, bool exposures);

// Whether every pixel of a box, in the drawable's own coordinates, can be read.
bool IsReadable(DrawableRec& source, SubwindowMode mode, const BoxRec& box);

// Set while CopyPlane copies a GC's own clip mask: only the set bits are drawn, and no clip region is built.
inline bool copyingClipMask = false;

// `region` is what the window covered at its old place. It is left as the part of the new place that was filled.
void gdiCopyWindow(WindowRec& window, Point oldOrigin, RegionRec& region);

}  // namespace xserver
