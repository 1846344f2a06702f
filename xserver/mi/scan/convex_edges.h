// Convex polygons whose sides have integer slopes but lie at real distances: the pieces of wide lines. Sides are
// evaluated in integers, so two pieces that share a side neither overlap nor leave a gap.
#pragma once

#include <cstdint>
#include <span>

#include "xserver/mi/scan/arithmetic.h"
#include "xserver/mi/scan/span_painter.h"

namespace xserver {

// The line x * dy - y * dx = k.
struct PolySlope {
  int dx = 0;
  int dy = 0;
  double k = 0;

  // The line of that direction through a point.
  static PolySlope Through(Vector point, int dx, int dy) { return {dx, dy, point.x * dy - point.y * dx}; }
  PolySlope Reversed() const { return {-dx, -dy, -k}; }
};

// A side that is not horizontal, from the row of its upper end downwards.
class PolyEdge {
 public:
  PolyEdge() = default;
  // `top` and the slope are relative to the origin.
  PolyEdge(double top, PolySlope slope, Offset origin);

  int FirstRow() const { return firstRow_; }
  // The first pixel of the row that is not left of the side.
  std::int64_t XAt(int y) const { return origin_.x + CeilDivide(k_ + std::int64_t{y - origin_.y} * dx_, dy_); }

 private:
  Offset origin_;
  int firstRow_ = 0;
  int dx_ = 0;
  int dy_ = 1;
  std::int64_t k_ = 0;
};

// Adds the pixels between two chains of sides, each listed from the top, down to the row before `endRow`.
void miFillEdgePolygon(SpanList& spans, std::span<const PolyEdge> left, std::span<const PolyEdge> right, int endRow);

// Adds a triangle or a convex quadrilateral. Slope i runs from vertex i to the next one.
void AddConvexPolygon(SpanList& spans, std::span<const Vector> vertices, std::span<const PolySlope> slopes,
                      Offset origin);

}  // namespace xserver
