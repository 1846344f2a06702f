/*
 * Draws points as one-pixel boxes in a solid fill, after trying a shortcut for long lists. When
 * such a list begins as a regular grid of dots, its complete columns are painted as one block with
 * a patterned brush, and the points left over take the ordinary path. The brush is made at first
 * use and kept until it is freed.
 */
#include "xserver/gdi/drawing/points.h"

#include "base/win/handles.h"
#include "xserver/core/settings/settings.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/mi/scan/path.h"

namespace xserver {
namespace {

constexpr size_t kFewestGridPoints = 1000;
constexpr int kGridPitch = 2;
constexpr int kHatchSize = 8;

std::optional<GdiObject> hatchBrush;

// Its bits are set where both coordinates are even.
GdiObject& gdiHatchBrush() {
  if (!hatchBrush) {
    constexpr WORD kRows[kHatchSize] = {0xAAAA, 0, 0xAAAA, 0, 0xAAAA, 0, 0xAAAA, 0};
    const win::Bitmap bitmap{CreateBitmap(kHatchSize, kHatchSize, 1, 1, kRows)};
    hatchBrush.emplace(CreatePatternBrush(bitmap));
  }
  return *hatchBrush;
}

// The complete columns of a list that names every second pixel of a block, column by column from the top.
std::span<const Offset> LeadingGrid(std::span<const Offset> points) {
  const Offset first = points.front();
  // The column height is the index of the first point with another x. A list that stays in one
  // column is no grid.
  const auto rows = static_cast<size_t>(
      std::ranges::find_if(points, [&](const Offset& point) { return point.x != first.x; }) - points.begin());
  if (first.x % kGridPitch != 0 || rows == points.size()) return {};

  // With columns of 300 points from (10, 4), point 301 is cell (1, 1) and must be (12, 6). One
  // mismatch rejects the whole list, but an incomplete last column is merely cut off: 1000 points
  // give 900.
  for (size_t i = 0; i < points.size(); ++i) {
    const Offset cell{static_cast<int>(i / rows), static_cast<int>(i % rows)};
    if (points[i] != first + Offset{kGridPitch * cell.x, kGridPitch * cell.y}) return {};
  }
  return points.first(points.size() / rows * rows);
}

// Gives how many of the points it drew.
size_t DrawDotGrid(const DrawableDC& dc, const GCRec& gc, std::span<const Offset> points) {
  const auto grid = LeadingGrid(points);
  if (grid.empty()) return 0;
  const Offset corner = grid.front() + dc.FromDrawable();
  // The brush origin follows the first point, so that the set bits fall on the dots wherever the
  // grid starts.
  if (!dc->SelectPatternBrush(gdiHatchBrush(), {Modulo(corner.x, kHatchSize), Modulo(corner.y, kHatchSize)})) return 0;

  const DrawableRec& drawable = dc.Drawable();
  const Offset size = grid.back() - grid.front();
  const BoxRec block = BoxAt(drawable.x + grid.front().x, drawable.y + grid.front().y, size.x + 1, size.y + 1);
  for (const Pass& pass : gdiMaskedRops(drawable, Paint::Of(gc))) {
    SetPassColors(dc, pass);
    dc.PatBlt(block, RopsOf(pass.function).pattern);
  }
  return grid.size();
}

}  // namespace

void gdiPolyPoint(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  const std::vector<Offset> absolute = AbsolutePoints(mode, points);
  const bool mayBeGrid = absolute.size() >= kFewestGridPoints && SettingOn(Setting::RepeatBatching);

  std::vector<BoxRec> pixels;
  pixels.reserve(absolute.size());
  const BoxRec bounds = ClipExtents(gc);
  // Skips what the grid has drawn; 0 leaves the whole list to this loop.
  for (const Offset& point : std::span{absolute}.subspan(mayBeGrid ? DrawDotGrid(dc, gc, absolute) : 0)) {
    const Offset onScreen{drawable.x + point.x, drawable.y + point.y};
    if (bounds.Contains(onScreen.x, onScreen.y)) pixels.push_back(BoxAt(onScreen.x, onScreen.y, 1, 1));
  }
  FillSolid(dc, gc, gdiPlanemaskBrushes(drawable, Paint::Of(gc)), pixels);
}

void gdiFreeHatchBrush() { hatchBrush.reset(); }

}  // namespace xserver
