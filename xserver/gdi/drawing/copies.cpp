#include "xserver/gdi/drawing/copies.h"

#include "xserver/core/dispatch/client.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/masks.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/images/transfer.h"
#include "xserver/gdi/pixmaps/pixmaps.h"
#include "xserver/gdi/windows/exposures.h"
#include "xserver/gdi/windows/window_private.h"
#include "xserver/mi/windows/desktop_clip.h"
#include "xserver/mi/windows/exposures.h"

namespace xserver {
namespace {

// Takes out what other Windows windows cover, and what Windows has yet to have repainted. Asking costs far more than a
// copy, so an answer without pending repaints is trusted until the clock ticks.
void CutToValidPixels(WindowRec& window, RegionRec& region) {
  GdiWindowPriv* const record = WindowPrivate(window);
  const ClientRec* const owner = ClientOf(window.id);
  if (!record || (owner && owner->requestQuota == kUnlimitedQuota)) return;

  const DWORD now = GetTickCount();
  if (!record->readable || record->readable->tick != now) {
    const RegionRec stale = PendingUpdate(window);
    const RegionRec* const uncovered = desktopClip.gdiWin32ClipRegion(window);
    if (!stale.Empty()) {
      if (uncovered) region &= *uncovered;
      region -= stale;
      return SetWindowStateFlag(&window);
    }
    record->readable = ReadableArea{now, uncovered ? std::optional{*uncovered} : std::nullopt};
  }
  if (record->readable->region) region &= *record->readable->region;
}

// What a copy reads: CopyArea takes all of the desktop from the root, CopyPlane only what no other Windows window
// covers.
enum class Reading { Area, Plane };

// Sources that CopyArea cuts to their bounds alone: pixmaps, and the root with its inferiors where Windows gives it no
// visible region or where it is the desktop.
bool IsFastClipped(DrawableRec& source, SubwindowMode mode) {
  if (source.IsPixmap()) return true;
  WindowRec& window = AsWindow(source);
  if (mode != SubwindowMode::IncludeInferiors || window.windowMode != WindowMode::Root) return false;
  return !desktopState.screenWindowMode || !desktopClip.gdiWin32ClipRegion(window);
}

// The box is in the drawable's coordinates, the result in screen coordinates.
RegionRec ReadablePart(DrawableRec& source, SubwindowMode mode, const BoxRec& box, Reading reading = Reading::Area) {
  RegionRec part{MoveBox(IntersectBoxes(box, BoxAt(0, 0, source.width, source.height)), PositionOf(source))};
  if (reading == Reading::Area && IsFastClipped(source, mode)) return part;
  if (source.IsPixmap()) return part;

  WindowRec& window = AsWindow(source);
  const bool inferiors = mode == SubwindowMode::IncludeInferiors;
  if (inferiors) {
    part &= NotClippedByChildren(window);
  } else {
    part &= window.clipList;
  }
  if (inferiors && !window.parent && !desktopState.screenWindowMode) {
    if (const RegionRec* const uncovered = desktopClip.gdiWin32ClipRegion(window)) part &= *uncovered;
    return part;
  }
  if (!part.Empty()) CutToValidPixels(window, part);
  return part;
}

bool IsWhole(const RegionRec& part, int width, int height) {
  return part.BoxCount() == 1 && part.Extents().Width() == width && part.Extents().Height() == height;
}

// What a copy can draw, in screen coordinates.
struct CopyPlan {
  CopyPlan(DrawableRec& source, DrawableRec& destination, const GCRec& gc, const CopyRec& copy)
      : motion(PositionOf(destination) + Offset{copy.dstX - copy.srcX, copy.dstY - copy.srcY} - PositionOf(source)) {
    const BoxRec box = BoxAt(copy.srcX, copy.srcY, copy.width, copy.height);
    const RegionRec& clip = GCPrivate(gc).compositeClip;
    const bool cutsToRoot = &source != &destination && CutsToVisibleRoot(destination, gc.subWindowMode);
    if (IsFastClipped(source, gc.subWindowMode)) {
      // The source box alone, cut to the source's bounds; a clip of one rectangle cuts it directly.
      const BoxRec readable = IntersectBoxes(box, BoxAt(0, 0, source.width, source.height));
      complete = readable.Width() == copy.width && readable.Height() == copy.height;
      const BoxRec moved = MoveBox(readable, PositionOf(source) + motion);
      region = RegionRec{clip.BoxCount() == 1 && !cutsToRoot ? IntersectBoxes(moved, clip.Extents()) : moved};
      if (clip.BoxCount() != 1 || cutsToRoot) region &= clip;
    } else {
      region = ReadablePart(source, gc.subWindowMode, box);
      complete = IsWhole(region, copy.width, copy.height);
      region.Translate(motion);
      region &= clip;
    }
    if (cutsToRoot && !region.Empty()) region &= *desktopClip.gdiWin32ClipRegion(AsWindow(destination));
  }

  // The root of the desktop is the desktop itself, of which other programs' windows take parts.
  static bool CutsToVisibleRoot(DrawableRec& destination, SubwindowMode mode) {
    if (!destination.IsWindow() || desktopState.screenWindowMode || mode == SubwindowMode::IncludeInferiors)
      return false;
    WindowRec& window = AsWindow(destination);
    return window.windowMode == WindowMode::Root && desktopClip.gdiWin32ClipRegion(window);
  }

  RegionRec region;
  Offset motion;
  bool complete = true;  // the whole source can be read
};

void BlitRegion(const DrawableDC& to, const DrawableDC& from, const RegionRec& region, Offset motion, DWORD rop) {
  const auto blit = [&](const BoxRec& box) { to.BitBlt(box, from, CornerOf(box) - motion, rop); };
  if (region.BoxCount() > 1 && to.Handle() == from.Handle()) {
    std::ranges::for_each(BoxesInCopyOrder(region.Boxes(), motion), blit);
  } else {
    std::ranges::for_each(region.Boxes(), blit);
  }
}

bool DrawsNothing(const DrawableRec& destination, const CopyRec& copy) {
  return copy.width == 0 || copy.height == 0 || (destination.IsWindow() && !AsWindow(destination).realized);
}

void CopyPixels(DrawableRec& source, DrawableRec& destination, GCRec& gc, const CopyPlan& plan) {
  // The boxes do all the clipping. Windows would also apply a window's clip to what is read from it.
  const DrawableDC to{destination, DrawableDC::Purpose::Write, gc.subWindowMode};
  const DrawableDC from{source, DrawableDC::Purpose::Read, gc.subWindowMode};
  if (!to || !from) return;
  if (source.IsWindow()) from->RemoveClip();
  // Inverting planes in place needs no source.
  if (&source == &destination && plan.motion == Offset{} && gc.alu == GX::CopyInverted && !CoversAllPlanes(gc)) {
    if (!SelectPassBrush(to, gc, {GX::Copy, gdiPlanesColor(destination, gc.planemask)})) return;
    for (const BoxRec& box : plan.region.Boxes()) to.PatBlt(box, PATINVERT);
    return;
  }
  if (const auto rop = SelectSourceRop(to, gc)) BlitRegion(to, from, plan.region, plan.motion, *rop);
}

// GDI does not colour what it copies between monochrome bitmaps. For a depth-1 GC whose colours are not 1 and 0, a
// scratch bitmap of the box takes the source's place: one of the foreground, or the source inverted. None when no
// scratch bitmap can be had.
PixmapRef RecoloredSource(DrawableRec& source, const GCRec& gc, const BoxRec& box) {
  const bool foreground = (gc.fgPixel & 1) != 0;
  const bool background = (gc.bgPixel & 1) != 0;
  PixmapRef scratch = gdiCreatePixmap(*source.screen, box.Width(), box.Height(), 1);
  if (!scratch) return nullptr;
  const DrawableDC to{*scratch, DrawableDC::Purpose::Write};
  const DrawableDC from{source, DrawableDC::Purpose::Read};
  if (!to || !from) return nullptr;
  const BoxRec whole = BoxAt(0, 0, box.Width(), box.Height());
  if (foreground == background) {
    to.PatBlt(whole, foreground ? WHITENESS : BLACKNESS);
  } else {
    to.BitBlt(whole, from, CornerOf(box) + PositionOf(source), NOTSRCCOPY);
  }
  return scratch;
}

bool NeedsRecoloring(const GCRec& gc) { return gc.depth == 1 && ((gc.fgPixel & 1) == 0 || (gc.bgPixel & 1) != 0); }

// For a copy of a GC's own clip mask: the set bits get the foreground under the plane mask, the clear bits change
// nothing, whatever the function.
void DrawSetBitsOnly(const DrawableDC& to, const DrawableDC& from, const BoxRec& box, Offset at, const GCRec& gc) {
  const DrawableRec& drawable = to.Drawable();
  const Pixel all = FullPlaneMask(drawable.depth);
  const Pixel planeMask = gc.planemask & all;
  const Pixel set = planeMask & gc.fgPixel;
  const auto blit = [&](GX function, Pixel forClear, Pixel forSet) {
    // Between monochrome bitmaps the colours become part of the function.
    if (drawable.depth == 1) {
      return to.BitBlt(box, from, at, RopsOf(WithSourceBitsAs(function, forSet & 1, forClear & 1)).source);
    }
    SetPassColors(to, {function, gdiPlanesColor(drawable, forSet), gdiPlanesColor(drawable, forClear)});
    to.BitBlt(box, from, at, RopsOf(function).source);
  };
  blit(GX::And, all, all & (~planeMask ^ set));
  if (set != 0) blit(GX::Or, 0, set);
}

// The box is in the source's coordinates, `to` the place of its corner in the destination's.
void DrawMonoPlane(DrawableRec& source, DrawableRec& destination, GCRec& gc, const BoxRec& box, Offset to) {
  PixmapRef recolored;
  DrawableRec* from = &source;
  Offset at = CornerOf(box) + PositionOf(source);
  if (!copyingClipMask && NeedsRecoloring(gc)) {
    recolored = RecoloredSource(source, gc, box);
    if (!recolored) return;
    from = recolored.get();
    at = {};
  }

  const DrawableDC dc{destination, gc};
  const DrawableDC read{*from, DrawableDC::Purpose::Read};
  if (!dc || !read) return;
  if (from->IsWindow()) read->RemoveClip();
  const BoxRec target = BoxAt(destination.x + to.x, destination.y + to.y, box.Width(), box.Height());
  if (copyingClipMask) return DrawSetBitsOnly(dc, read, target, at, gc);

  // Source bits of 1 become the foreground, those of 0 the background.
  const auto rop = SelectSourceRop(dc, gc);
  if (!rop) return;
  if (destination.depth != 1) {
    SetPassColors(dc, {gc.alu, gdiPixelColor(destination, gc.fgPixel), gdiPixelColor(destination, gc.bgPixel)});
  }
  dc.BitBlt(target, read, at, *rop);
}

// Draws one plane, through a depth-1 scratch pixmap, of the part of the source that can be read.
void CopyVisiblePlane(DrawableRec& source, DrawableRec& destination, GCRec& gc, const CopyRec& copy, const BoxRec& cut,
                      Pixel plane) {
  const RegionRec visible = ReadablePart(source, gc.subWindowMode, cut, Reading::Plane);
  if (visible.Empty()) return;
  const PixmapRef scratch = gdiCreatePixmap(*source.screen, cut.Width(), cut.Height(), 1);
  if (!scratch || !gdiExtractPlane(source, plane, cut.x1, cut.y1, cut.Width(), cut.Height(), *scratch, gc)) return;

  const Offset origin = CornerOf(cut) + PositionOf(source);
  for (const BoxRec& box : visible.Boxes()) {
    const Offset inScratch = CornerOf(box) - origin;
    const CopyRec part{inScratch.x,
                       inScratch.y,
                       box.Width(),
                       box.Height(),
                       copy.dstX + cut.x1 + inScratch.x - copy.srcX,
                       copy.dstY + cut.y1 + inScratch.y - copy.srcY};
    gdiCopyMonoPlane(*scratch, destination, gc, part, 1, false);
  }
}

}  // namespace

bool IsReadable(DrawableRec& source, SubwindowMode mode, const BoxRec& box) {
  return IsWhole(ReadablePart(source, mode, box), box.Width(), box.Height());
}

std::optional<RegionRec> gdiCopyArea(DrawableRec& source, DrawableRec& destination, GCRec& gc, const CopyRec& copy) {
  if (DrawsNothing(destination, copy)) return std::nullopt;
  gdiNoteWindowDrawing(destination, gc, copy.dstX, copy.dstY, copy.width, copy.height);
  const CopyPlan plan{source, destination, gc, copy};
  if (!plan.region.Empty()) CopyPixels(source, destination, gc, plan);
  if (plan.complete || !GCPrivate(gc).copyExposures) return std::nullopt;
  return miHandleExposures(source, destination, gc, copy, 0);
}

std::optional<RegionRec> gdiCopyMonoPlane(DrawableRec& source, DrawableRec& destination, GCRec& gc, const CopyRec& copy,
                                          Pixel plane, bool exposures) {
  const BoxRec cut =
      IntersectBoxes(BoxAt(copy.srcX, copy.srcY, copy.width, copy.height), BoxAt(0, 0, source.width, source.height));
  if (cut.HasArea()) {
    DrawMonoPlane(source, destination, gc, cut, {copy.dstX + cut.x1 - copy.srcX, copy.dstY + cut.y1 - copy.srcY});
  }
  return exposures ? miHandleExposures(source, destination, gc, copy, plane) : std::nullopt;
}

std::optional<RegionRec> gdiCopyPlane(DrawableRec& source, DrawableRec& destination, GCRec& gc, const CopyRec& copy,
                                      Pixel plane) {
  if (DrawsNothing(destination, copy)) return std::nullopt;
  if (source.IsPixmap() && source.depth == 1 && &source != &destination)
    return gdiCopyMonoPlane(source, destination, gc, copy, plane, true);
  const BoxRec cut =
      IntersectBoxes(BoxAt(copy.srcX, copy.srcY, copy.width, copy.height), BoxAt(0, 0, source.width, source.height));
  if (cut.HasArea()) CopyVisiblePlane(source, destination, gc, copy, cut, plane);
  return miHandleExposures(source, destination, gc, copy, plane);
}

void gdiCopyWindow(WindowRec& window, Point oldOrigin, RegionRec& region) {
  // Windows moves the pixels of its own windows, and has repainted what it could not keep.
  if (window.windowMode != WindowMode::Inferior) return region.Clear();

  const Offset motion = PositionOf(window) - Offset{oldOrigin.x, oldOrigin.y};
  RegionRec wanted = miIntersect(region.Translated(motion), window.borderClip);
  CutToValidPixels(window, region);
  region.Translate(motion);
  region &= wanted;

  if (const DrawableDC dc{window, DrawableDC::Purpose::Write}) BlitRegion(dc, dc, region, motion, SRCCOPY);
  wanted -= region;
  if (!wanted.Empty()) ExposeUncovered(window, wanted);
}

}  // namespace xserver
