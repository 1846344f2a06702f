#include "xserver/mi/scan/arc_ends.h"

#include <limits>
#include <utility>

namespace xserver {
namespace {

constexpr double kHalfTurn = 180;

// Ends that meet at this angle or more are bevelled even when a miter is asked for.
constexpr double kMiterLimitDegrees = 169;

// Where the origin of a polygon lies. The whole pixels are kept apart so that they cost no precision.
struct Frame {
  Offset pixels;
  Vector rest;
};

double SnapToRow(double y) { return std::abs(y - std::round(y)) <= kEpsilon ? std::round(y) : y; }

// The polygon is convex.
void miFillDoublePolygon(SpanList& spans, std::span<const Vector> points, const Frame& frame) {
  const auto [top, bottom] = std::ranges::minmax(points, {}, &Vector::y);
  const RowRange rows = spans.VisibleRows(frame.pixels.y + Ceiling(top.y + frame.rest.y),
                                          frame.pixels.y + Ceiling(bottom.y + frame.rest.y));
  if (rows.first >= rows.end) return;

  struct Reach {
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
  };
  std::vector<Reach> reaches(static_cast<std::size_t>(rows.end - rows.first));
  const auto placed = [&](Vector point) { return Vector{point.x + frame.rest.x, SnapToRow(point.y + frame.rest.y)}; };

  Vector previous = placed(points.back());
  for (const Vector& point : points) {
    const Vector current = placed(point);
    const auto [upper, lower] = std::minmax(previous, current, [](Vector a, Vector b) { return a.y < b.y; });
    const int end = std::min(frame.pixels.y + Ceiling(lower.y), rows.end);
    for (int y = std::max(frame.pixels.y + Ceiling(upper.y), rows.first); y < end; ++y) {
      const double x = upper.x + (lower.x - upper.x) / (lower.y - upper.y) * (y - frame.pixels.y - upper.y);
      Reach& reach = reaches[static_cast<std::size_t>(y - rows.first)];
      reach = {std::min(reach.left, x), std::max(reach.right, x)};
    }
    previous = current;
  }

  int y = rows.first;
  for (const Reach& reach : reaches) {
    spans.Add(y++, frame.pixels.x + Ceiling(reach.left), frame.pixels.x + Ceiling(reach.right));
  }
}

// Appends points about a pixel apart on the circle of that diameter, counter-clockwise from the direction of `corner`.
void miArcPolygonPoints(std::vector<Vector>& points, Vector center, Vector corner, double extent, int diameter) {
  const double radius = diameter / 2.0;
  const double start = DegAtan2(corner.y - center.y, corner.x - center.x);
  const int steps = static_cast<int>(std::abs(extent) / DegAsin(1 / std::max(radius, 1.0))) + 1;
  const double step = -extent / steps;
  const auto onCircle = [radius](double angle) { return Vector{radius * DegCos(angle), radius * DegSin(angle)}; };

  // Each point follows from the two before it.
  const double factor = 2 * DegCos(step);
  Vector current = onCircle(start);
  Vector next = onCircle(start + step);
  for (int i = 0; i < steps; ++i) {
    points.push_back(center + current);
    current = std::exchange(next, Vector{factor * next.x - current.x, factor * next.y - current.y});
  }
  points.push_back(center + onCircle(start - extent));
}

// From this width on, round caps and joins are filled row by row as the circular sectors that their polygons
// approximate, to well below a thousandth of a pixel: a polygon would have a point for every pixel of its outline,
// however little of it can be seen.
constexpr int kLargestPolygonSector = 512;

// Cuts a row, at `rise` below the centre, to the points whose angle lies within a half turn above the direction's.
void KeepAngleAbove(Vector direction, double rise, double& left, double& right) {
  if (direction.y == 0) {
    if (direction.x * rise < 0) right = left;
    return;
  }
  const double edge = direction.x * rise / direction.y;
  if (direction.y > 0) right = std::min(right, edge);
  if (direction.y < 0) left = std::max(left, edge);
}

// The sector of the circle of that diameter from the direction of `corner`, turning by `extent` degrees the way that
// angles decrease (counter-clockwise on the screen), in the visible rows only. The extent is at most a half turn.
void AddLargeSector(SpanList& spans, const Frame& frame, Vector center, Vector corner, double extent, int diameter) {
  const double radius = diameter / 2.0;
  const Vector middle = Vector{1.0 * frame.pixels.x, 1.0 * frame.pixels.y} + frame.rest + center;
  const double start = DegAtan2(corner.y - center.y, corner.x - center.x);
  const Vector first{DegCos(start), DegSin(start)};
  const Vector last{DegCos(start - extent), DegSin(start - extent)};
  // The sector's angles lie above that of `from` and below that of `to`.
  const Vector from = extent >= 0 ? last : first;
  const Vector to = extent >= 0 ? first : last;

  const RowRange rows = spans.VisibleRows(Ceiling(middle.y - radius), Ceiling(middle.y + radius));
  for (int y = rows.first; y < rows.end; ++y) {
    const double rise = y - middle.y;
    const double halfChord = SafeSqrt(radius * radius - rise * rise);
    double left = -halfChord;
    double right = halfChord;
    KeepAngleAbove(from, rise, left, right);
    KeepAngleAbove(-to, rise, left, right);
    if (left < right) spans.Add(y, Ceiling(middle.x + left), Ceiling(middle.x + right));
  }
}

bool OutOfSight(const SpanList& spans, const Frame& frame, Vector center, int width) {
  const Vector point = center + frame.rest;
  const Offset pixel = frame.pixels + Offset{Floor(point.x), Floor(point.y)};
  const int reach = width / 2 + 2;
  return !BoxAt(pixel.x - reach, pixel.y - reach, 2 * reach, 2 * reach).Overlaps(spans.Bounds());
}

ArcFace FaceInFrame(const ArcShape& arc, ArcEnd end, int lineWidth, const Frame& frame) {
  const ArcFace face = FaceOfArc(arc, end, lineWidth);
  const Vector shift =
      Vector{1.0 * frame.pixels.x - arc.x, 1.0 * frame.pixels.y - arc.y} + (frame.rest - arc.HalfSize());
  return {face.clock - shift, face.center - shift, face.counterClock - shift};
}

Vector MiterPoint(Vector center, Vector corner, Vector otherCorner) {
  const auto squared = [](Vector v) { return v.x * v.x + v.y * v.y; };
  const Vector middle{(corner.x + otherCorner.x) / 2, (corner.y + otherCorner.y) / 2};
  const double halfGapSquared = squared(corner - otherCorner) / 4;
  const double toMiddle = SafeSqrt(squared(corner - center) - halfGapSquared);
  if (toMiddle == 0) return middle;
  const double beyond = halfGapSquared / toMiddle;
  return {middle.x + beyond * (middle.x - center.x) / toMiddle, middle.y + beyond * (middle.y - center.y) / toMiddle};
}

}  // namespace

void miCapArc(SpanList& spans, const ArcShape& arc, ArcEnd end, const Stroke& stroke) {
  if (stroke.cap != CapStyle::Projecting && stroke.cap != CapStyle::Round) return;
  const Frame frame{{arc.x, arc.y}, arc.HalfSize()};
  const auto [corner, center, other] = FaceOfArc(arc, end, stroke.width);

  std::vector<Vector> polygon;
  if (stroke.cap == CapStyle::Projecting) {
    polygon = {other, corner, corner + Vector{corner.y - center.y, center.x - corner.x},
               other + Vector{center.y - other.y, other.x - center.x}};
  } else if (stroke.width >= kLargestPolygonSector) {
    AddLargeSector(spans, frame, center, corner, kHalfTurn, stroke.width);
  } else if (!OutOfSight(spans, frame, center, stroke.width)) {
    miArcPolygonPoints(polygon, center, corner, kHalfTurn, stroke.width);
  }
  if (!polygon.empty()) miFillDoublePolygon(spans, polygon, frame);
}

void miJoinArcs(SpanList& spans, const ArcShape& first, const ArcShape& second, const Stroke& stroke) {
  const Vector halfSizes = first.HalfSize() + second.HalfSize();
  const Frame frame{{(first.x + second.x) / 2, (first.y + second.y) / 2}, {halfSizes.x / 2, halfSizes.y / 2}};
  const ArcFace ending = FaceInFrame(first, ArcEnd::Finish, stroke.width, frame);
  const ArcFace starting = FaceInFrame(second, ArcEnd::Start, stroke.width, frame);
  if (starting.clock == ending.counterClock) return;

  // The gap opens on whichever side the path turns away from.
  const Vector center = starting.center;
  const bool clockSide = AngleBetween(center, starting.clock, ending.counterClock) >= 0;
  const Vector corner = clockSide ? starting.clock : ending.clock;
  const Vector otherCorner = clockSide ? ending.counterClock : starting.counterClock;
  const double angle = AngleBetween(center, corner, otherCorner);

  if (stroke.join == JoinStyle::Round && stroke.width >= kLargestPolygonSector) {
    return AddLargeSector(spans, frame, center, corner, angle, stroke.width);
  }
  std::vector<Vector> polygon{otherCorner, center, corner};
  if (stroke.join == JoinStyle::Round) miArcPolygonPoints(polygon, center, corner, angle, stroke.width);
  if (stroke.join == JoinStyle::Miter && angle < kMiterLimitDegrees) {
    polygon.push_back(MiterPoint(center, corner, otherCorner));
  }
  miFillDoublePolygon(spans, polygon, frame);
}

}  // namespace xserver
