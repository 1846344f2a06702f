#include "xserver/mi/backing_store/backing_gc.h"

#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/mi/backing_store/saved_areas.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

constexpr Mask kClipMask = GCMask::ClipXOrigin | GCMask::ClipYOrigin | GCMask::ClipMask | GCMask::SubwindowMode;
constexpr Mask kPatternOriginMask = GCMask::TileStipXOrigin | GCMask::TileStipYOrigin;
// What the backing GC does not simply take over.
constexpr Mask kOwnComponents = kClipMask | kPatternOriginMask | GCMask::GraphicsExposures;

// The saved areas that the GC may draw on. Validation has turned a clip bitmap into a region by now.
RegionRec BackingClip(const GCRec& gc, const WindowRec& window) {
  RegionRec clip = window.backStorage->saved;
  if (const auto* client = std::get_if<RegionRec>(&gc.clientClip))
    clip &= client->Translated(gc.clipOrg.x, gc.clipOrg.y);
  if (gc.subWindowMode == SubwindowMode::IncludeInferiors) {
    clip -= NotClippedByChildren(window).Translated(-PositionOf(window));
  }
  return clip;
}

void NoteVisibleDrawing(const GCRec& gc, WindowRec& window) {
  BackingStoreRec& store = *window.backStorage;
  // Rubber bands over the whole screen leave no trace on the root.
  const bool passing = !window.parent && gc.subWindowMode == SubwindowMode::IncludeInferiors;
  if (store.status == BackingStatus::Virtual && !passing) store.status = BackingStatus::VDirty;
}

bool CreateBackingGC(miBSGCRec& wrapper, PixmapRec& pixmap) {
  const uint32_t off = 0;
  wrapper.backingGC = CreateGC(pixmap, GCMask::GraphicsExposures, {&off, 1}).gc;
  wrapper.stateChanges = GCMask::All;
  return wrapper.backingGC != nullptr;
}

void UpdateBackingGC(GCRec& gc, miBSGCRec& wrapper, const BackingStoreRec& store, std::optional<RegionRec> clip) {
  GCRec& backing = *wrapper.backingGC;
  CopyGC(gc, backing, std::exchange(wrapper.stateChanges, 0) & ~kOwnComponents);
  if (SettingOn(Setting::BackingStoreAllPlanes)) ChangeGC(backing, GCMask::PlaneMask, {FullPlaneMask(gc.depth)});

  const Offset patternOrigin = Offset{gc.patOrg.x, gc.patOrg.y} - store.offset;
  if (patternOrigin != Offset{backing.patOrg.x, backing.patOrg.y}) {
    ChangeGC(backing, kPatternOriginMask, {patternOrigin.x, patternOrigin.y});
  }
  if (clip) {
    ChangeGC(backing, GCMask::ClipXOrigin | GCMask::ClipYOrigin, {-store.offset.x, -store.offset.y});
    backing.funcs->ChangeClip(backing, std::move(*clip));
  }
  if (backing.serialNumber != store.pixmap->serialNumber) ValidateGC(*store.pixmap, backing);
  if (!backing.HasClientClip()) ReportServerWarning(Message::BackingStoreFault, "backing store clip list nil");
}

// False when the GC has nothing to draw in backing store.
bool PrepareBackingGC(GCRec& gc, miBSGCRec& wrapper, Mask changes, DrawableRec& drawable) {
  if (!drawable.IsWindow() || !AsWindow(drawable).backStorage) return false;
  WindowRec& window = AsWindow(drawable);
  BackingStoreRec& store = *window.backStorage;
  if (wrapper.guarantee == Guarantee::VisibleBacking || !store.HoldsAnything()) return false;

  std::optional<RegionRec> clip;
  if (!wrapper.backingGC || wrapper.serialNumber != window.serialNumber || (changes & kClipMask)) {
    clip = BackingClip(gc, window);
    if (clip->Empty()) {
      NoteVisibleDrawing(gc, window);
      return false;
    }
  }

  if (!store.pixmap) miCreateBSPixmap(window);
  if (!store.pixmap || (!wrapper.backingGC && !CreateBackingGC(wrapper, *store.pixmap))) return false;
  wrapper.stateChanges |= changes;
  wrapper.serialNumber = window.serialNumber;
  UpdateBackingGC(gc, wrapper, store, std::move(clip));
  return true;
}

void miBSValidateGC(GCRec& gc, Mask changes, DrawableRec& drawable) {
  FlushBatchedDrawing();  // while the GC still draws into backing store too
  const UnwrappedGC unwrapped{gc};
  miBSGCRec& wrapper = unwrapped.Private();
  gc.funcs->ValidateGC(gc, changes, drawable);
  if (!PrepareBackingGC(gc, wrapper, changes, drawable)) wrapper.backingGC.reset();
}

void miBSChangeGC(GCRec& gc, Mask changes) {
  const UnwrappedGC unwrapped{gc};
  gc.funcs->ChangeGC(gc, changes);
}

void miBSCopyGC(GCRec& source, Mask changes, GCRec& destination) {
  const UnwrappedGC unwrapped{destination};
  destination.funcs->CopyGC(source, changes, destination);
}

void miBSDestroyGC(GCRec& gc) {
  const UnwrappedGC unwrapped{gc};
  unwrapped.Private().backingGC.reset();
  gc.funcs->DestroyGC(gc);
}

void miBSChangeClip(GCRec& gc, ClientClip clip) {
  const UnwrappedGC unwrapped{gc};
  gc.funcs->ChangeClip(gc, std::move(clip));
}

void miBSDestroyClip(GCRec& gc) {
  const UnwrappedGC unwrapped{gc};
  gc.funcs->DestroyClip(gc);
}

void miBSCopyClip(GCRec& destination, GCRec& source) {
  const UnwrappedGC unwrapped{destination};
  destination.funcs->CopyClip(destination, source);
}

}  // namespace

const GCFuncs miBSGCFuncs{miBSValidateGC, miBSChangeGC,    miBSCopyGC,  miBSDestroyGC,
                          miBSChangeClip, miBSDestroyClip, miBSCopyClip};

UnwrappedGC::UnwrappedGC(GCRec& gc) : gc_(gc), private_(*BackingGCRecOf(gc)) {
  gc.funcs = private_.wrapFuncs;
  if (private_.wrapOps) gc.ops = std::exchange(private_.wrapOps, nullptr);
}

UnwrappedGC::~UnwrappedGC() {
  private_.wrapFuncs = std::exchange(gc_.funcs, &miBSGCFuncs);
  if (private_.backingGC) private_.wrapOps = std::exchange(gc_.ops, &miBSGCOps);
}

bool miBSCreateGC(GCRec& gc) {
  if (!BackingScreenOf(*gc.screen).CreateGC(gc)) return false;
  EmplacePrivateOf<miBSGCRec>(PrivateKind::GC, gc, miBSGCIndex).wrapFuncs = std::exchange(gc.funcs, &miBSGCFuncs);
  return true;
}

void miBSDrawGuarantee(WindowRec& window, GCRec& gc, Guarantee guarantee) {
  miBSGCRec* const wrapper = BackingGCRecOf(gc);
  if (!window.backStorage || !wrapper) return;
  wrapper->guarantee = guarantee;
  gc.serialNumber |= kGCChangedBit;
}

GCRec* miBSBackingGC(const GCRec& gc) {
  const miBSGCRec* const wrapper = BackingGCRecOf(gc);
  return wrapper ? wrapper->backingGC.get() : nullptr;
}

}  // namespace xserver
