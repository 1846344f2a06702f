// Polygons filled by GDI, which follows the same pixel rule as X.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

// What GDI cannot fill goes to the scan converter.
void gdiFillPolygon(DrawableRec& drawable, GCRec& gc, PolyShape shape, CoordMode mode, std::span<const Point> points);

}  // namespace xserver
