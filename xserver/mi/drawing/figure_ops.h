// The GC operations that scan-convert their figure and paint it through the GC's FillSpans and PolyFillRect.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

void miFillPolygon(DrawableRec& drawable, GCRec& gc, PolyShape shape, CoordMode mode, std::span<const Point> points);
void miThinLine(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points);
void miWideLine(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points);
void miWideDash(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points);
void miPolyArc(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs);
void miPolyFillArc(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs);

// Whether applying the function twice gives another result than applying it once.
constexpr bool RepetitionShows(GX function) {
  using enum GX;
  return function == AndReverse || function == Xor || function == Nor || function == Equiv || function == Invert ||
         function == OrReverse || function == Nand;
}

}  // namespace xserver
