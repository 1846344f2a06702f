// Polylines and segments drawn with Windows pens. They are fast, and their pixels are those of Windows, not of X.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

void gdiPolylines(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points);
// For GXcopy with a partial plane mask.
void gdiPolylinesPlanemask(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points);
void gdiPolySegment(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments);
void gdiPolySegmentPlanemask(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments);

// Hands each segment to the GC's Polylines.
void gdiPolySegmentAsLines(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments);

}  // namespace xserver
