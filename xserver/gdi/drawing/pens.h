// Drawing with Windows pens through a GC's function, plane mask and line style.
#pragma once

#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/device/passes.h"
#include "xserver/gdi/gc/gc_private.h"

namespace xserver {

inline POINT DevicePoint(Offset point) { return {point.x, point.y}; }

std::vector<POINT> gdiConvertPoints(CoordMode mode, std::span<const Point> points, Offset shift);
// Draws a line between each pair of points.
void DrawSegments(const DrawableDC& dc, std::span<const POINT> ends);

// Calls draw() once for each pen that it takes to draw in that pixel. The colour of `pen` is not used.
template <class Draw>
void DrawWithPen(const DrawableDC& dc, GCRec& gc, PenSpec pen, Pixel pixel, Draw draw) {
  for (const Pass& pass : gdiPlanemaskBrushes(dc.Drawable(), {gc.alu, gc.planemask, pixel})) {
    pen.color = pass.color;
    GdiObject* const object = gdiPen(gc, pen);
    if (!object || !dc->SelectPen(*object)) return;
    dc->SetMix(RopsOf(pass.function).mix);
    draw();
  }
}

// As DrawWithPen, in the GC's line style: dashes are the pen's own, and double dashes lie on a solid background line.
template <class Draw>
void StrokeWithPen(const DrawableDC& dc, GCRec& gc, DWORD style, Draw draw) {
  PenSpec pen{style, std::max<int>(gc.lineWidth, 1)};
  if (gc.lineStyle == LineStyle::DoubleDash) DrawWithPen(dc, gc, pen, gc.bgPixel, draw);
  if (gc.lineStyle != LineStyle::Solid) {
    pen.style |= pen.width == 1 ? PS_DOT : PS_DASH;
    dc->SetBackgroundMode(TRANSPARENT);
  }
  DrawWithPen(dc, gc, pen, gc.fgPixel, draw);
}

}  // namespace xserver
