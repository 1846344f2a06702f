// The body of one arc, without caps or joins, and the faces at its two ends.
#pragma once

#include "xserver/mi/scan/arithmetic.h"
#include "xserver/mi/scan/span_painter.h"

namespace xserver {

// An arc or one dash of it. The extent is at most a full circle either way.
struct ArcShape {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int angle = 0;
  int extent = 0;

  static ArcShape From(const ArcRec& arc) { return {arc.x, arc.y, arc.width, arc.height, arc.angle1, arc.Extent()}; }
  Vector HalfSize() const { return {width / 2.0, height / 2.0}; }
  bool IsFlat() const { return width == 0 || height == 0; }
};

// Relative to the centre of the arc's ellipse, y downwards.
struct ArcFace {
  Vector clock;
  Vector center;
  Vector counterClock;
};

enum class ArcEnd { Start, Finish };

// In all of these the line's width is at least 1.
ArcFace FaceOfArc(const ArcShape& arc, ArcEnd end, int lineWidth);
// The spans may overlap each other.
void miArcOutline(SpanList& spans, const ArcShape& arc, int lineWidth);
// The whole outline of an ellipse that is not flat; the spans do not overlap.
void miDrawFullEllipse(SpanList& spans, const ArcShape& arc, int lineWidth);

}  // namespace xserver
