// Solid polylines of width 1 and more.
#include <utility>

#include "xserver/mi/scan/figures.h"
#include "xserver/mi/scan/line_pen.h"

namespace xserver {
namespace {

// A segment that runs downwards, or to the right when it is horizontal.
struct OrderedSegment {
  Offset from;
  Offset to;
  bool projectFrom;
  bool projectTo;
};

// An even split is impossible for odd widths, so the extra pixel goes below or to the right: width
// 5 at y 0 gives rows -2 to 2. The projections use the same two parts, so a single point with both
// flags set becomes a square of exactly the line's width.
BoxRec AxisAlignedBox(const OrderedSegment& segment, int width) {
  const int before = width / 2;
  const int after = width - before;
  const int lead = segment.projectFrom ? before : 0;
  const int trail = segment.projectTo ? after : 0;
  const auto [from, to] = std::pair{segment.from, segment.to};
  if (from.y == to.y) return MakeBox(from.x - lead, from.y - before, to.x + trail, from.y + after);
  return MakeBox(from.x - before, from.y - lead, from.x + after, to.y + trail);
}

// The caller must have ordered the segment and ruled out horizontal and vertical ones: the choice
// of sides below relies on the segment running downwards with dx not zero.
void AddSlopedSegment(SpanList& spans, const OrderedSegment& segment, int width) {
  const LineFace face = SegmentFaces{segment.from, segment.to, width}.start;
  const auto [dx, dy] = face.direction;
  const Vector lead = segment.projectFrom ? -face.Reach() : Vector{};
  const Vector trail = segment.projectTo ? face.Reach() : Vector{};
  // The corner that lies higher depends on which way the line leans, and the end edges start from
  // it.
  const Vector upperCorner = dx > 0 ? face.corner : -face.corner;

  const auto endEdge = [&](Offset point, Vector shift) {
    const Vector corner = upperCorner + shift;
    // An unshifted end edge runs through the end point itself; a projecting one does not, so its
    // slope is worked out from the moved corner.
    const PolySlope slope = shift == Vector{} ? PolySlope{-face.direction.y, face.direction.x}
                                              : PolySlope::Through(corner, -face.direction.y, face.direction.x);
    return PolyEdge{corner.y, slope, point};
  };
  const PolyEdge top = endEdge(segment.from, lead);
  const PolyEdge bottom = endEdge(segment.to, trail);
  const PolyEdge right{face.corner.y + lead.y, {dx, dy, face.k}, segment.from};
  const PolyEdge left{lead.y - face.corner.y, {dx, dy, -face.k}, segment.from};
  // The lowest corner is the one opposite upperCorner at the far end. It is relative to that end,
  // hence the added row.
  const int endRow = Ceiling(trail.y - upperCorner.y) + segment.to.y;

  // Leaning right, the top edge falls to the left and so begins the left side, and the bottom edge
  // finishes the right one. Leaning left, the two swap sides.
  const PolyEdge leftSide[] = {dx > 0 ? top : left, dx > 0 ? left : bottom};
  const PolyEdge rightSide[] = {dx > 0 ? right : top, dx > 0 ? bottom : right};
  miFillEdgePolygon(spans, leftSide, rightSide, endRow);
}

void miWideLineSegment(LinePen& pen, OrderedSegment segment, int width) {
  if (std::pair{segment.to.y, segment.to.x} < std::pair{segment.from.y, segment.from.x}) {
    // The projection flags move with their ends, or a cap would appear at the wrong one.
    segment = {segment.to, segment.from, segment.projectTo, segment.projectFrom};
  }
  if (segment.from.x == segment.to.x || segment.from.y == segment.to.y) {
    return pen.Box(Ink::Foreground, AxisAlignedBox(segment, width));
  }
  AddSlopedSegment(pen.Piece(), segment, width);
  pen.Commit(Ink::Foreground);
}

// A line without length is a square, a disc or nothing, by its caps.
void DrawDot(LinePen& pen, Offset point, const Stroke& stroke) {
  // The equal points take the horizontal branch of AxisAlignedBox. A butt cap passes both tests
  // here without drawing.
  if (stroke.cap == CapStyle::Projecting) miWideLineSegment(pen, {point, point, true, true}, stroke.width);
  if (stroke.cap != CapStyle::Round) return;
  pen.RoundCap(Ink::Foreground, {point, {1, 0}, {}});
  pen.RoundCap(Ink::Foreground, {point, {-1, 0}, {}});
}

void DrawSegments(LinePen& pen, std::span<const Offset> points, const Stroke& stroke) {
  // A closed line gets a join where its ends meet, so both kinds of cap are switched off.
  const bool closed = points.front() == points.back();
  const bool projects = stroke.cap == CapStyle::Projecting && !closed;
  const bool rounded = stroke.cap == CapStyle::Round && !closed;

  // Both faces are set only in the loop, so there must be at least two points.
  LineFace firstFace;
  LineFace lastFace;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const bool first = i == 1;
    const bool last = i + 1 == points.size();
    miWideLineSegment(pen, {points[i - 1], points[i], projects && first, projects && last}, stroke.width);

    const SegmentFaces faces{points[i - 1], points[i], stroke.width};
    if (first) {
      firstFace = faces.start;
    } else {
      pen.Join(Ink::Foreground, faces.start, lastFace);
    }
    // This must follow the join, which still needs the end face of the segment before.
    lastFace = faces.end;
  }

  // The first segment is treated as the one that follows the last, in the same argument order as
  // above.
  if (closed) pen.Join(Ink::Foreground, firstFace, lastFace);
  if (rounded) {
    pen.RoundCapOrPixel(Ink::Foreground, firstFace);
    pen.RoundCapOrPixel(Ink::Foreground, lastFace);
  }
}

}  // namespace

void ScanWideLine(SpanPainter& painter, std::span<const Offset> points, const Stroke& stroke) {
  if (points.empty()) return;
  LinePen pen{painter, stroke, points.size()};
  const std::vector<Offset> distinct = DistinctPoints(points);
  if (distinct.size() == 1) {
    // A single point gives no direction to build faces from, so it is drawn by its cap alone.
    DrawDot(pen, distinct.front(), stroke);
  } else {
    DrawSegments(pen, distinct, stroke);
  }
  pen.Finish();
}

}  // namespace xserver
