/*
 * Keeps a store record on windows that ask for one, and moves pixels between the screen and that
 * record as parts of a window are covered, uncovered, cleared or resized. miInitializeBackingStore
 * puts these procedures into the screen, and miBSChangeWindowAttributes then makes or frees a
 * window's record. `saved`, in window coordinates, says which areas are held, and `status` how: as
 * pixels in a pixmap, or virtually, as areas that show just the background. The save, restore,
 * clear and translate procedures use `backStorage` unchecked, so the window must have it by then.
 * Regions exchanged with the screen are in root coordinates, hence the translations by PositionOf.
 */
#include "xserver/mi/backing_store/backing_store.h"

#include "base/scope_guard.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/mi/backing_store/backing_gc.h"
#include "xserver/mi/backing_store/reading.h"
#include "xserver/mi/backing_store/saved_areas.h"
#include "xserver/mi/windows/desktop_clip.h"
#include "xserver/mi/windows/exposures.h"

namespace xserver {
namespace {

const miBSFuncRec& FuncsOf(const WindowRec& window) { return BackingScreenOf(*window.screen).funcs; }

// Region and pixmap go together, since an area left in `saved` would count as held; the record
// itself stays on the window.
void ForgetSavedAreas(WindowRec& window) {
  window.backStorage->saved.Clear();
  miDestroyBSPixmap(window);
}

void miBSAllocate(WindowRec& window) {
  if (window.screen->backingStoreSupport == BackingStore::NotUseful) return;
  // An existing store is left as it is here, even when the client has stopped selecting exposures.
  if (!(window.eventMask & EventMask::Exposure) && !SettingOn(Setting::BackingStoreWithoutExposures)) return;
  if (!window.backStorage) {
    window.backStorage = std::make_shared<BackingStoreRec>();
    window.backStorage->viewable = window.viewable;
  }

  BackingStoreRec& store = *window.backStorage;
  const bool always = window.backingStore == BackingStore::Always;
  const bool wantedNow = always || (window.backingStore == BackingStore::WhenMapped && window.viewable);
  // A store in use is not judged by the new hint: going from Always to WhenMapped while viewable
  // keeps what was saved.
  if (store.status != BackingStatus::NoPixmap) {
    // Even an Always window starts afresh; the client is told of everything when it is mapped.
    if (!window.viewable) ForgetSavedAreas(window);
    return;
  }
  // A window that is here for dixSaveUnder alone, or an unmapped WhenMapped one, keeps an empty
  // store for now.
  if (!wantedNow) return;

  // What is hidden now was never saved, so the client is asked to draw it.
  store.saved = HiddenArea(window);
  if (window.viewable) store.status = BackingStatus::VDirty;
  miTileVirtualBS(window);
  if (store.HoldsAnything()) miSendExposures(window, store.saved, {});
}

void miBSFree(WindowRec& window) {
  if (!window.backStorage) return;
  window.backStorage.reset();
  // GCs validated against the old number must be validated again, since they may still be set up
  // to draw twice.
  window.serialNumber = NextSerialNumber();
}

bool miBSChangeWindowAttributes(WindowRec& window, Mask changes) {
  ScreenRec& screen = *window.screen;
  {
    // The layer below must find its own procedure in the screen; the wrapper returns when the
    // scope ends, also on failure.
    const base::ScopedValue unwrapped{screen.ChangeWindowAttributes, BackingScreenOf(screen).ChangeWindowAttributes};
    if (!screen.ChangeWindowAttributes(window, changes)) return false;
  }
  if (!(changes & (WindowAttribute::BackingStore | WindowAttribute::EventMask))) return true;

  const bool wanted = window.backingStore != BackingStore::NotUseful || window.dixSaveUnder;
  if (wanted && window.type == DrawableType::Window && window.width < kMaxBackedWindowSize &&
      window.height < kMaxBackedWindowSize) {
    miBSAllocate(window);
  } else {
    miBSFree(window);
  }
  return true;
}

// The doomed area is in root coordinates; its pixels still lie (dx, dy) before that place on the screen.
void miBSSaveDoomedAreas(WindowRec& window, RegionRec& obscured, int dx, int dy) {
  BackingStoreRec& store = *window.backStorage;
  if (!window.realized) {
    store.viewable = window.viewable;
    if (window.backingStore != BackingStore::Always) return ForgetSavedAreas(window);
    if (store.status == BackingStatus::BadAlloc) ForgetSavedAreas(window);
  }
  // With no background there is nothing to put back, so the area stays out of `saved` and counts
  // as unknown when it is exposed.
  if (store.status == BackingStatus::Virtual && store.background.state == BackgroundState::None) return;

  // Areas already held are left out, because the screen no longer shows their contents there and
  // would overwrite the good pixels.
  const RegionRec doomed = miSubtract(obscured.Translated(-PositionOf(window)), store.saved);
  if (doomed.Empty()) return;
  const RegionRec before = std::exchange(store.saved, miUnion(store.saved, doomed));
  window.serialNumber = NextSerialNumber();
  // A virtual store needs no pixels: the larger region is enough.
  if (store.status == BackingStatus::Virtual) return;

  if (store.pixmap) {
    miResizeBackingStore(window, {}, true);
  } else {
    // `saved` already includes the doomed area, whose pixels come from the screen below, so the
    // earlier region is passed separately.
    miCreateBSPixmap(window, &before);
  }
  if (!store.pixmap) return;
  // With the window at (100, 50), an offset of (20, 10) and a move of (5, 0), the origin is (115,
  // 60): the pixmap's corner belongs at (120, 60), but its pixels are still 5 to the left.
  const Offset origin = PositionOf(window) + store.offset - Offset{dx, dy};
  FuncsOf(window).SaveAreas(*store.pixmap, doomed.Translated(-store.offset), origin, window);
}

void RestoreContents(WindowRec& window, RegionRec& exposed) {
  BackingStoreRec& store = *window.backStorage;
  const RegionRec restored = miIntersect(exposed, store.saved.Translated(PositionOf(window)));
  if (restored.Empty()) return;
  // The copy comes before `saved` shrinks and the pixmap is resized to match.
  FuncsOf(window).RestoreAreas(*store.pixmap, restored, PositionOf(window) + store.offset, window);
  exposed -= restored;
  store.saved -= restored.Translated(-PositionOf(window));
  miResizeBackingStore(window, {}, true);
}

// The caller paints the background, which is all that the saved areas held.
RegionRec RestoreVirtual(WindowRec& window, const RegionRec& exposed) {
  BackingStoreRec& store = *window.backStorage;
  RegionRec unknown = miSubtract(exposed, store.saved.Translated(PositionOf(window)));
  store.saved -= exposed.Translated(-PositionOf(window));
  // If the background has changed since the areas were recorded, the client is told of the whole
  // exposed region, not just the unknown part.
  if (store.background == Background::Of(window)) return unknown;
  miTileVirtualBS(window);
  return exposed;
}

// Takes what it restores out of `exposed`, and gives what the client must be told if that is something else.
std::optional<RegionRec> miBSRestoreAreas(WindowRec& window, RegionRec& exposed) {
  BackingStoreRec& store = *window.backStorage;
  // The exchange records the new state on every call, so a window counts as just mapped once per
  // mapping.
  const bool justMapped = !std::exchange(store.viewable, window.viewable) && window.viewable;
  if (store.status == BackingStatus::Contents) {
    RestoreContents(window, exposed);
    return std::nullopt;
  }
  if (store.IsVirtual()) return RestoreVirtual(window, exposed);
  // Nothing can be restored here, so the exposed areas merely stop counting as saved, and
  // `exposed` stands as it came.
  if (!justMapped || window.backingStore == BackingStore::Always) {
    store.saved -= exposed.Translated(-PositionOf(window));
    return std::nullopt;
  }
  store.saved = HiddenArea(window);
  miTileVirtualBS(window);
  return RegionRec{InsideBox(window)};
}

std::optional<RegionRec> miBSClearBackingStore(WindowRec& window, int x, int y, int width, int height, bool exposures) {
  BackingStoreRec& store = *window.backStorage;
  if (!store.HoldsAnything()) return std::nullopt;
  // A zero width or height reaches to the window's edge: x = 30 in a window 100 wide gives 70.
  const BoxRec box = BoxAt(x, y, width ? width : window.width - x, height ? height : window.height - y);
  const RegionRec area = miIntersect(RegionRec{box}, store.saved);
  const bool whole = box.Contains(BoxAt(0, 0, window.width, window.height));
  const bool retiled = whole && !area.Empty();
  if (!retiled && store.status == BackingStatus::Virtual && store.background != Background::Of(window)) {
    store.status = BackingStatus::VDirty;  // the visible part is about to show another background
  }
  if (area.Empty()) return std::nullopt;

  if (whole) {
    // For the root, a full clear drops the pixmap, so that the background can stand in for it.
    if (!window.parent) miDestroyBSPixmap(window);
    if (store.status != BackingStatus::Contents) miTileVirtualBS(window);
  }
  miBSClearBackingRegion(window, area);
  if (!exposures) return std::nullopt;
  return area.Translated(PositionOf(window));
}

// After a resize or a new shape. The contents move by (dx, dy) inside the window; without an old clip they are lost.
std::optional<RegionRec> miBSTranslateBackingStore(WindowRec& window, int dx, int dy, RegionRec* oldClip, int oldX,
                                                   int oldY) {
  BackingStoreRec& store = *window.backStorage;
  if (!store.HoldsAnything()) return std::nullopt;
  const RegionRec hidden = HiddenArea(window);
  if (!oldClip) {
    store.saved = hidden;
    miResizeBackingStore(window, {}, false);
    if (store.status != BackingStatus::Contents) miTileVirtualBS(window);
    miBSClearBackingRegion(window, hidden);
    return hidden.Translated(PositionOf(window));
  }

  const Offset shift{dx, dy};
  // Virtual areas have no pixels that could move with the contents, so they are first made real.
  if (shift != Offset{} && store.status != BackingStatus::Contents) miCreateBSPixmap(window);
  // This is not cut to the hidden area: what has just come into view stays held until
  // miBSRestoreAreas puts it back.
  const RegionRec kept =
      miIntersect(store.saved.Translated(shift), RegionRec{BoxAt(0, 0, window.width, window.height)});
  // Was visible and is now hidden, so its pixels are still on the screen. If 0 to 50 is hidden, 0
  // to 20 kept and 20 to 40 doomed, then 40 to 50 is fresh: it gets the background and is reported
  // to the client.
  const RegionRec doomed = miIntersect(oldClip->Translated(dx - oldX, dy - oldY), hidden);
  const RegionRec fresh = miSubtract(miSubtract(hidden, kept), doomed);

  // The doomed part must be left out, because miBSSaveDoomedAreas skips whatever is already in
  // `saved`.
  store.saved = miUnion(kept, fresh);
  miResizeBackingStore(window, shift, true);
  miBSClearBackingRegion(window, fresh);
  RegionRec onScreen = doomed.Translated(PositionOf(window));
  // The distance is the contents' move inside the window plus the window's own: with dx = 0 and x
  // going from 100 to 110, it is 10.
  window.screen->SaveDoomedAreas(window, onScreen, dx + window.x - oldX, dy + window.y - oldY);
  if (fresh.Empty()) return std::nullopt;
  return fresh.Translated(PositionOf(window));
}

bool miBSDestroyWindow(WindowRec& window) {
  const bool destroyed = BackingScreenOf(*window.screen).DestroyWindow(window);
  miBSFree(window);
  return destroyed;
}

// Backing store ends with the screen: the screen has its own procedures back for good.
void miBSCloseScreen(ScreenRec& screen) {
  // A copy, because the record is erased before the last call through it.
  const miBSScreenRec saved = BackingScreenOf(screen);
  screen.CloseScreen = saved.CloseScreen;
  screen.GetImage = saved.GetImage;
  screen.GetSpans = saved.GetSpans;
  screen.ChangeWindowAttributes = saved.ChangeWindowAttributes;
  screen.CreateGC = saved.CreateGC;
  ErasePrivateOf(PrivateKind::Screen, screen, miBSScreenIndex);
  screen.CloseScreen(screen);
}

}  // namespace

void miInitializeBackingStore(ScreenRec& screen, const miBSFuncRec& funcs) {
  miBSScreenIndex = AllocateScreenPrivateIndex();
  miBSGCIndex = AllocateGCPrivateIndex();
  // On failure the screen keeps its procedures and goes without backing store. The GC private has
  // size 0, as just its pointer word is used.
  if (miBSScreenIndex < 0 || !AllocateGCPrivate(screen, miBSGCIndex, 0)) return;
  // The old procedures must be recorded before the assignments below replace them.
  EmplacePrivateOf<miBSScreenRec>(PrivateKind::Screen, screen, miBSScreenIndex) = {screen.CloseScreen,
                                                                                   screen.GetImage,
                                                                                   screen.GetSpans,
                                                                                   screen.ChangeWindowAttributes,
                                                                                   screen.CreateGC,
                                                                                   screen.DestroyWindow,
                                                                                   funcs};
  screen.CloseScreen = miBSCloseScreen;
  screen.GetImage = miBSGetImage;
  screen.GetSpans = miBSGetSpans;
  screen.ChangeWindowAttributes = miBSChangeWindowAttributes;
  screen.CreateGC = miBSCreateGC;
  screen.DestroyWindow = miBSDestroyWindow;
  screen.SaveDoomedAreas = miBSSaveDoomedAreas;
  screen.RestoreAreas = miBSRestoreAreas;
  screen.ExposeCopy = miBSExposeCopy;
  screen.TranslateBackingStore = miBSTranslateBackingStore;
  screen.ClearBackingStore = miBSClearBackingStore;
  screen.DrawGuarantee = miBSDrawGuarantee;
}

// Unlike miBSFree, this keeps the record, so the window can save areas again later.
void miBSReleaseBackingStore(WindowRec& window) {
  if (window.backStorage) ForgetSavedAreas(window);
}

}  // namespace xserver
