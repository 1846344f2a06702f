#include "xserver/gdi/drawing/lines.h"

#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/pens.h"
#include "xserver/mi/drawing/figure_ops.h"

namespace xserver {
namespace {

constexpr size_t kFewestSegmentsAsRects = 50;

// A geometric pen with the GC's caps and joins, which Windows 95 does not have.
DWORD gdiPenStyleForGC(const GCRec& gc) {
  constexpr DWORD kCaps[] = {PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE, PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE};
  constexpr DWORD kJoins[] = {PS_JOIN_MITER, PS_JOIN_ROUND, PS_JOIN_BEVEL};
  if (OnWindows95()) return PS_GEOMETRIC;
  return PS_GEOMETRIC | kCaps[static_cast<size_t>(gc.capStyle)] | kJoins[static_cast<size_t>(gc.joinStyle)];
}

bool HasNoLength(const Segment& segment) { return segment.x1 == segment.x2 && segment.y1 == segment.y2; }

// Each segment's two ends as device points. A segment without length is lengthened, because a pen would not draw it.
// Gives the number of segments that are vertical, horizontal or without length.
size_t gdiConvertSegments(std::vector<POINT>& ends, std::span<const Segment> segments, Offset shift, CapStyle cap) {
  const int stretch = cap == CapStyle::NotLast ? 1 : 2;
  size_t axisParallel = 0;
  ends.clear();
  ends.reserve(2 * segments.size());
  for (const Segment& segment : segments) {
    const int extra = HasNoLength(segment) ? stretch : 0;
    axisParallel += segment.x1 == segment.x2 || segment.y1 == segment.y2;
    ends.push_back({segment.x1 + shift.x, segment.y1 + shift.y});
    ends.push_back({segment.x2 + shift.x + extra, segment.y2 + shift.y + extra});
  }
  return axisParallel;
}

// Fills the leading run of vertical and horizontal segments as rectangles of the line width, with the GC's pattern
// operation and the foreground's brush. One without length counts as vertical, and its rectangle is empty. Gives the
// number of device points that it drew.
size_t gdiSegmentsAsRects(const DrawableDC& dc, GCRec& gc, std::span<const Segment> segments, int width) {
  const DrawableRec& drawable = dc.Drawable();
  std::vector<BoxRec> boxes;
  for (const Segment& segment : segments) {
    const bool vertical = segment.x1 == segment.x2;
    if (!vertical && segment.y1 != segment.y2) break;
    const int x = drawable.x + std::min(segment.x1, segment.x2);
    const int y = drawable.y + std::min(segment.y1, segment.y2);
    boxes.push_back(vertical ? BoxAt(x - width / 2, y, width, std::abs(segment.y2 - segment.y1))
                             : BoxAt(x, y - width / 2, std::abs(segment.x2 - segment.x1), width));
  }
  FillSolid(dc, gc, gdiPlanemaskBrushes(drawable, Paint::Of(gc)), boxes);
  return 2 * boxes.size();
}

void StrokeSegments(const DrawableDC& dc, GCRec& gc, DWORD style, std::span<const POINT> ends) {
  if (ends.empty()) return;
  StrokeWithPen(dc, gc, style, [&] { DrawSegments(dc, ends); });
}

void StrokePolyline(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  const std::vector<POINT> path = gdiConvertPoints(mode, points, dc.FromDrawable());
  const DWORD style = gc.lineWidth <= 1 ? PS_COSMETIC : gdiPenStyleForGC(gc);
  StrokeWithPen(dc, gc, style, [&] { Polyline(dc.Handle(), path.data(), static_cast<int>(path.size())); });
}

}  // namespace

void gdiPolylines(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  StrokePolyline(drawable, gc, mode, points);
}

// The pens of the plane mask's passes clear the planes where the colour has 0 and set those where it has 1.
void gdiPolylinesPlanemask(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  StrokePolyline(drawable, gc, mode, points);
}

void gdiPolySegment(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments) {
  if (segments.size() == 1 && HasNoLength(segments.front()) && gc.capStyle != CapStyle::NotLast) {
    const Point dot[] = {{segments.front().x1, segments.front().y1}, {}};
    return (gc.lineWidth <= 1 ? miThinLine : miWideLine)(drawable, gc, CoordMode::Previous, std::span{dot});
  }

  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  std::vector<POINT> ends;
  const size_t axisParallel = gdiConvertSegments(ends, segments, dc.FromDrawable(), gc.capStyle);
  std::span<const POINT> rest = ends;
  if (axisParallel > 0 && segments.size() >= kFewestSegmentsAsRects && gc.lineStyle == LineStyle::Solid) {
    rest = rest.subspan(gdiSegmentsAsRects(dc, gc, segments, std::max<int>(gc.lineWidth, 1)));
  }
  const DWORD thinStyle = drawable.IsPixmap() ? gdiPenStyleForGC(gc) : PS_COSMETIC;
  StrokeSegments(dc, gc, gc.lineWidth <= 1 ? thinStyle : PS_GEOMETRIC, rest);
}

void gdiPolySegmentPlanemask(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments) {
  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  std::vector<POINT> ends;
  gdiConvertSegments(ends, segments, dc.FromDrawable(), gc.capStyle);
  const DWORD wideStyle = gc.lineWidth == 2 ? PS_GEOMETRIC : gdiPenStyleForGC(gc);
  StrokeSegments(dc, gc, gc.lineWidth <= 1 ? PS_COSMETIC : wideStyle, ends);
}

void gdiPolySegmentAsLines(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments) {
  for (const Segment& segment : segments) {
    const Point ends[] = {{segment.x1, segment.y1}, {segment.x2, segment.y2}};
    gc.ops->Polylines(drawable, gc, CoordMode::Origin, std::span{ends});
  }
}

}  // namespace xserver
