#include "xserver/gdi/drawing/masks.h"

#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/images/transfer.h"
#include "xserver/gdi/pixmaps/pixmaps.h"

namespace xserver {
namespace {

constexpr size_t kRunsPerBatch = 1024;

// One blit does it when the fill is a brush that simply replaces the destination.
bool gdiPushMaskTiled(const DrawableDC& dc, const GCRec& gc, Offset corner, const BitmapView& mask) {
  if (gc.alu != GX::Copy || !CoversAllPlanes(gc) || gc.fillStyle == FillStyle::Stippled || gc.depth == 1) return false;
  const PatternFill fill = PatternFill::Of(dc.Drawable(), gc);
  if (!fill.SelectBrush(dc)) return false;
  SetPassColors(dc, *fill.passes.begin());
  const Pass allOrNothing{GX::Copy, gdiPlanesColor(dc.Drawable(), kAllPlanes), gdiPlanesColor(dc.Drawable(), 0)};
  WriteBits(dc, corner, mask, allOrNothing, kBrushThroughSource);
  return true;
}

// A stipple that replaces the destination under the mask: the mask, cut by the stipple, becomes one bitmap that is
// drawn in the foreground.
bool gdiPushMaskStippled(const DrawableDC& dc, const GCRec& gc, Offset corner, const BitmapView& mask) {
  if (gc.alu != GX::Copy || !CoversAllPlanes(gc) || gc.fillStyle != FillStyle::Stippled) return false;
  DrawableRec& drawable = dc.Drawable();
  const PixmapRef combined = gdiCreatePixmap(*drawable.screen, mask.width, mask.height, 1);
  if (!combined) return false;
  const DrawableDC scratch{*combined, DrawableDC::Purpose::Write};
  if (!scratch) return false;
  const BoxRec whole = BoxAt(0, 0, mask.width, mask.height);
  WriteBits(scratch, {}, mask, {GX::Copy, kWhite, kBlack}, SRCCOPY);

  // The stipple as it lies on the drawable, in the scratch bitmap's coordinates.
  PatternFill stipple = PatternFill::Of(drawable, gc);
  stipple.origin = stipple.origin - corner;
  stipple.passes = Passes{{GX::And, kWhite, kBlack}};
  stipple.brushAllowed = HasSmallPatternOrigin(gc);
  FillPattern(scratch, stipple, {&whole, 1});
  BlitMask(dc, MoveBox(whole, corner), *combined, {}, gdiMaskedRops(drawable, Paint::Of(gc)));
  return true;
}

void PushRuns(const DrawableDC& dc, GCRec& gc, Offset corner, const BitmapView& mask) {
  std::vector<BoxRec> runs;
  for (int y = 0; y < mask.height; ++y) {
    mask.ForEachRun(y, [&](int x, int width) { runs.push_back(BoxAt(corner.x + x, corner.y + y, width, 1)); });
    if (runs.size() < kRunsPerBatch && y + 1 < mask.height) continue;
    FillBoxes(dc, gc, runs);
    runs.clear();
  }
}

}  // namespace

void DrawBits(const DrawableDC& dc, const BoxRec& bounds, Offset corner, const BitmapView& bits, const Passes& passes) {
  const BoxRec visible = IntersectBoxes(BoxAt(corner.x, corner.y, bits.width, bits.height), bounds);
  if (!visible.HasArea()) return;
  const BitmapView part = bits.Part(MoveBox(visible, -corner));
  for (const Pass& pass : passes) WriteBits(dc, CornerOf(visible), part, pass, RopsOf(pass.function).source);
}

void BlitMask(const DrawableDC& dc, const BoxRec& box, DrawableRec& mask, Offset from, const Passes& passes) {
  const DrawableDC source{mask, DrawableDC::Purpose::Read};
  if (!source) return;
  for (const Pass& pass : passes) {
    SetPassColors(dc, pass);
    dc.BitBlt(box, source, from, RopsOf(pass.function).source);
  }
}

void gdiPushMask(const DrawableDC& dc, GCRec& gc, Offset corner, const BitmapView& mask) {
  if (FillsSolidly(gc)) return DrawBits(dc, ClipExtents(gc), corner, mask, gdiMaskedRops(dc.Drawable(), Paint::Of(gc)));

  const BoxRec visible = IntersectBoxes(BoxAt(corner.x, corner.y, mask.width, mask.height), ClipExtents(gc));
  if (!visible.HasArea()) return;
  const BitmapView part = mask.Part(MoveBox(visible, -corner));
  if (gdiPushMaskStippled(dc, gc, CornerOf(visible), part)) return;
  if (!gdiPushMaskTiled(dc, gc, CornerOf(visible), part)) PushRuns(dc, gc, CornerOf(visible), part);
}

void gdiPushPixels(GCRec& gc, PixmapRec& mask, DrawableRec& drawable, int width, int height, int x, int y) {
  const BoxRec used = BoxAt(0, 0, std::min<int>(width, mask.width), std::min<int>(height, mask.height));
  const BoxRec box = IntersectBoxes(MoveBox(used, {x, y}), ClipExtents(gc));
  const DrawableDC dc{drawable, gc};
  if (!dc || !box.HasArea()) return;

  const BoxRec source = MoveBox(box, {-x, -y});
  if (FillsSolidly(gc)) return BlitMask(dc, box, mask, CornerOf(source), gdiMaskedRops(drawable, Paint::Of(gc)));
  if (const auto bits = ReadPlane(mask, source, 1)) gdiPushMask(dc, gc, CornerOf(box), bits->View());
}

}  // namespace xserver
