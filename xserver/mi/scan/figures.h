// The scan converters: every figure of the core protocol as the exact set of pixels that the protocol prescribes.
#pragma once

#include <span>

#include "xserver/mi/scan/path.h"
#include "xserver/mi/scan/span_painter.h"
#include "xserver/mi/scan/thin_line.h"

namespace xserver {

// A polygon's bottom row and right edge are not painted, so neighbours that share an edge do not overlap.
void ScanPolygon(SpanPainter& painter, std::span<const Offset> points, PolyShape shape, FillRule rule);

// A solid polyline of width 0, cut to the box. Clipping does not change which pixels it touches.
void ScanThinLine(SpanPainter& painter, std::span<const Offset> points, CapStyle cap, const ClipBox& box);
inline void ScanThinLine(SpanPainter& painter, std::span<const Offset> points, CapStyle cap) {
  ScanThinLine(painter, points, cap, ClipBoxOf(painter.Bounds()));
}
// A solid polyline of width 1 or more.
void ScanWideLine(SpanPainter& painter, std::span<const Offset> points, const Stroke& stroke);
// A dashed polyline; width 0 is drawn as 1.
void ScanDashedLine(SpanPainter& painter, std::span<const Offset> points, Stroke stroke);

void ScanFilledArcs(SpanPainter& painter, std::span<const ArcRec> arcs, ArcMode mode);
// Arc outlines of any width and style. Consecutive arcs whose ends meet are joined.
void ScanArcOutlines(SpanPainter& painter, std::span<const ArcRec> arcs, const Stroke& stroke);

// Gives back the memory of the tables that ScanArcOutlines keeps from call to call.
void FreeArcSpanCache();
bool ArcSpanCacheIsEmpty();

}  // namespace xserver
