// The caps on the free ends of wide arcs, and the joins between arcs whose ends meet.
#pragma once

#include "xserver/mi/scan/arc_outline.h"
#include "xserver/mi/scan/path.h"

namespace xserver {

// In both the stroke's width is at least 1.
void miCapArc(SpanList& spans, const ArcShape& arc, ArcEnd end, const Stroke& stroke);
// Joins the finish of the first arc to the start of the second.
void miJoinArcs(SpanList& spans, const ArcShape& first, const ArcShape& second, const Stroke& stroke);

}  // namespace xserver
