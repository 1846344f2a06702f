// Filled ellipses, pie slices and chords.
#include <utility>

#include "xserver/mi/scan/arithmetic.h"
#include "xserver/mi/scan/ellipse_stepper.h"
#include "xserver/mi/scan/figures.h"

namespace xserver {
namespace {

// The larger component of an edge's integer slope.
constexpr double kSlopeScale = 32768;
// Edges placed this far out do not limit a row, which then ends at the ellipse itself.
constexpr std::int64_t kFarAway = 1 << 20;

// A straight edge of a slice, followed from the outer rows of its half towards the middle.
class SliceEdge {
 public:
  // With a numerator and a divisor of 1 and no change per step, X() stays at x.
  static SliceEdge Motionless(std::int64_t x, bool top) { return {x, {0, 1}, 1, top}; }

  // The line x * slope.y - y * slope.x = k around the arc's centre, y upwards; slope.y is positive.
  static SliceEdge Sloped(const ArcRec& arc, Offset slope, std::int64_t k, bool top, bool left) {
    // This is the row where FillArcStepper::ForEllipse starts, one outside the first painted row,
    // because AddSlice steps the edges before using them. The lower half takes its mirror image.
    int y = arc.height / 2 + 1 - (arc.width & 1);
    if (!top) y = -y - (arc.height & 1);
    const Offset inward{top ? -slope.x : slope.x, slope.y};
    return {arc.x + arc.width / 2 + (left ? 1 : 0), inward, k + std::int64_t{y} * slope.x, top};
  }

  bool BoundsTop() const { return top_; }
  // The last column strictly left of the line. A numerator of 6 over 3 puts the line at 2 and
  // gives floor(5 / 3) = 1; edges on the left add 1 to the base and so begin at 2.
  std::int64_t X() const { return base_ + FloorDivide(numerator_ - 1, slope_.y); }
  void Step() { numerator_ += slope_.x; }

 private:
  SliceEdge(std::int64_t base, Offset slope, std::int64_t numerator, bool top)
      : base_(base), slope_(slope), numerator_(numerator), top_(top) {}

  std::int64_t base_;
  Offset slope_;
  std::int64_t numerator_;
  bool top_;
};

// Which rows of the upper or lower half are filled, by their distance from the middle.
struct SliceHalf {
  int nearest = 0;
  int farthest = 0;
  bool flipped = false;  // the slice is the whole half except the wedge between the edges

  bool Covers(int y) const { return y >= nearest && y <= farthest; }
};

struct ArcSlice {
  // An even height has one middle row, which the upper half owns; an odd height gives each half
  // its own row 0. Height 4 yields rows 0 to 2 above and 1 to 1 below, height 5 yields 0 to 2 and
  // 0 to 1.
  explicit ArcSlice(const ArcRec& arc) : top{0, arc.height / 2}, bottom{1 - (arc.height & 1), arc.height / 2 - 1} {}

  SliceHalf top;
  SliceHalf bottom;
  SliceEdge edge1 = SliceEdge::Motionless(kFarAway, true);
  SliceEdge edge2 = SliceEdge::Motionless(kFarAway, false);
};

Vector UnitCirclePoint(int angle) {
  const double degrees = 1.0 * angle / kAngleUnitsPerDegree;
  return {DegCos(degrees), DegSin(degrees)};
}

// The direction as integers with a y that is not negative.
Offset IntegerSlope(Vector direction) {
  // The larger component becomes kSlopeScale and the other is rounded: (3, -4) turns into (-24576,
  // 32768), the same line with its y made positive.
  const double scale = std::max(std::abs(direction.x), std::abs(direction.y));
  const auto scaled = [scale](double value) { return Floor(std::abs(value) * kSlopeScale / scale + 0.5); };
  const bool falling = (direction.x < 0) != (direction.y < 0);
  return {falling ? -scaled(direction.x) : scaled(direction.x), scaled(direction.y)};
}

SliceEdge PieEdge(const ArcRec& arc, int angle, bool top, bool left) {
  const Vector unit = UnitCirclePoint(angle);
  const Offset slope = IntegerSlope({unit.x * arc.width, unit.y * arc.height});
  // A horizontal edge cannot limit columns; PieSlice accounts for it by choosing rows.
  if (slope.y == 0) return SliceEdge::Motionless(left ? -kFarAway : kFarAway, top);

  const int oddWidth = arc.width & 1;
  // For width 5 at x = 0 the centre is 2.5, so a right edge ends with column 2 and a left edge
  // begins with 3. For width 4 the columns are 1 and 2.
  if (slope.x == 0) return SliceEdge::Motionless(arc.x + arc.width / 2 + (left ? oddWidth : oddWidth - 1), top);
  // An odd size moves the centre by half a pixel. Doubling the slope turns those halves into whole
  // numbers, so k stays an integer.
  const int k = (arc.height & 1) * slope.x + oddWidth * slope.y;
  return SliceEdge::Sloped(arc, slope + slope, k, top, left);
}

// Selects the rows of each half from the two angles, then builds the edges that limit their
// columns. When the angles lie inside different halves, the default rows stay and each half is cut
// by one edge.
ArcSlice PieSlice(const ArcRec& arc, int angle1, int angle2) {
  ArcSlice slice{arc};
  const int none = arc.height;  // as a nearest row: beyond the half
  // An angle of exactly 180 counts as the lower half where the slice starts and as the upper half
  // where it ends.
  const bool top1 = angle1 < kHalfCircle;
  const bool top2 = angle2 <= kHalfCircle;
  // A horizontal edge lies on the middle row. The upper half takes over the lower half's default
  // start, 1 for an even height, before that is reset to 0, so the shared row is painted only from
  // below. For 180 to 270 degrees at height 4 the upper half gets nearest = 4, past its farthest
  // row 2, and stays empty.
  if (angle2 == 0 || angle1 == kHalfCircle) {
    slice.top.nearest = (angle2 != 0 ? top2 : top1) ? slice.bottom.nearest : none;
    slice.bottom.nearest = 0;
  } else if (angle1 == 0 || angle2 == kHalfCircle) {
    slice.top.nearest = slice.bottom.nearest;
    slice.bottom.nearest = (angle1 != 0 ? top1 : top2) ? none : 0;
  } else if (top1 == top2 && angle2 < angle1) {
    (top1 ? slice.top : slice.bottom).flipped = true;
  } else if (top1 == top2) {
    slice.top.nearest = top1 ? 1 : none;
    slice.bottom.nearest = top1 ? none : 0;
  }
  slice.edge1 = PieEdge(arc, angle1, top1, !top1);
  slice.edge2 = PieEdge(arc, angle2, top2, top2);
  return slice;
}

void CutAtRow(ArcSlice& slice, const ArcRec& arc, double y, bool keepAbove) {
  // A row exactly on the chord goes to the part below it: at y = 1 the upper part starts with row
  // 2 and the lower part ends with row 1.
  const int row = Floor(keepAbove ? y + 1 : y);
  // A lower row at distance d lies at -d, or at -d - 1 for an odd height, so row -3 has distance 3
  // or 2.
  const int mirrored = -row - (arc.height & 1);
  if (keepAbove && row >= 0) {
    slice.top.nearest = row;
    slice.bottom.nearest = arc.height;
  } else if (keepAbove) {
    slice.bottom.farthest = mirrored;
  } else if (row >= 0) {
    slice.top.farthest = row;
  } else {
    slice.top.nearest = arc.height;
    slice.bottom.nearest = mirrored;
  }
}

ArcSlice ChordSlice(const ArcRec& arc, int angle1, int angle2) {
  const auto pointAt = [&](int angle) {
    const Vector unit = UnitCirclePoint(angle);
    return Vector{unit.x * arc.width / 2, unit.y * arc.height / 2};
  };
  const Vector run = pointAt(angle2) - pointAt(angle1);
  // Coordinates count from the column arc.x + arc.width / 2, rounded down, and the matching row,
  // so odd sizes put the centre half a pixel to the right and below.
  const Vector centerShift{(arc.width & 1) * 0.5, (arc.height & 1) * -0.5};
  const Vector from = pointAt(angle1) + centerShift;
  const Vector to = pointAt(angle2) + centerShift;

  // At multiples of a quarter circle the doubled run consists of whole numbers, so the slope needs
  // no rounding.
  const bool exact = angle1 % kQuarterCircle == 0 && angle2 % kQuarterCircle == 0;
  const bool downward = run.y < 0;
  const Offset slope =
      exact ? Offset{Floor(downward ? -2 * run.x : 2 * run.x), Floor(2 * std::abs(run.y))} : IntegerSlope(run);

  ArcSlice slice{arc};
  if (slope.y == 0) {
    // Going counter-clockwise, a chord that runs to the left has its arc above it.
    CutAtRow(slice, arc, from.y, run.x < 0);
  } else if (slope.x == 0) {
    // A downward chord has the slice on its left, so x is the last column before it; otherwise x
    // is the first column not left of it. A chord at 2 gives 1 and 2.
    const int x = Ceiling(downward ? from.x - 1 : from.x) + arc.x + arc.width / 2;
    slice.edge1 = SliceEdge::Motionless(x, downward);
    slice.edge2 = SliceEdge::Motionless(x, !downward);
  } else {
    // Averaging the two end points spreads the error of a rounded slope over both. Rounding k up
    // moves no pixel, as the rest of the edge is evaluated in integers.
    const auto k = static_cast<std::int64_t>(std::ceil(((from.x + to.x) * slope.y - (from.y + to.y) * slope.x) / 2));
    slice.edge1 = SliceEdge::Sloped(arc, slope, k, downward, !downward);
    slice.edge2 = SliceEdge::Sloped(arc, slope, k, !downward, !downward);
  }
  return slice;
}

// The columns left <= x < right.
void AddSliceRow(SpanList& spans, const ArcSlice& slice, bool top, int y, std::int64_t left, std::int64_t right) {
  // Going counter-clockwise, the first edge is on the right of the upper half and on the left of the lower one.
  const SliceEdge& leftEdge = top ? slice.edge2 : slice.edge1;
  const SliceEdge& rightEdge = top ? slice.edge1 : slice.edge2;
  // An edge limits only the half it was built for.
  const std::int64_t from = leftEdge.BoundsTop() == top ? std::max(left, leftEdge.X()) : left;
  // X() is the last column inside a right edge, while spans end before their limit.
  const std::int64_t to = rightEdge.BoundsTop() == top ? std::min(right, rightEdge.X() + 1) : right;
  if (!(top ? slice.top : slice.bottom).flipped) return spans.Add(y, from, to);
  // A flipped half keeps both outer parts of the row and leaves out the wedge between the edges.
  spans.Add(y, left, to);
  spans.Add(y, from, right);
}

Offset SpanOrigin(const ArcRec& arc) { return {arc.x + (arc.width + 1) / 2, arc.y + arc.height / 2}; }

void AddSlice(SpanList& upper, SpanList& lower, const ArcRec& arc, ArcMode mode) {
  // A negative extent swaps start and end, so the slice always runs counter-clockwise: 90 degrees
  // with an extent of -90 becomes 0 to 90.
  const int angle1 = Modulo(arc.angle1 + std::min<int>(arc.angle2, 0), kFullCircle);
  const int angle2 = Modulo(arc.angle1 + std::max<int>(arc.angle2, 0), kFullCircle);
  ArcSlice slice = mode == ArcMode::PieSlice ? PieSlice(arc, angle1, angle2) : ChordSlice(arc, angle1, angle2);

  const Offset origin = SpanOrigin(arc);
  for (auto row = FillArcStepper::ForEllipse(arc.width, arc.height); row.Y() > 0;) {
    row.Step();
    // Both edges advance on every row, covered or not, or they would lose step with the ellipse.
    slice.edge1.Step();
    slice.edge2.Step();
    const int left = origin.x - row.X();
    const int right = left + row.Width();
    if (slice.top.Covers(row.Y())) AddSliceRow(upper, slice, true, origin.y - row.Y(), left, right);
    if (slice.bottom.Covers(row.Y()))
      AddSliceRow(lower, slice, false, origin.y + row.Y() + (arc.height & 1), left, right);
  }
}

void AddEllipse(SpanList& upper, SpanList& lower, const ArcRec& arc) {
  const Offset origin = SpanOrigin(arc);
  for (auto row = FillArcStepper::ForEllipse(arc.width, arc.height); row.Y() > 0;) {
    row.Step();
    const int left = origin.x - row.X();
    const int below = row.Y() + (arc.height & 1);
    upper.Add(origin.y - row.Y(), left, left + row.Width());
    // For an even height the middle row is already in the upper list. A single pixel that merely
    // touches the outline is also left out of the lower half.
    if (below != 0 && (row.Width() > 1 || !row.EndsOnOutline())) lower.Add(origin.y + below, left, left + row.Width());
  }
}

}  // namespace

void ScanFilledArcs(SpanPainter& painter, std::span<const ArcRec> arcs, ArcMode mode) {
  // Both lists are filled from the outer rows towards the middle, so the lower one has to be
  // turned round before it can follow the upper.
  SpanList spans{painter.Bounds()};
  SpanList lower{painter.Bounds()};
  for (const ArcRec& arc : arcs) {
    const bool empty = arc.angle2 == 0 || arc.width == 0 || arc.height == 0 || (arc.width == 1 && (arc.height & 1));
    if (empty || !BoxAt(arc.x, arc.y, arc.width + 1, arc.height + 1).Overlaps(painter.Bounds())) continue;
    if (arc.IsWhole()) {
      AddEllipse(spans, lower, arc);
    } else {
      AddSlice(spans, lower, arc, mode);
    }

    // In the order of their rows, equal spans can be painted as one block.
    const auto bottomUp = lower.Spans();
    for (auto span = bottomUp.rbegin(); span != bottomUp.rend(); ++span)
      spans.Add(span->y, span->x, span->x + span->width);
    // This list is never flushed itself; without clearing, its rows would come back with the next
    // arc.
    lower.Clear();
    spans.Flush(painter, SpanOrder::Any);
  }
}

}  // namespace xserver
