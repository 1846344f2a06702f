#include "xserver/gdi/drawing/copies.h"

#include "xserver/core/dispatch/client.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/masks.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/images/transfer.h"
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

// The box is in the drawable's coordinates, the result in screen coordinates.
RegionRec ReadablePart(DrawableRec& source, SubwindowMode mode, const BoxRec& box) {
  RegionRec part{MoveBox(IntersectBoxes(box, BoxAt(0, 0, source.width, source.height)), PositionOf(source))};
  if (source.IsPixmap()) return part;

  WindowRec& window = AsWindow(source);
  const bool inferiors = mode == SubwindowMode::IncludeInferiors;
  if (inferiors && !window.parent && !desktopState.screenWindowMode) return part;
  if (inferiors) {
    part &= NotClippedByChildren(window);
  } else {
    part &= window.clipList;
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
      : region(ReadablePart(source, gc.subWindowMode, BoxAt(copy.srcX, copy.srcY, copy.width, copy.height))),
        motion(PositionOf(destination) + Offset{copy.dstX - copy.srcX, copy.dstY - copy.srcY} - PositionOf(source)),
        complete(IsWhole(region, copy.width, copy.height)) {
    region.Translate(motion);
    region &= GCPrivate(gc).compositeClip;
    if (&source != &destination) CutToVisibleRoot(destination, gc.subWindowMode, region);
  }

  // The root of the desktop is the desktop itself, of which other programs' windows take parts.
  static void CutToVisibleRoot(DrawableRec& destination, SubwindowMode mode, RegionRec& region) {
    if (!destination.IsWindow() || desktopState.screenWindowMode || mode == SubwindowMode::IncludeInferiors) return;
    WindowRec& window = AsWindow(destination);
    if (window.windowMode != WindowMode::Root || region.Empty()) return;
    if (const RegionRec* const visible = desktopClip.gdiWin32ClipRegion(window)) region &= *visible;
  }

  RegionRec region;
  Offset motion;
  bool complete;  // the whole source can be read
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
  if (const auto rop = SelectSourceRop(to, gc)) BlitRegion(to, from, plan.region, plan.motion, *rop);
}

void gdiCopyMonoPlane(DrawableRec& source, DrawableRec& destination, const GCRec& gc, const CopyPlan& plan,
                      Pixel plane) {
  const Passes passes = copyingClipMask ? gdiMaskedRops(destination, {GX::Copy, gc.planemask, gc.fgPixel})
                                        : gdiOpaqueMaskedRops(destination, Paint::Of(gc));
  const bool direct = source.depth == 1 && &source != &destination;
  const BoxRec extents = plan.region.Extents();
  const auto bits = direct ? std::nullopt : gdiExtractPlane(source, MoveBox(extents, -plan.motion), plane);

  const DrawableDC dc{destination, DrawableDC::Purpose::Write, gc.subWindowMode};
  if (!dc) return;
  for (const BoxRec& box : plan.region.Boxes()) {
    if (direct) BlitMask(dc, box, source, CornerOf(box) - plan.motion, passes);
    if (bits) DrawBits(dc, box, CornerOf(extents), bits->View(), passes);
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
  return plan.complete ? std::nullopt : miHandleExposures(source, destination, gc, copy, 0);
}

std::optional<RegionRec> gdiCopyPlane(DrawableRec& source, DrawableRec& destination, GCRec& gc, const CopyRec& copy,
                                      Pixel plane) {
  if (DrawsNothing(destination, copy)) return std::nullopt;
  const CopyPlan plan{source, destination, gc, copy};
  if (!plan.region.Empty()) gdiCopyMonoPlane(source, destination, gc, plan, plane);
  return plan.complete ? std::nullopt : miHandleExposures(source, destination, gc, copy, plane);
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
