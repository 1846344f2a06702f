#include "xserver/gdi/drawing/fills.h"

#include "xserver/core/dispatch/client.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/pixmaps/patterns.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {
namespace {

// One blit for each repetition of the pattern that the box touches.
void gdiTileRects(const DrawableDC& dc, const DrawableDC& tile, Offset origin, std::span<const BoxRec> boxes,
                  DWORD rop) {
  const int width = tile.Drawable().width;
  const int height = tile.Drawable().height;
  for (const BoxRec& box : boxes) {
    for (int top = box.y1 - gdiTileOffset(box.y1, origin.y, height); top < box.y2; top += height) {
      for (int left = box.x1 - gdiTileOffset(box.x1, origin.x, width); left < box.x2; left += width) {
        const BoxRec piece = IntersectBoxes(box, BoxAt(left, top, width, height));
        dc.BitBlt(piece, tile, CornerOf(piece) - Offset{left, top}, rop);
      }
    }
  }
}

// The copy is tiled over the boxes, so any size serves; a larger one takes fewer blits.
PixmapRec& ExpandedFor(PixmapRec& pattern, std::span<const BoxRec> boxes, std::optional<Offset> copySize) {
  if (gdiPatternOrLarge(pattern)) {
    const PixmapRef& expanded = gdiPixmapKey.Get(pattern).expanded;
    return expanded ? *expanded : pattern;
  }
  Offset size;
  if (copySize) {
    size = *copySize;
  } else {
    for (const BoxRec& box : boxes) size = {std::max(size.x, box.Width()), std::max(size.y, box.Height())};
  }
  return gdiAllocPixmap(pattern, std::max(size.x, 1), std::max(size.y, 1));
}

// The brush is taken by the plane mask, so the tile or opaque stipple has to be the source. A stipple's set bits
// become the foreground, its clear bits the background.
void FillThroughPlaneMask(const DrawableDC& dc, GCRec& gc, const PatternFill& fill, std::span<const BoxRec> boxes,
                          std::optional<Offset> copySize) {
  const DrawableDC tile{ExpandedFor(*fill.pattern, boxes, copySize), DrawableDC::Purpose::Read};
  if (!tile) return;
  const DrawableRec& drawable = dc.Drawable();
  if (gc.fillStyle == FillStyle::OpaqueStippled) {
    SetPassColors(dc, {gc.alu, gdiPixelColor(drawable, gc.fgPixel), gdiPixelColor(drawable, gc.bgPixel)});
  }
  if (const auto rop = SelectSourceRop(dc, gc)) gdiTileRects(dc, tile, fill.origin, boxes, *rop);
}

// GDI does not colour monochrome patterns on monochrome bitmaps: an opaque stipple whose background is 1 there takes
// the inverted tables instead.
bool TakesInvertedTables(const GCRec& gc) {
  return gc.fillStyle == FillStyle::OpaqueStippled && gc.depth == 1 && (gc.bgPixel & 1) != 0 && CoversAllPlanes(gc);
}

}  // namespace

bool FillsSolidly(const GCRec& gc) {
  if (gc.fillStyle == FillStyle::OpaqueStippled && ((gc.fgPixel ^ gc.bgPixel) & gc.planemask) == 0) return true;
  if (gc.fillStyle == FillStyle::Tiled) return !gc.tile.pixmap;
  return gc.fillStyle == FillStyle::Solid || !gc.stipple;
}

PatternFill PatternFill::Tile(PixmapRec& tile, Offset origin, GX function) {
  return {&tile, origin, Pass{function, kWhite, kBlack}};
}

PatternFill PatternFill::Of(const DrawableRec& drawable, const GCRec& gc) {
  const Offset origin{drawable.x + gc.patOrg.x, drawable.y + gc.patOrg.y};
  if (gc.fillStyle == FillStyle::Tiled) return Tile(*gc.tile.pixmap, origin, gc.alu);
  const auto passesFor = gc.fillStyle == FillStyle::Stippled ? gdiMaskedRops : gdiOpaqueMaskedRops;
  return {gc.stipple.get(), origin, passesFor(drawable, Paint::Of(gc))};
}

bool PatternFill::SelectBrush(const DrawableDC& dc) const {
  GdiObject* const brush = gdiPatternBrush(*pattern);
  if (!brush) return false;
  const bool ownSize = gdiPatternFits(pattern->width, pattern->height);
  const Offset corner = origin + dc.FromScreen();
  return dc->SelectPatternBrush(*brush, {Modulo(corner.x, ownSize ? pattern->width : gdiPatternSize()),
                                         Modulo(corner.y, ownSize ? pattern->height : gdiPatternSize())});
}

bool PatternFill::SelectExpandedBrush(const DrawableDC& dc, const BoxRec& box) const {
  const int size = gdiPatternSize();
  PixmapRec* copy = pattern;
  if (const PixmapRef& expanded = gdiPixmapKey.Get(*pattern).expanded) copy = expanded.get();
  if (!gdiPatternOrLarge(*pattern)) {
    const int width = Modulo(box.x1 - origin.x, pattern->width) + box.Width();
    const int height = Modulo(box.y1 - origin.y, pattern->height) + box.Height();
    copy = &gdiAllocPixmap(*pattern, std::max(width, size), std::max(height, size));
  }
  if (copy == pattern) return false;
  GdiObject* const brush = gdiCopyBrush(*copy);
  if (!brush) return false;
  // The copy repeats with the pattern's period.
  const Offset corner = origin + dc.FromScreen();
  return dc->SelectPatternBrush(*brush, {Modulo(corner.x, pattern->width), Modulo(corner.y, pattern->height)});
}

void SetPassColors(const DrawableDC& dc, const Pass& pass) {
  dc->SetBackgroundColor(pass.color);
  dc->SetTextColor(pass.clearColor);
}

bool SelectPassBrush(const DrawableDC& dc, GCRec& gc, const Pass& pass) {
  if (!UsesSource(pass.function)) return true;
  GdiObject* const brush = gdiSolidBrush(gc, pass.color);
  return brush && dc->SelectBrush(*brush);
}

bool PassBrushesMade(GCRec& gc, const Passes& passes) {
  for (const Pass& pass : passes) {
    if (UsesSource(pass.function) && !gdiSolidBrush(gc, pass.color)) return false;
  }
  return true;
}

std::optional<DWORD> SelectSourceRop(const DrawableDC& dc, GCRec& gc) {
  if (gc.depth == 1) SetPassColors(dc, {gc.alu, kWhite, kBlack});
  if (CoversAllPlanes(gc)) return RopsOf(gc.alu).source;
  if (!SelectPassBrush(dc, gc, {GX::Copy, gdiPlanesColor(dc.Drawable(), gc.planemask)})) return std::nullopt;
  return RopsOf(gc.alu).maskedSource;
}

void FillSolid(const DrawableDC& dc, GCRec& gc, const Passes& passes, std::span<const BoxRec> boxes) {
  if (!PassBrushesMade(gc, passes)) return;
  passes.Apply(boxes, [&](const Pass& pass, std::span<const BoxRec> some) {
    if (!SelectPassBrush(dc, gc, pass)) return;
    const DWORD rop = RopsOf(pass.function).pattern;
    for (const BoxRec& box : some) dc.PatBlt(box, rop);
  });
}

void FillPattern(const DrawableDC& dc, const PatternFill& fill, std::span<const BoxRec> boxes,
                 std::optional<Offset> copySize) {
  if (fill.brushAllowed && fill.SelectBrush(dc)) {
    return fill.passes.Apply(boxes, [&](const Pass& pass, std::span<const BoxRec> some) {
      SetPassColors(dc, pass);
      for (const BoxRec& box : some) dc.PatBlt(box, fill.PatternRop(pass.function));
    });
  }

  const DrawableDC tile{ExpandedFor(*fill.pattern, boxes, copySize), DrawableDC::Purpose::Read};
  if (!tile) return;
  fill.passes.Apply(boxes, [&](const Pass& pass, std::span<const BoxRec> some) {
    SetPassColors(dc, pass);
    gdiTileRects(dc, tile, fill.origin, some, fill.SourceRop(pass.function));
  });
}

namespace {

void FillBoxesWith(const DrawableDC& dc, GCRec& gc, std::span<const BoxRec> boxes, bool brushAllowed,
                   std::optional<Offset> copySize = {}) {
  if (boxes.empty()) return;
  if (FillsSolidly(gc)) return FillSolid(dc, gc, gdiPlanemaskBrushes(dc.Drawable(), Paint::Of(gc)), boxes);
  PatternFill fill = PatternFill::Of(dc.Drawable(), gc);
  fill.brushAllowed = brushAllowed;
  if (TakesInvertedTables(gc)) {
    fill.passes = Pass{gc.alu, kWhite, kBlack};
    fill.inverted = true;
  }
  if (gc.fillStyle != FillStyle::Stippled && !CoversAllPlanes(gc)) {
    return FillThroughPlaneMask(dc, gc, fill, boxes, copySize);
  }
  FillPattern(dc, fill, boxes, copySize);
}

}  // namespace

void FillBoxes(const DrawableDC& dc, GCRec& gc, std::span<const BoxRec> boxes, std::optional<Offset> copySize) {
  FillBoxesWith(dc, gc, boxes, true, copySize);
}

bool HasSmallPatternOrigin(const GCRec& gc) {
  constexpr int kSmallestLargeOrigin = 8;
  return gc.patOrg.x < kSmallestLargeOrigin && gc.patOrg.y < kSmallestLargeOrigin;
}

void FillSpanBoxes(const DrawableDC& dc, GCRec& gc, std::span<const BoxRec> boxes, std::optional<Offset> copySize) {
  FillBoxesWith(dc, gc, boxes, HasSmallPatternOrigin(gc), copySize);
}

void gdiNoteWindowDrawing(DrawableRec& drawable, const GCRec& gc, int x, int y, int width, int height) {
  if (!drawable.IsWindow() || (gc.fillStyle != FillStyle::Solid && gc.fillStyle != FillStyle::Stippled)) return;
  WindowRec& window = AsWindow(drawable);
  if (GdiWindowPriv* const record = WindowPrivate(window)) {
    record->activityPoint = {ClampCoordinate(x + width / 2), ClampCoordinate(y + height / 2)};
  }
  if (const ClientRec* const owner = ClientOf(window.id)) window.lastDrawSequence = owner->sequence;
}

}  // namespace xserver
