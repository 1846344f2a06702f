#include "xserver/gdi/drawing/polygons.h"

#include "xserver/core/settings/settings.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/pens.h"
#include "xserver/mi/drawing/figure_ops.h"

namespace xserver {
namespace {

// GDI's time grows with the square of the vertices, and its arithmetic is not meant for far-away ones.
constexpr size_t kMostVertices = 4096;
constexpr LONG kFarthestVertex = 16383;

bool WithinGdiLimits(std::span<const POINT> path) {
  return path.size() <= kMostVertices && std::ranges::all_of(path, [](const POINT& point) {
           return std::abs(point.x) <= kFarthestVertex && std::abs(point.y) <= kFarthestVertex;
         });
}

struct PolygonExtent {
  int width = 0;
  int height = 0;
};

// Device points of the polygon, and the size of its bounding box.
PolygonExtent gdiConvertPolygon(std::vector<POINT>& path, CoordMode mode, std::span<const Point> points, Offset base) {
  path = gdiConvertPoints(mode, points, base);
  const auto [left, right] = std::ranges::minmax(path, {}, &POINT::x);
  const auto [top, bottom] = std::ranges::minmax(path, {}, &POINT::y);
  return {right.x - left.x, bottom.y - top.y};
}

// A positive limit gives GDI the polygons below that height, a negative one the others, and 0 none.
bool PatternGoesToGdi(PolygonExtent extent) {
  const int64_t limit = ActiveSetting(Setting::PatternPolygonHeightLimit);
  return limit >= 0 ? extent.height < limit : extent.height >= -limit;
}

// In screen coordinates.
BoxRec PathBounds(std::span<const POINT> path, Offset fromScreen) {
  const auto [left, right] = std::ranges::minmax(path, {}, &POINT::x);
  const auto [top, bottom] = std::ranges::minmax(path, {}, &POINT::y);
  return MoveBox(BoxRec{ClampCoordinate(left.x), ClampCoordinate(top.y), ClampCoordinate(right.x + 1),
                        ClampCoordinate(bottom.y + 1)},
                 -fromScreen);
}

// No outline, the GC's clip, and its fill rule.
void gdiPolygonSetup(const DrawableDC& dc, const GCRec& gc) {
  dc->SelectPen(Stock<NULL_PEN>());
  SetPolyFillMode(dc.Handle(), gc.fillRule == FillRule::Winding ? WINDING : ALTERNATE);
}

// False when it has left the polygon to the scan converter.
bool FillWithGdi(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  const DrawableDC dc{drawable, gc};
  if (!dc) return true;
  std::vector<POINT> path;
  const PolygonExtent extent = gdiConvertPolygon(path, mode, points, dc.FromDrawable());
  if (!WithinGdiLimits(path)) return false;

  const auto draw = [&](const Pass& pass) {
    dc->SetMix(RopsOf(pass.function).mix);
    Polygon(dc.Handle(), path.data(), static_cast<int>(path.size()));
  };

  if (FillsSolidly(gc)) {
    const Passes passes = gdiPlanemaskBrushes(drawable, Paint::Of(gc));
    if (!PassBrushesMade(gc, passes)) return true;
    gdiPolygonSetup(dc, gc);
    for (const Pass& pass : passes) {
      if (!SelectPassBrush(dc, gc, {GX::Copy, pass.color})) return true;
      draw(pass);
    }
    return true;
  }

  const PatternFill fill = PatternFill::Of(drawable, gc);
  if (!PatternGoesToGdi(extent)) return false;
  if (!fill.SelectBrush(dc) && !fill.SelectExpandedBrush(dc, PathBounds(path, dc.FromScreen()))) return false;
  gdiPolygonSetup(dc, gc);
  for (const Pass& pass : fill.passes) {
    SetPassColors(dc, pass);
    draw(pass);
  }
  return true;
}

}  // namespace

void gdiFillPolygon(DrawableRec& drawable, GCRec& gc, PolyShape shape, CoordMode mode, std::span<const Point> points) {
  if (points.size() < 3) return;
  if (!FillWithGdi(drawable, gc, mode, points)) miFillPolygon(drawable, gc, shape, mode, points);
}

}  // namespace xserver
