#include "xserver/gdi/drawing/masks.h"

#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/images/transfer.h"
#include "xserver/gdi/pixmaps/patterns.h"
#include "xserver/gdi/pixmaps/pixmaps.h"

namespace xserver {
namespace {

constexpr size_t kRunsPerBatch = 1024;

// One blit does it when the fill is a brush that simply replaces the destination.
bool gdiPushMaskTiled(const DrawableDC& dc, const GCRec& gc, Offset corner, const BitmapView& mask) {
  if (gc.alu != GX::Copy || !CoversAllPlanes(gc) || gc.fillStyle == FillStyle::Stippled || gc.depth == 1) return false;
  const PatternFill fill = PatternFill::Of(dc.Drawable(), gc);
  if (gc.fillStyle == FillStyle::OpaqueStippled) {
    GdiObject* const brush = gdiStippleBrush(dc.Drawable(), *fill.pattern, gc);
    const Offset at = fill.origin + dc.FromScreen();
    const Offset phase{Modulo(at.x, fill.pattern->width), Modulo(at.y, fill.pattern->height)};
    if (!brush || !dc->SelectPatternBrush(*brush, phase)) return false;
  } else {
    if (!fill.SelectBrush(dc)) return false;
    SetPassColors(dc, *fill.passes.begin());
  }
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
  return BlitMask(dc, MoveBox(whole, corner), *combined, {}, gdiMaskedRops(drawable, Paint::Of(gc)));
}

// The mask drawn in the foreground through the function and plane mask, in one or two passes.
void gdiPushMaskSolid(const DrawableDC& dc, const GCRec& gc, Offset corner, const BitmapView& mask) {
  DrawBits(dc, ClipExtents(gc), corner, mask, gdiMaskedRops(dc.Drawable(), Paint::Of(gc)));
}

// The runs of set bits, row by row, as spans for the GC's FillSpans, which paints them with the fill.
void PushRuns(DrawableRec& drawable, GCRec& gc, Offset corner, const BitmapView& mask) {
  std::vector<Span> spans;
  spans.reserve(kRunsPerBatch);
  const auto flush = [&] {
    if (!spans.empty()) gc.ops->FillSpans(drawable, gc, spans, true);
    spans.clear();
  };
  for (int y = 0; y < mask.height; ++y) {
    mask.ForEachRun(y, [&](int x, int width) {
      spans.push_back({corner.x + x, corner.y + y, width});
      if (spans.size() == kRunsPerBatch) flush();
    });
  }
  flush();
}

}  // namespace

void DrawBits(const DrawableDC& dc, const BoxRec& bounds, Offset corner, const BitmapView& bits, const Passes& passes) {
  const BoxRec visible = IntersectBoxes(BoxAt(corner.x, corner.y, bits.width, bits.height), bounds);
  if (!visible.HasArea()) return;
  const BitmapView part = bits.Part(MoveBox(visible, -corner));
  for (const Pass& pass : passes) WriteBits(dc, CornerOf(visible), part, pass, RopsOf(pass.function).source);
}

bool BlitMask(const DrawableDC& dc, const BoxRec& box, DrawableRec& mask, Offset from, const Passes& passes) {
  const DrawableDC source{mask, DrawableDC::Purpose::Read};
  if (!source) return false;
  for (const Pass& pass : passes) {
    SetPassColors(dc, pass);
    dc.BitBlt(box, source, from, RopsOf(pass.function).source);
  }
  return true;
}

void gdiPushMask(const DrawableDC& dc, GCRec& gc, Offset corner, const BitmapView& mask) {
  if (FillsSolidly(gc)) return gdiPushMaskSolid(dc, gc, corner, mask);

  const BoxRec visible = IntersectBoxes(BoxAt(corner.x, corner.y, mask.width, mask.height), ClipExtents(gc));
  if (!visible.HasArea()) return;
  const BitmapView part = mask.Part(MoveBox(visible, -corner));
  if (gdiPushMaskStippled(dc, gc, CornerOf(visible), part)) return;
  if (!gdiPushMaskTiled(dc, gc, CornerOf(visible), part)) PushRuns(dc.Drawable(), gc, CornerOf(visible), part);
}

void gdiPushPixels(GCRec& gc, PixmapRec& mask, DrawableRec& drawable, int width, int height, int x, int y) {
  const BoxRec used = BoxAt(0, 0, std::min<int>(width, mask.width), std::min<int>(height, mask.height));
  const BoxRec box = IntersectBoxes(MoveBox(used, {x, y}), ClipExtents(gc));
  const DrawableDC dc{drawable, gc};
  if (!dc || !box.HasArea()) return;

  const BoxRec source = MoveBox(box, {-x, -y});
  // Without the mask's own device context its bits are read and drawn from memory.
  if (FillsSolidly(gc) && BlitMask(dc, box, mask, CornerOf(source), gdiMaskedRops(drawable, Paint::Of(gc)))) return;
  if (const auto bits = ReadPlane(mask, source, 1)) gdiPushMask(dc, gc, CornerOf(box), bits->View());
}

}  // namespace xserver
