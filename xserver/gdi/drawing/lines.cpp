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

// A segment without length is lengthened, because a pen would not draw it.
std::vector<POINT> gdiConvertSegments(std::span<const Segment> segments, Offset shift, CapStyle cap) {
  const int stretch = cap == CapStyle::NotLast ? 1 : 2;
  std::vector<POINT> ends;
  ends.reserve(2 * segments.size());
  for (const Segment& segment : segments) {
    const int extra = HasNoLength(segment) ? stretch : 0;
    ends.push_back({segment.x1 + shift.x, segment.y1 + shift.y});
    ends.push_back({segment.x2 + shift.x + extra, segment.y2 + shift.y + extra});
  }
  return ends;
}

// Fills the leading horizontal and vertical segments as rectangles, and gives the others.
std::span<const Segment> gdiSegmentsAsRects(const DrawableDC& dc, GCRec& gc, std::span<const Segment> segments) {
  const DrawableRec& drawable = dc.Drawable();
  const int width = std::max<int>(gc.lineWidth, 1);
  std::vector<BoxRec> boxes;
  for (const Segment& segment : segments) {
    // One without length counts as vertical, and its rectangle is empty.
    const bool vertical = segment.x1 == segment.x2;
    if (!vertical && segment.y1 != segment.y2) break;
    const int x = drawable.x + std::min(segment.x1, segment.x2);
    const int y = drawable.y + std::min(segment.y1, segment.y2);
    boxes.push_back(vertical ? BoxAt(x - width / 2, y, width, std::abs(segment.y2 - segment.y1))
                             : BoxAt(x, y - width / 2, std::abs(segment.x2 - segment.x1), width));
  }
  FillBoxes(dc, gc, boxes);
  return segments.subspan(boxes.size());
}

void StrokeSegments(const DrawableDC& dc, GCRec& gc, DWORD style, std::span<const Segment> segments) {
  if (segments.empty()) return;
  const std::vector<POINT> ends = gdiConvertSegments(segments, dc.FromDrawable(), gc.capStyle);
  StrokeWithPen(dc, gc, style, [&] { DrawSegments(dc, ends); });
}

}  // namespace

void gdiPolylines(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  const std::vector<POINT> path = gdiConvertPoints(mode, points, dc.FromDrawable());
  const DWORD style = gc.lineWidth <= 1 ? PS_COSMETIC : gdiPenStyleForGC(gc);
  StrokeWithPen(dc, gc, style, [&] { Polyline(dc.Handle(), path.data(), static_cast<int>(path.size())); });
}

void gdiPolySegment(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments) {
  if (segments.size() == 1 && HasNoLength(segments.front()) && gc.capStyle != CapStyle::NotLast) {
    const Point dot[] = {{segments.front().x1, segments.front().y1}, {}};
    return (gc.lineWidth <= 1 ? miThinLine : miWideLine)(drawable, gc, CoordMode::Previous, std::span{dot});
  }

  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  if (segments.size() >= kFewestSegmentsAsRects && gc.lineStyle == LineStyle::Solid) {
    segments = gdiSegmentsAsRects(dc, gc, segments);
  }
  const DWORD thinStyle = drawable.IsPixmap() ? gdiPenStyleForGC(gc) : PS_COSMETIC;
  StrokeSegments(dc, gc, gc.lineWidth <= 1 ? thinStyle : PS_GEOMETRIC, segments);
}

void gdiPolySegmentPlanemask(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments) {
  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  const DWORD wideStyle = gc.lineWidth == 2 ? PS_GEOMETRIC : gdiPenStyleForGC(gc);
  StrokeSegments(dc, gc, gc.lineWidth <= 1 ? PS_COSMETIC : wideStyle, segments);
}

void gdiPolySegmentAsLines(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments) {
  for (const Segment& segment : segments) {
    const Point ends[] = {{segment.x1, segment.y1}, {segment.x2, segment.y2}};
    gc.ops->Polylines(drawable, gc, CoordMode::Origin, std::span{ends});
  }
}

}  // namespace xserver
