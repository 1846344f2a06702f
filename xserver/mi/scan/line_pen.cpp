/*
 * Builds the joins, round ends and boxes of wide lines and hands them to the painter. SegmentFaces
 * describes both ends of a segment, and from these faces come the polygons, discs and cuts. Shapes
 * gather as spans in piece_, and Commit then paints them at once or, when repeated pixels would
 * show, moves them into the group of their ink. What the groups hold is painted only by Finish, so
 * that call has to follow the last piece.
 */
#include "xserver/mi/scan/line_pen.h"

#include <numbers>

namespace xserver {
namespace {

// The square of 1 / sin(5.5 degrees): joints sharper than 11 degrees are bevelled.
constexpr double kMiterLimitSquared = 108.856472512142;
// The larger component of a bevel's integer slope.
constexpr double kBevelSlopeScale = 65536;

struct Columns {
  std::int64_t left;
  std::int64_t right;
};

// Leaves the columns of row y that lie behind the cut, by the same rule as the sides of a polygon.
Columns CutRow(Columns columns, int y, const LineCut& cut) {
  // A segment of no length has no direction; it is taken to run to the right, as SegmentFaces does
  // for its corner.
  const Offset direction = cut.direction == Offset{} ? Offset{1, 0} : cut.direction;
  if (direction.x == 0) {
    const bool above = y - cut.origin.y < Ceiling(cut.k / direction.y);
    // With k = 0, direction {0, 5} keeps the rows above the origin, and {0, -5} keeps the origin's
    // row and those below it, so opposite cuts share no row.
    return above == (direction.y > 0) ? columns : Columns{0, 0};
  }
  const std::int64_t x = PolyEdge{0, {-direction.y, direction.x, cut.k}, cut.origin}.XAt(y);
  if (direction.x > 0) return {columns.left, std::min(columns.right, x)};
  return {std::max(columns.left, x), columns.right};
}

// The midpoint walk of the circle's outline from the top row down to the middle one; each row but the middle is
// mirrored below it. Pixels exactly on the circle belong to it on the left and at the top.
void AddDisc(SpanList& spans, Offset center, int diameter) {
  if (diameter == 1) return spans.Add(center.y, center.x, center.x + 1);

  struct Row {
    std::int64_t rise;
    std::int64_t left;
    std::int64_t width;
  };
  std::vector<Row> mirrored;
  mirrored.reserve(static_cast<std::size_t>(diameter / 2 + 1));
  std::int64_t y = diameter / 2 + 1;
  std::int64_t e = diameter % 2 ? -4 * y - 3 : -8 * y;
  std::int64_t ex = -4;
  std::int64_t x = 0;
  while (y > 0) {
    e += 8 * y - 4;
    while (e >= 0) {
      ++x;
      ex = -(8 * x + 4);
      e += ex;
    }
    --y;
    std::int64_t width = 2 * x + 1;
    // Equality means that the outline runs exactly through the outermost pixels, so the right one
    // is dropped. Diameter 2 gives the pixel above the centre, then the centre with its left
    // neighbour; the top pixel is not mirrored.
    if (e == ex && width > 1) --width;
    spans.Add(center.y - y, center.x - x, center.x - x + width);
    if (y != 0 && !(width == 1 && e == ex)) mirrored.push_back({y, center.x - x, width});
  }
  // Read backwards, the stored rows continue downwards from the middle one. This keeps the piece
  // in order of y, which SpanGroup relies on.
  for (auto row = mirrored.rbegin(); row != mirrored.rend(); ++row) {
    spans.Add(center.y + row->rise, row->left, row->left + row->width);
  }
}

void AddCutDisc(SpanList& spans, Vector center, int diameter, std::initializer_list<LineCut> cuts) {
  const double radius = diameter / 2.0;
  const int column = Floor(center.x);
  const double fraction = center.x - column;
  const int middleRow = Ceiling(center.y - 0.5);

  const RowRange rows = spans.VisibleRows(Ceiling(center.y - radius), Ceiling(center.y + radius));
  for (int y = rows.first; y < rows.end; ++y) {
    const double rise = center.y - y;
    const double halfChord = SafeSqrt(radius * radius - rise * rise);
    Columns columns{column + Ceiling(fraction - halfChord), column + Ceiling(fraction + halfChord)};
    // A short chord can fall between two pixels: fraction 0.3 and half chord 0.2 give the empty
    // range from column + 1 to column + 1, which becomes column to column + 1.
    if (y <= middleRow && fraction < 0.5) {
      // The upper half always holds the pixel below the circle's highest point.
      columns = {std::min<std::int64_t>(columns.left, column), std::max<std::int64_t>(columns.right, column + 1)};
    }
    for (const LineCut& cut : cuts) columns = CutRow(columns, y, cut);
    spans.Add(y, columns.left, columns.right);
  }
}

// Where the outer sides of two faces meet.
Vector MiterPoint(const LineFace& a, const LineFace& b, std::int64_t turn) {
  const auto sideTerm = [](const LineFace& face) {
    return PolySlope::Through(face.corner, face.direction.x, face.direction.y).k;
  };
  // Needs a turn other than 0, so at least one face has a direction.y to divide by below. The
  // divisor has the right sign only because AngularJoin has reversed one of the faces.
  const double y = (a.direction.y * sideTerm(b) - b.direction.y * sideTerm(a)) / static_cast<double>(turn);
  const LineFace& sloped = a.direction.y != 0 ? a : b;
  return {sloped.corner.x + (y - sloped.corner.y) * sloped.direction.x / sloped.direction.y, y};
}

std::optional<PolySlope> BevelSlope(Vector from, Vector to) {
  const Vector run = to - from;
  const double scale = std::max(std::abs(run.x), std::abs(run.y));
  if (scale == 0) return std::nullopt;
  const int dx = static_cast<int>(run.x * kBevelSlopeScale / scale);
  const int dy = static_cast<int>(run.y * kBevelSlopeScale / scale);
  // The line is laid through the midpoint, which spreads the error of the truncated slope over
  // both ends.
  return PolySlope{dx, dy, ((from.x + to.x) * dy - (from.y + to.y) * dx) / 2};
}

}  // namespace

SegmentFaces::SegmentFaces(Offset from, Offset to, int width) {
  const Offset run = to - from;
  const double half = width / 2.0;
  Vector corner;
  if (run.y == 0) {
    length = std::abs(run.x);
    corner.y = run.x < 0 ? half : -half;
  } else if (run.x == 0) {
    length = std::abs(run.y);
    corner.x = run.y < 0 ? -half : half;
  } else {
    length = std::abs(run.x) == std::abs(run.y) ? std::numbers::sqrt2 * std::abs(run.x) : std::hypot(run.x, run.y);
    const double scale = half / length;
    // The run turned by a right angle and scaled to half the width: run {3, 4} and width 10 give
    // length 5, corner {4, -3} and k = 25. At the other end both signs flip, so k is the same.
    corner = {scale * run.y, -scale * run.x};
  }
  start = {from, run, corner, half * length};
  end = {to, -run, -corner, half * length};
}

std::vector<Offset> DistinctPoints(std::span<const Offset> points) {
  std::vector<Offset> distinct(points.begin(), points.end());
  // Only neighbours are compared, so a closed polyline keeps its last point although it equals the
  // first.
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  return distinct;
}

LinePen::LinePen(SpanPainter& painter, const Stroke& stroke, std::size_t pointCount)
    : painter_(painter), stroke_(stroke), piece_(painter.Bounds()) {
  // Joints need a third point, so a line of two points without round caps is painted directly even
  // if overlap would show.
  const bool piecesOverlap = pointCount > 2 || stroke.cap == CapStyle::Round;
  if (piecesOverlap && stroke.overlapShows) groups_.emplace();
}

void LinePen::Commit(Ink ink) {
  if (!groups_) return piece_.Flush(painter_, SpanOrder::ByRow, ink);

  // Where the two inks meet, the later piece wins.
  const bool foreground = ink == Ink::Foreground;
  // Append takes the first and last span for the range of rows, so a piece has to be gathered from
  // top to bottom. It gets a copy, since piece_ is reused for the next piece.
  const std::span<const Span> spans = piece_.Spans();
  (foreground ? groups_->foreground : groups_->background)
      .Append({spans.begin(), spans.end()}, foreground ? &groups_->background : &groups_->foreground);
  piece_.Clear();
}

void LinePen::Finish() {
  if (!groups_) return;
  groups_->background.FillUnique(painter_, Ink::Background);
  groups_->foreground.FillUnique(painter_, Ink::Foreground);
}

void LinePen::Box(Ink ink, const BoxRec& box) {
  const BoxRec visible = IntersectBoxes(box, painter_.Bounds());
  if (!visible.HasArea()) return;
  if (!groups_) return painter_.PaintBox(ink, visible);
  for (int y = visible.y1; y < visible.y2; ++y) piece_.Add(y, visible.x1, visible.x2);
  Commit(ink);
}

void LinePen::Pixel(Ink ink, Offset point) {
  if (!groups_) {
    if (painter_.Bounds().Contains(point.x, point.y)) painter_.PaintPixel(ink, point);
    return;
  }
  piece_.Add(point.y, point.x, point.x + 1);
  Commit(ink);
}

// Cuts matter for dashed lines and widths above 2, in two cases: round joins with butt caps, and
// other joins with round caps.
bool LinePen::RoundEndsAreCut() const {
  if (!stroke_.Dashed() && stroke_.width <= 2) return false;
  return stroke_.join == JoinStyle::Round ? stroke_.cap == CapStyle::Butt : stroke_.cap == CapStyle::Round;
}

void LinePen::RoundEnd(Ink ink, Vector center, std::initializer_list<LineCut> cuts) {
  // The margin is the whole width, twice the radius, so a disc that reaches into the bounds is not
  // dropped here.
  if (center.x + stroke_.width < piece_.Bounds().x1 || center.x - stroke_.width > piece_.Bounds().x2) return;
  AddCutDisc(piece_, center, stroke_.width, RoundEndsAreCut() ? cuts : std::initializer_list<LineCut>{});
  Commit(ink);
}

void LinePen::RoundEndAtPixel(Ink ink, Offset center, std::initializer_list<LineCut> cuts) {
  if (RoundEndsAreCut()) return RoundEnd(ink, {1.0 * center.x, 1.0 * center.y}, cuts);
  AddDisc(piece_, center, stroke_.width);
  Commit(ink);
}

void LinePen::RoundCap(Ink ink, const LineFace& face) {
  // The direction points into the segment and k is 0, so a cut leaves the half of the disc that
  // lies outside the segment.
  RoundEndAtPixel(ink, face.point, {{face.point, face.direction}});
}

void LinePen::RoundCapOrPixel(Ink ink, const LineFace& face) {
  if (DrawsSinglePixels()) return Pixel(ink, face.point);
  RoundCap(ink, face);
}

void LinePen::Join(Ink ink, LineFace next, LineFace previous) {
  const std::int64_t turn =
      std::int64_t{previous.direction.x} * next.direction.y - std::int64_t{next.direction.x} * previous.direction.y;
  if (stroke_.join != JoinStyle::Round && turn == 0) return;

  if (DrawsSinglePixels()) {
    // The previous direction points back into its segment. After run {5, 0} it is {-5, 0}: next
    // {3, 4} carries on to the right and needs no pixel, while {-3, 4} turns back and does.
    const bool carriesOn = (next.direction.x >= 0) == (previous.direction.x <= 0);
    if (carriesOn) return;
    if (stroke_.join != JoinStyle::Miter) return Pixel(ink, next.point);
  }
  if (stroke_.join != JoinStyle::Round) return AngularJoin(ink, next, previous, turn);
  RoundEndAtPixel(ink, next.point, {{next.point, next.direction}, {previous.point, previous.direction}});
}

void LinePen::AngularJoin(Ink ink, LineFace next, LineFace previous, std::int64_t turn) {
  // Brings both corners to the outer side of the joint.
  LineFace& inner = turn > 0 ? next : previous;
  inner = inner.Reversed();

  const PolySlope previousFace{-previous.direction.y, previous.direction.x};
  const PolySlope nextFace{next.direction.y, -next.direction.x};
  if (stroke_.join == JoinStyle::Miter) {
    const Vector tip = MiterPoint(next, previous, turn);
    // The tip is relative to the joint. A right angle at width 10 puts it at distance squared 50,
    // and 200 is far below the limit of about 10886. Beyond the limit the code falls through to
    // the bevel.
    if ((tip.x * tip.x + tip.y * tip.y) * 4 <= kMiterLimitSquared * stroke_.width * stroke_.width) {
      const auto side = [turn](const LineFace& face) { return turn > 0 ? face.Side() : face.Side().Reversed(); };
      const Vector vertices[] = {previous.corner, {}, next.corner, tip};
      const PolySlope slopes[] = {previousFace, nextFace, side(next), side(previous)};
      AddConvexPolygon(piece_, vertices, slopes, next.point);
      return Commit(ink);
    }
  }

  const auto bevel = BevelSlope(next.corner, previous.corner);
  if (!bevel) return;
  const Vector vertices[] = {previous.corner, {}, next.corner};
  // Slopes follow the order of the vertices: each belongs to the edge from its vertex to the next,
  // and the bevel closes the triangle.
  const PolySlope slopes[] = {previousFace, nextFace, *bevel};
  AddConvexPolygon(piece_, vertices, slopes, next.point);
  Commit(ink);
}

}  // namespace xserver
