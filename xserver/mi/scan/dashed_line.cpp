// Dashed polylines: each dash is a quadrilateral, and the place in the dash list carries over from segment to segment.
#include "xserver/mi/scan/figures.h"
#include "xserver/mi/scan/line_pen.h"

namespace xserver {
namespace {

constexpr Ink InkFor(bool on) { return on ? Ink::Foreground : Ink::Background; }

// Where a dash starts or ends: a stretch straight across the segment.
struct DashEnd {
  // Both points are relative to the origin that is handed to FillBetween with them.
  Vector left;
  Vector right;
  double k = 0;  // the scalar product of its points with the segment's direction

  // The stretch passes through the origin at a right angle to the segment, so k is 0.
  static DashEnd AtOrigin(const LineFace& face) { return {face.corner, -face.corner}; }

  DashEnd Moved(Vector by, const LineFace& face) const {
    const Vector moved = left + by;
    return {moved, right + by, moved.x * face.direction.x + moved.y * face.direction.y};
  }
};

class DashedLine {
 public:
  DashedLine(SpanPainter& painter, const Stroke& stroke, std::size_t pointCount)
      : stroke_(stroke), pen_(painter, stroke, pointCount), dash_(stroke) {}

  void Draw(std::span<const Offset> points) {
    if (points.size() == 1) {
      DrawDot(points.front());
    } else {
      DrawSegments(points);
    }
    pen_.Finish();
  }

 private:
  bool Drawn(bool on) const { return on || stroke_.DoubleDashed(); }
  // Double dashes meet without caps.
  bool DashesHave(CapStyle cap) const { return !stroke_.DoubleDashed() && stroke_.cap == cap; }

  void DrawDot(Offset point) {
    // A lone point takes the state of the first dash, and without double dashes a gap paints
    // nothing. Cap styles other than round and projecting also leave it unpainted.
    if (!Drawn(dash_.On())) return;
    const int width = stroke_.width;
    const Ink ink = InkFor(dash_.On());
    if (stroke_.cap == CapStyle::Round) pen_.RoundEnd(ink, {1.0 * point.x, 1.0 * point.y}, {});
    if (stroke_.cap == CapStyle::Projecting) {
      pen_.Box(ink, BoxAt(point.x - width / 2, point.y - width / 2, width, width));
    }
  }

  void DrawSegments(std::span<const Offset> points) {
    const bool closed = points.front() == points.back();
    const bool projecting = stroke_.cap == CapStyle::Projecting;
    const bool rounded = stroke_.cap == CapStyle::Round;
    // Kept from before the walk, because closing the line needs it after the cursor has moved on.
    const bool beganOn = dash_.On();

    LineFace firstFace;
    LineFace lastFace;
    bool endedOn = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const bool first = i == 1;
      const bool last = i + 1 == points.size();
      const bool startsOn = dash_.On();
      const SegmentFaces faces{points[i - 1], points[i], stroke_.width};
      // Only an open line projects at its start. A closed line that begins with a dash does not
      // project at its end either, since the closing code below completes that corner.
      miDashSegmentPieces(faces, projecting && first && !closed, projecting && last && (!closed || !beganOn));

      if (first) firstFace = faces.start;
      // The start of a closed line waits until the last face is known. Elsewhere a drawn start is
      // joined to the previous segment if that ended drawn, and otherwise gets a round cap if the
      // style asks for one.
      if (Drawn(startsOn) && !(first && closed)) {
        if (!first && Drawn(endedOn)) {
          pen_.Join(InkFor(startsOn), faces.start, lastFace);
        } else if (rounded) {
          pen_.RoundCap(InkFor(startsOn), faces.start);
        }
      }
      lastFace = faces.end;
      // At the start of a dash the cursor has already left the dash in which the segment ended,
      // and that one had the opposite state.
      endedOn = dash_.On() != dash_.AtDashStart();
    }

    if (Drawn(endedOn)) {
      if (closed && Drawn(beganOn)) return pen_.Join(InkFor(endedOn), firstFace, lastFace);
      if (rounded) pen_.RoundCap(InkFor(endedOn), lastFace);
    } else if (closed && beganOn) {
      // The line ends in a gap but began with a dash, so there is nothing to join and the start
      // receives the cap that was held back.
      if (projecting) miProjectingCapFace(firstFace);
      if (rounded) pen_.RoundCap(Ink::Foreground, firstFace);
    }
  }

  // Cuts one segment into dashes. Pieces that end before the segment does are measured from its
  // start, the last one from its end.
  void miDashSegmentPieces(const SegmentFaces& faces, bool projectStart, bool projectEnd) {
    const LineFace& face = faces.start;
    const Vector run{1.0 * face.direction.x, 1.0 * face.direction.y};
    Vector center{1.0 * face.point.x, 1.0 * face.point.y};

    DashEnd from = DashEnd::AtOrigin(face);
    DashEnd to = from;
    // Only the start is moved back; `to` was copied before, so dash lengths still count from the
    // real end point.
    if (projectStart) from = from.Moved(-face.Reach(), face);

    bool first = true;
    double lengthLeft = faces.length;
    // A dash that ends exactly with the segment is left to the code after the loop.
    for (; lengthLeft > dash_.Remaining(); dash_.NextDash()) {
      const Vector step{dash_.Remaining() * run.x / faces.length, dash_.Remaining() * run.y / faces.length};
      to = to.Moved(step, face);
      if (Drawn(dash_.On())) {
        const bool projects = DashesHave(CapStyle::Projecting);
        // Projections go into the filled shape only; `from` and `to` keep the real ends for the
        // next dash. The first start was already extended if projectStart asked for it.
        FillDash(face, face.point, projects && !first ? from.Moved(-face.Reach(), face) : from,
                 projects ? to.Moved(face.Reach(), face) : to);
        if (DashesHave(CapStyle::Round)) {
          if (!first) pen_.RoundEnd(Ink::Foreground, center, {{face.point, face.direction, from.k}});
          pen_.RoundEnd(Ink::Foreground, center + step, {{face.point, -face.direction, -to.k}});
        }
      }
      lengthLeft -= dash_.Remaining();
      center = center + step;
      // The next piece starts with the same k, so two adjoining dashes evaluate one common line
      // and share no pixel.
      from = to;
      first = false;
    }

    // Moving the origin to the segment's end lowers k by the squared length. With a run of (3,4),
    // a start 2 along has k = 2 * 5 = 10 and becomes 10 - 25 = -15, which is 3 before the end.
    if (Drawn(dash_.On())) {
      // The last piece is measured from the segment's end, so that rounding cannot move that end.
      from = {from.left - run, from.right - run, from.k - (run.x * run.x + run.y * run.y)};
      to = DashEnd::AtOrigin(face);
      const bool projects = DashesHave(CapStyle::Projecting) && !first;
      FillDash(face, faces.end.point, projects ? from.Moved(-face.Reach(), face) : from,
               projectEnd ? to.Moved(face.Reach(), face) : to);
      // The rounding at the segment's own end is left to DrawSegments, which knows whether a join
      // follows.
      if (DashesHave(CapStyle::Round) && !first) {
        pen_.RoundEnd(Ink::Foreground, center, {{faces.end.point, face.direction, from.k}});
      }
    }
    // The loop leaves lengthLeft at no more than Remaining(), so this is not negative. Dashes of 4
    // on a length of 10 leave 2 for the last piece, and the next segment continues with 4 - 2 = 2.
    dash_.SetRemaining(static_cast<int>(dash_.Remaining() - lengthLeft));
  }

  void FillDash(const LineFace& face, Offset origin, const DashEnd& from, const DashEnd& to) {
    FillBetween(InkFor(dash_.On()), face, origin, from, to);
  }

  // Half the line's width behind the start of a closed line.
  void miProjectingCapFace(const LineFace& face) {
    const DashEnd start = DashEnd::AtOrigin(face);
    FillBetween(Ink::Foreground, face, face.point, start.Moved(-face.Reach(), face), start);
  }

  void FillBetween(Ink ink, const LineFace& face, Offset origin, const DashEnd& from, const DashEnd& to) {
    const auto [dx, dy] = face.direction;
    const Vector vertices[] = {from.left, to.left, to.right, from.right};
    // For a slope of (-dy, dx) the line equation says that the scalar product with the direction
    // equals k, hence the short sides use the k of the dash ends. The opposite side runs the other
    // way, which negates it.
    const PolySlope slopes[] = {{dx, dy, face.k}, {-dy, dx, to.k}, {-dx, -dy, face.k}, {dy, -dx, -from.k}};
    AddConvexPolygon(pen_.Piece(), vertices, slopes, origin);
    pen_.Commit(ink);
  }

  const Stroke& stroke_;
  LinePen pen_;
  DashCursor dash_;
};

}  // namespace

// DashedLine keeps a reference to this copy of the stroke, and the width has to be raised before
// the pen and the cursor are built from it.
void ScanDashedLine(SpanPainter& painter, std::span<const Offset> points, Stroke stroke) {
  if (points.empty()) return;
  stroke.width = std::max(stroke.width, 1);
  DashedLine{painter, stroke, points.size()}.Draw(DistinctPoints(points));
}

}  // namespace xserver
