#include "xserver/mi/backing_store/backing_gc.h"

#include "base/scope_guard.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/mi/backing_store/backing_store.h"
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
  wrapper.pBackingGC = CreateGC(pixmap, GCMask::GraphicsExposures, {&off, 1}).gc;
  wrapper.stateChanges = GCMask::All;
  return wrapper.pBackingGC != nullptr;
}

void UpdateBackingGC(GCRec& gc, miBSGCRec& wrapper, const BackingStoreRec& store, std::optional<RegionRec> clip) {
  GCRec& backing = *wrapper.pBackingGC;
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
  if (!wrapper.pBackingGC || wrapper.serialNumber != window.serialNumber || (changes & kClipMask)) {
    clip = BackingClip(gc, window);
    if (clip->Empty()) {
      NoteVisibleDrawing(gc, window);
      return false;
    }
  }

  if (!store.pixmap) miCreateBSPixmap(window);
  if (!store.pixmap || (!wrapper.pBackingGC && !CreateBackingGC(wrapper, *store.pixmap))) return false;
  wrapper.stateChanges |= changes;
  wrapper.serialNumber = window.serialNumber;
  UpdateBackingGC(gc, wrapper, store, std::move(clip));
  return true;
}

// Back to the cheap state: the GC keeps the operations of the layer below, and loses its backing GC.
void miBSDestroyGCPrivate(GCRec& gc) {
  miBSGCRec& wrapper = *BackingGCRecOf(gc);
  gc.funcs = &miBSCheapGCFuncs;
  gc.ops = wrapper.wrapOps;
  wrapper = {.wrapFuncs = wrapper.wrapFuncs};
}

// From the cheap state to the full one; the backing GC comes with the next validation.
void miBSCreateGCPrivate(GCRec& gc, const GCFuncs* funcs) {
  PrivateOrEmplace<miBSGCRec>(PrivateKind::GC, gc, miBSGCIndex) = {.wrapOps = std::exchange(gc.ops, &miBSGCOps),
                                                                   .wrapFuncs = funcs};
  gc.funcs = &miBSGCFuncs;
}

void miBSValidateGC(GCRec& gc, Mask changes, DrawableRec& drawable) {
  FlushBatchedDrawing();  // while the GC still draws into backing store too
  bool drawsInBackingStore = false;
  {
    const UnwrappedGC unwrapped{gc};
    gc.funcs->ValidateGC(gc, changes, drawable);
    drawsInBackingStore = PrepareBackingGC(gc, unwrapped.Private(), changes, drawable);
  }
  if (!drawsInBackingStore) miBSDestroyGCPrivate(gc);
}

void miBSDestroyGC(GCRec& gc) {
  miBSGCRec& wrapper = *BackingGCRecOf(gc);
  wrapper.pBackingGC.reset();
  gc.funcs = wrapper.wrapFuncs;
  gc.ops = wrapper.wrapOps;
  ErasePrivateOf(PrivateKind::GC, gc, miBSGCIndex);
  gc.funcs->DestroyGC(gc);
}

// The cheap GC's funcs: the layer below's, which may change as they run, are kept in the record meanwhile.
class CheapUnwrappedGC {
 public:
  explicit CheapUnwrappedGC(GCRec& gc) : gc_(gc), private_(*BackingGCRecOf(gc)) { gc.funcs = private_.wrapFuncs; }
  CheapUnwrappedGC(const CheapUnwrappedGC&) = delete;
  CheapUnwrappedGC& operator=(const CheapUnwrappedGC&) = delete;
  ~CheapUnwrappedGC() { private_.wrapFuncs = std::exchange(gc_.funcs, &miBSCheapGCFuncs); }

 private:
  GCRec& gc_;
  miBSGCRec& private_;
};

// The entries that hand the call on to the layer below, in either state.
template <class Unwrapped>
struct Forwarded {
  static void ChangeGC(GCRec& gc, Mask changes) {
    const Unwrapped unwrapped{gc};
    gc.funcs->ChangeGC(gc, changes);
  }
  static void CopyGC(GCRec& source, Mask changes, GCRec& destination) {
    const Unwrapped unwrapped{destination};
    destination.funcs->CopyGC(source, changes, destination);
  }
  static void ChangeClip(GCRec& gc, ClientClip clip) {
    const Unwrapped unwrapped{gc};
    gc.funcs->ChangeClip(gc, std::move(clip));
  }
  static void DestroyClip(GCRec& gc) {
    const Unwrapped unwrapped{gc};
    gc.funcs->DestroyClip(gc);
  }
  static void CopyClip(GCRec& destination, GCRec& source) {
    const Unwrapped unwrapped{destination};
    destination.funcs->CopyClip(destination, source);
  }
};
using Cheap = Forwarded<CheapUnwrappedGC>;
using Full = Forwarded<UnwrappedGC>;

void miBSCheapValidateGC(GCRec& gc, Mask changes, DrawableRec& drawable) {
  if (drawable.IsWindow() && AsWindow(drawable).backStorage) {
    FlushBatchedDrawing();  // what was batched before is drawn on the window alone
    miBSCreateGCPrivate(gc, BackingGCRecOf(gc)->wrapFuncs);
    return miBSValidateGC(gc, changes, drawable);
  }
  const CheapUnwrappedGC unwrapped{gc};
  gc.funcs->ValidateGC(gc, changes, drawable);
}

void miBSCheapDestroyGC(GCRec& gc) {
  gc.funcs = BackingGCRecOf(gc)->wrapFuncs;
  ErasePrivateOf(PrivateKind::GC, gc, miBSGCIndex);
  gc.funcs->DestroyGC(gc);
}

}  // namespace

const GCFuncs miBSCheapGCFuncs{miBSCheapValidateGC, Cheap::ChangeGC,    Cheap::CopyGC,  miBSCheapDestroyGC,
                               Cheap::ChangeClip,   Cheap::DestroyClip, Cheap::CopyClip};
const GCFuncs miBSGCFuncs{miBSValidateGC,   Full::ChangeGC,    Full::CopyGC,  miBSDestroyGC,
                          Full::ChangeClip, Full::DestroyClip, Full::CopyClip};

UnwrappedGC::UnwrappedGC(GCRec& gc) : gc_(gc), private_(*BackingGCRecOf(gc)) {
  gc.funcs = private_.wrapFuncs;
  gc.ops = private_.wrapOps;
}

UnwrappedGC::~UnwrappedGC() {
  private_.wrapFuncs = std::exchange(gc_.funcs, &miBSGCFuncs);
  private_.wrapOps = std::exchange(gc_.ops, &miBSGCOps);
}

bool miBSCreateGC(GCRec& gc) {
  ScreenRec& screen = *gc.screen;
  {
    const base::ScopedValue unwrapped{screen.CreateGC, BackingScreenOf(screen).CreateGC};
    if (!screen.CreateGC(gc)) return false;
  }
  EmplacePrivateOf<miBSGCRec>(PrivateKind::GC, gc, miBSGCIndex).wrapFuncs = std::exchange(gc.funcs, &miBSCheapGCFuncs);
  return true;
}

void miBSDrawGuarantee(WindowRec& window, GCRec& gc, Guarantee guarantee) {
  // A GC made before backing store registered its private has no word for it.
  if (!window.backStorage || miBSGCIndex < 0 || miBSGCIndex >= LenOf(gc)) return;
  if (!BackingGCRecOf(gc)) miBSCreateGCPrivate(gc, gc.funcs);
  if (gc.funcs != &miBSGCFuncs) return;  // a cheap GC draws on the window alone anyway
  BackingGCRecOf(gc)->guarantee = guarantee;
  gc.serialNumber |= kGCChangedBit;
}

void miBSReleaseBackingGCClip(GCRec& gc, void (*release)(GCRec&)) {
  const miBSGCRec* const wrapper = BackingGCRecOf(gc);
  if (gc.funcs == &miBSGCFuncs && wrapper && wrapper->pBackingGC) release(*wrapper->pBackingGC);
}

}  // namespace xserver
