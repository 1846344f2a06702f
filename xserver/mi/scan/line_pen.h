// The parts that solid and dashed wide lines have in common: joins, round ends, and painting the pieces so that no
// pixel is painted twice where that would show.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "xserver/mi/scan/convex_edges.h"
#include "xserver/mi/scan/path.h"
#include "xserver/mi/scan/span_group.h"

namespace xserver {

// One end of a wide segment.
struct LineFace {
  Offset point;
  Offset direction;  // from this end into the segment
  Vector corner;     // half the width from the point, on the left of the direction as the screen shows it
  double k = 0;      // of the side through the corner

  PolySlope Side() const { return {direction.x, direction.y, k}; }
  // The direction's vector of half the width.
  Vector Reach() const { return {-corner.y, corner.x}; }
  LineFace Reversed() const { return {point, -direction, -corner, k}; }
};

struct SegmentFaces {
  SegmentFaces(Offset from, Offset to, int width);

  LineFace start;
  LineFace end;
  double length = 0;
};

// A straight cut across a line. Pixels p with (p - origin) . direction < k lie behind it.
struct LineCut {
  Offset origin;
  Offset direction;
  double k = 0;
};

// The points of a polyline without immediate repetitions.
std::vector<Offset> DistinctPoints(std::span<const Offset> points);

class LinePen {
 public:
  LinePen(SpanPainter& painter, const Stroke& stroke, std::size_t pointCount);

  // Where a piece is gathered before it is committed.
  SpanList& Piece() { return piece_; }
  void Commit(Ink ink);

  void Box(Ink ink, const BoxRec& box);
  // Joins the segment that starts at a point to the one that ends there.
  void Join(Ink ink, LineFace next, LineFace previous);
  // The round cap on the end of a segment.
  void RoundCap(Ink ink, const LineFace& face);
  // As RoundCap, but a line of width 1 ends in a single pixel.
  void RoundCapOrPixel(Ink ink, const LineFace& face);
  // A disc whose centre need not be a pixel. It is reduced to the part behind the cuts when the cap and join styles
  // would let the rest show.
  void RoundEnd(Ink ink, Vector center, std::initializer_list<LineCut> cuts);

  // Paints what was held back.
  void Finish();

 private:
  struct LineSpanGroups {
    SpanGroup foreground;
    SpanGroup background;
  };

  bool DrawsSinglePixels() const { return stroke_.width == 1 && !groups_; }
  bool RoundEndsAreCut() const;
  void Pixel(Ink ink, Offset point);
  void RoundEndAtPixel(Ink ink, Offset center, std::initializer_list<LineCut> cuts);
  void AngularJoin(Ink ink, LineFace next, LineFace previous, std::int64_t turn);

  SpanPainter& painter_;
  const Stroke& stroke_;
  SpanList piece_;
  std::optional<LineSpanGroups> groups_;
};

}  // namespace xserver
