// The PolyPoint operation.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

void gdiPolyPoint(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points);

// When the screen closes.
void gdiFreeHatchBrush();

}  // namespace xserver
