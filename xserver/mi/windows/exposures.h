// Repaints what has become visible or could not be copied, and tells the clients about it.
#pragma once

#include <optional>

#include "xserver/core/records/screen.h"

namespace xserver {

// After a copy: fills in from backing store or the background what the source could not supply. With graphics exposures
// on, gives that area in the destination's coordinates.
std::optional<RegionRec> miHandleExposures(DrawableRec& source, DrawableRec& destination, GCRec& gc,
                                           const CopyRec& copy, Pixel plane);
void miSendGraphicsExpose(ClientRec& client, const RegionRec* region, XID drawable, int major, int minor);

// `origin` is the window's corner in the coordinates of the region.
void miSendExposures(WindowRec& window, const RegionRec& region, Offset origin);
// `exposed` is restored or repainted, and left empty; `otherExposed` is only reported. Both are in root coordinates.
void miWindowExposures(WindowRec& window, RegionRec& exposed, RegionRec* otherExposed);

// A width or height of 0 reaches to the window's edge.
void miClearToBackground(WindowRec& window, int x, int y, int width, int height, bool exposures);
// Fills the drawable with the GC's background pixel.
void miClearDrawable(DrawableRec& drawable, GCRec& gc);

}  // namespace xserver
