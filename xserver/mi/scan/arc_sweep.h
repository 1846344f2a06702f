// The spans of a wide arc between two angles of the first quadrant, mirrored into any of the four.
#pragma once

#include "xserver/mi/scan/arc_outline.h"
#include "xserver/mi/scan/arc_span_table.h"
#include "xserver/mi/scan/ellipse_offset.h"

namespace xserver {

struct Sweep {
  int from = 0;  // in 1/64 degree from the horizontal axis towards the vertical one
  int to = 0;
  unsigned quadrants = 0;  // one bit each, counter-clockwise from the upper right
};

// Of the arc only the position and the size are used; it must not be flat. The table is the arc's.
void AddSweep(SpanList& spans, const ArcShape& arc, int lineWidth, const ArcSpanTable& table, const Sweep& sweep);

}  // namespace xserver
