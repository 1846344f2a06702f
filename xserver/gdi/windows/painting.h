// Paints the backgrounds and borders of windows.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// The region is in root coordinates.
void gdiPaintWindow(WindowRec& window, const RegionRec& region, PaintWhat what);

}  // namespace xserver
