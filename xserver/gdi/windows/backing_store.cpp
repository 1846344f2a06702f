/*
 * Supplies the mi backing store with GDI copies between windows and pixmaps, and sets its policy
 * from a setting. It also wraps two screen procedures, so that the regions they get are first cut
 * to what Windows leaves uncovered. The wrappers find the procedures they replaced through a
 * screen private, which therefore has to be filled before they are installed.
 */
#include "xserver/gdi/windows/backing_store.h"

#include "xserver/core/dispatch/privates.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/settings/settings.h"
#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/mi/backing_store/backing_store.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

// The setting's number is cast to this type and DefaultFor compares by order, so the order of the
// values matters.
enum class BackingStoreMode { Off, WhenAsked, WhenMapped, WhenMappedOld, Always };

struct WrappedProcedures {
  decltype(ScreenRec::SaveDoomedAreas) SaveDoomedAreas;
  decltype(ScreenRec::RestoreAreas) RestoreAreas;
};

// The screen private whose word points to the procedures wrapped here.
int wrappedIndex = -1;

const WrappedProcedures& WrappedOf(const ScreenRec& screen) {
  return *PrivateOf<WrappedProcedures>(screen, wrappedIndex);
}

// The region is in the destination's coordinates. When saving with an origin of (100, 40), the
// pixmap box at (5, 5) is read from the window at (105, 45); restoring negates the origin.
void CopyBoxes(DrawableRec& source, DrawableRec& destination, const RegionRec& region, Offset toSource) {
  const DrawableDC to{destination, DrawableDC::Purpose::Write};
  const DrawableDC from{source, DrawableDC::Purpose::Read};
  if (!to || !from) return;
  from->RemoveClip();
  for (const BoxRec& box : region.Boxes()) to.BitBlt(box, from, CornerOf(box) + toSource, SRCCOPY);
}

void gdiSaveAreas(PixmapRec& pixmap, const RegionRec& region, Offset origin, WindowRec& window) {
  CopyBoxes(window, pixmap, region, origin);
}

void gdiRestoreAreas(PixmapRec& pixmap, const RegionRec& region, Offset origin, WindowRec& window) {
  CopyBoxes(pixmap, window, region, -origin);
}

// Only pixels that are really on the screen are saved. When Windows has already changed it, there are none.
void gdiSaveDoomedAreas(WindowRec& window, RegionRec& doomed, int dx, int dy) {
  if (window.realized || window.backingStore == BackingStore::Always) {
    // Returns without calling the wrapped procedure, so nothing is saved.
    if (windowManagement.doomedAreaSaveDepth != 0 || windowManagement.configureFromWindowsDepth != 0) return;
    const RegionRec* const uncovered = doomed.Empty() ? nullptr : desktopClip.gdiWin32ClipRegion(window);
    // Changes the caller's region in place. The uncovered region is first moved by the same dx and
    // dy to line up with it.
    if (uncovered) doomed &= uncovered->Translated(dx, dy);
  }
  WrappedOf(*window.screen).SaveDoomedAreas(window, doomed, dx, dy);
}

std::optional<RegionRec> gdiRestoreUncovered(WindowRec& window, RegionRec& exposed) {
  CutToUncovered(window, exposed);
  return WrappedOf(*window.screen).RestoreAreas(window, exposed);
}

// WhenMapped and WhenMappedOld both give WhenMapped, while Off and WhenAsked give NotUseful.
BackingStore DefaultFor(BackingStoreMode mode) {
  if (mode == BackingStoreMode::Always) return BackingStore::Always;
  return mode >= BackingStoreMode::WhenMapped ? BackingStore::WhenMapped : BackingStore::NotUseful;
}

}  // namespace

void gdiInitBackingStore(ScreenRec& screen) {
  const auto mode = static_cast<BackingStoreMode>(ActiveSetting(Setting::BackingStoreMode));
  backingStorePolicy = {.defaultBackingStore = DefaultFor(mode)};
  if (mode == BackingStoreMode::Off) return;

  backingStorePolicy.disableBackingStore = false;
  backingStorePolicy.disableSaveUnders = !SettingOn(Setting::SaveUnders);
  screen.backingStoreSupport = BackingStore::Always;
  miInitializeBackingStore(screen, {gdiSaveAreas, gdiRestoreAreas});
  wrappedIndex = AllocateScreenPrivateIndex();
  // Without an index the wrappers could not find the procedures to call, so the screen keeps its
  // own.
  if (wrappedIndex < 0) return;
  // Taken before the assignments below; otherwise each wrapper would call itself without end.
  EmplacePrivateOf<WrappedProcedures>(PrivateKind::Screen, screen, wrappedIndex) = {screen.SaveDoomedAreas,
                                                                                    screen.RestoreAreas};
  screen.SaveDoomedAreas = gdiSaveDoomedAreas;
  screen.RestoreAreas = gdiRestoreUncovered;
}

}  // namespace xserver
