#include "xserver/gdi/gc/validation.h"

#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/device/raster_ops.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/gc/operation_tables.h"
#include "xserver/gdi/gc/warnings.h"
#include "xserver/gdi/pixmaps/pixmaps.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {

bool revalidateGCFlag = false;

namespace {

constexpr Mask kClipComponents = GCMask::ClipXOrigin | GCMask::ClipYOrigin | GCMask::ClipMask | GCMask::SubwindowMode;

RegionRec DrawableClip(const DrawableRec& drawable, SubwindowMode mode) {
  if (drawable.IsPixmap()) return RegionRec{BoxAt(0, 0, drawable.width, drawable.height)};
  const WindowRec& window = AsWindow(drawable);
  return mode == SubwindowMode::IncludeInferiors ? NotClippedByChildren(window) : window.clipList;
}

void ComputeCompositeClip(GCRec& gc, const DrawableRec& drawable) {
  if (const auto* bitmap = std::get_if<PixmapRef>(&gc.clientClip))
    gc.clientClip = gc.screen->BitmapToRegion(**bitmap).value_or(RegionRec{});

  GdiGCPriv& record = GCPrivate(gc);
  record.compositeClip = DrawableClip(drawable, gc.subWindowMode);
  if (const auto* region = std::get_if<RegionRec>(&gc.clientClip)) {
    record.compositeClip &= region->Translated(drawable.x + gc.clipOrg.x, drawable.y + gc.clipOrg.y);
  }
  record.deviceClip.reset();
}

// The device context that the drawable holds now; none is opened for the asking.
GdiDCState* HeldDC(DrawableRec& drawable) {
  GdiDCState* state = nullptr;
  if (drawable.IsPixmap()) {
    if (GdiPixmapPriv* record = gdiPixmapKey.Find(AsPixmap(drawable))) state = &record->dc;
  } else if (GdiWindowPriv* record = WindowPrivate(AsWindow(drawable))) {
    state = &record->dc;
  }
  return state && state->Dc() ? state : nullptr;
}

// Windows 95 cannot delete an object that a device context holds, so the drawable that the GC drew on before gets its
// own objects back (`gdiRestoreDC`) before the GC draws elsewhere.
void LeaveLastDrawable(GCRec& gc, const DrawableRec& drawable) {
  GdiGCPriv& record = GCPrivate(gc);
  if (OnWindows95() && !desktopState.screenWindowMode && record.lastDrawable != kNone &&
      record.lastDrawable != drawable.id) {
    DrawableRec* last = nullptr;
    if (record.lastDrawableType == kPixmapResource)
      last = LookupIDByType(record.lastDrawable, kPixmapResource);
    else
      last = LookupIDByType(record.lastDrawable, kWindowResource);
    if (last && last->IsPixmap()) {
      gdiRestorePixmapDC(AsPixmap(*last));
    } else if (last) {
      if (GdiDCState* dc = HeldDC(*last)) dc->Restore();
    }
  }
  record.lastDrawable = drawable.id;
  record.lastDrawableType = drawable.IsPixmap() ? TypeWord{kPixmapResource} : TypeWord{kWindowResource};
}

// Colours that stand for pixels cannot be combined bit by bit, except by inverting them all.
void WarnOfInexactFunction(const GCRec& gc, DrawableRec& drawable) {
  if (!IsEmulatedDepth(gc.depth) || IgnoresDestination(gc.alu) || gc.alu == GX::Noop) return;
  if (gc.alu == GX::Xor && gc.fgPixel == FullPlaneMask(gc.depth)) return;
  gdiWarnOnce(drawable, Message::FunctionNotEmulated, gc.alu);
}

// Nothing changed when the GC was last validated for this drawable as it stands, and nothing of it or of the
// drawable's clip and place has changed since, nor the settings that choose the operations.
bool StillValid(const GCRec& gc, Mask changes, const DrawableRec& drawable) {
  const GdiGCPriv& record = GCPrivate(gc);
  return changes == 0 && gc.serialNumber == drawable.serialNumber && record.lastDrawable == drawable.id &&
         record.opsSettings == gdiOpsSettings();
}

void gdiValidateGC(GCRec& gc, Mask changes, DrawableRec& drawable) {
  if (StillValid(gc, changes, drawable) && !revalidateGCFlag) return;
  revalidateGCFlag = false;
  FlushBatchedDrawing();
  traceHooks.ValidateGC();
  gc.lastWinOrg = {drawable.x, drawable.y};
  LeaveLastDrawable(gc, drawable);
  if ((changes & kClipComponents) || (gc.serialNumber & ~kGCChangedBit) != drawable.serialNumber) {
    ComputeCompositeClip(gc, drawable);
  }

  for (Pixel* pixel : {&gc.planemask, &gc.fgPixel, &gc.bgPixel}) *pixel &= FullPlaneMask(gc.depth);
  if (changes & GCMask::Function) WarnOfInexactFunction(gc, drawable);
  GCPrivate(gc).opsSettings = gdiOpsSettings();
  gdiChooseGCOps(gc);
}

// The private record frees the rest with the GC; a GC that is destroyed but kept must not pass for validated.
void gdiDestroyGC(GCRec& gc) {
  gdiReleaseGCClip(gc);
  GCPrivate(gc).compositeClip = {};
  gc.serialNumber = 0;
}

void gdiChangeClip(GCRec& gc, ClientClip clip) {
  gc.clientClip = std::move(clip);
  gc.stateChanges |= GCMask::ClipMask;
  gc.serialNumber |= kGCChangedBit;
}

constexpr GCFuncs kGCFuncs{
    .ValidateGC = gdiValidateGC,
    .ChangeGC = [](GCRec&, Mask) {},
    .CopyGC = [](GCRec&, Mask, GCRec&) {},
    .DestroyGC = gdiDestroyGC,
    .ChangeClip = gdiChangeClip,
    .DestroyClip = [](GCRec& gc) { gc.clientClip = {}; },
    .CopyClip = [](GCRec& destination, GCRec& source) { gdiChangeClip(destination, source.clientClip); },
};

}  // namespace

bool gdiCreateGC(GCRec& gc) {
  EmplacePrivateOf<GdiGCPriv>(PrivateKind::GC, gc, gdiGCPrivateIndex);
  gc.funcs = &kGCFuncs;
  gc.miTranslate = true;
  gdiChooseGCOps(gc);
  return true;
}

void gdiReleaseGCClip(GCRec& gc) {
  GdiGCPriv& record = GCPrivate(gc);
  record.deviceClip.reset();
  record.pens.Clear();
  record.brushes.Clear();
}

}  // namespace xserver
