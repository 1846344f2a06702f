/*
 * Turns X points into device points, prepares one pen for each pass that a function and plane mask
 * need, and draws lists of separate segments.
 */
#include "xserver/gdi/drawing/pens.h"

#include <new>

#include "xserver/mi/scan/path.h"

namespace xserver {

std::vector<POINT> gdiConvertPoints(CoordMode mode, std::span<const Point> points, Offset shift) {
  std::vector<POINT> converted;
  converted.reserve(points.size());
  for (const Offset& point : AbsolutePoints(mode, points)) converted.push_back(DevicePoint(point + shift));
  return converted;
}

bool PenPasses::Make(const DrawableDC& dc, GCRec& gc, PenSpec pen, Pixel pixel) {
  // Starting from zero lets one object be made again. After a failure it holds just the pens made
  // up to then, so Draw should follow a true result only.
  count_ = 0;
  for (const Pass& pass : gdiPlanemaskBrushes(dc.Drawable(), {gc.alu, gc.planemask, pixel})) {
    pen.color = pass.color;
    GdiObject* const object = gdiPen(gc, pen);
    if (!object) return false;
    pens_[count_++] = {object, RopsOf(pass.function).mix};
  }
  return true;
}

void DrawSegments(const DrawableDC& dc, std::span<const POINT> ends) {
  constexpr size_t kFewestInOneCall = 3;
  // An odd last point is dropped: 7 points give 3 segments, which is enough for the single call
  // below.
  const size_t count = ends.size() / 2;
  if (count < kFewestInOneCall) {
    for (size_t i = 0; i < count; ++i) Polyline(dc.Handle(), &ends[2 * i], 2);
    return;
  }
  std::vector<DWORD> lengths;
  try {
    lengths.assign(count, 2);
  } catch (const std::bad_alloc&) {
    return;
  }
  PolyPolyline(dc.Handle(), ends.data(), lengths.data(), static_cast<DWORD>(count));
}

}  // namespace xserver
