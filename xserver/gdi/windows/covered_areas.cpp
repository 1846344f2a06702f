#include "xserver/gdi/windows/covered_areas.h"

#include "xserver/core/windows/window_tree.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/windows/exposures.h"
#include "xserver/gdi/windows/hwnd_map.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {
namespace {

// The flags with which Windows itself minimises and restores windows. One of them has no public name.
constexpr UINT kStateChanged = 0x8000;
constexpr UINT kRedrawFrame = SWP_NOCOPYBITS | SWP_FRAMECHANGED;
constexpr UINT kRestoring = kStateChanged | kRedrawFrame;
constexpr UINT kMinimizingHidden = kRestoring | SWP_NOACTIVATE;
constexpr UINT kMinimizing = kMinimizingHidden | SWP_SHOWWINDOW;
constexpr UINT kSamePlace = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;

RegionRec AreaOf(HWND window) {
  RECT rect{};
  return GetWindowRect(window, &rect) ? RegionRec{BoxOf(rect)} : RegionRec{};
}

// What a change does to the window, in the coordinates of the Windows screen.
struct Placement {
  RegionRec oldArea;
  RegionRec newArea;
  HWND insertAfter = HWND_TOP;
};

bool Has(const WindowRec* window, WindowState state) {
  const GdiWindowPriv* const record = window ? WindowPrivate(*window) : nullptr;
  return record && record->state.Has(state);
}

std::optional<Placement> PlacementOf(HWND window, const WINDOWPOS& position, const WindowRec* moving) {
  const UINT flags = position.flags;
  // A window that the user is minimising leaves its place for an icon.
  const bool vanishes = (flags & SWP_HIDEWINDOW) || flags == kMinimizing || Has(moving, WindowState::MinimizeRequested);
  const bool appears = !vanishes && ((flags & SWP_SHOWWINDOW) || flags == kRedrawFrame || flags == kRestoring);
  const bool unchanged = (flags & (kSamePlace | SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) == kSamePlace;
  if (flags == kMinimizingHidden || unchanged || (!appears && !IsWindowVisible(window))) return std::nullopt;

  const BoxRec now = AreaOf(window).Extents();
  const Offset corner = flags & SWP_NOMOVE ? Offset{now.x1, now.y1} : Offset{position.x, position.y};
  const Offset size = flags & SWP_NOSIZE ? Offset{now.Width(), now.Height()} : Offset{position.cx, position.cy};
  Placement placement;
  // Only what lies on the X screen can have been drawn.
  if (!appears) placement.oldArea = miIntersect(RegionRec{now}, AreaOf(desktopState.screenWindow));
  if (!vanishes) placement.newArea = RegionRec{BoxAt(corner.x, corner.y, size.x, size.y)};
  placement.insertAfter = flags & SWP_NOZORDER ? GetWindow(window, GW_HWNDPREV) : position.hwndInsertAfter;
  // Hiding an icon sends it below everything, as minimising did with the window.
  if ((flags & SWP_HIDEWINDOW) && IsIconic(window)) placement.insertAfter = HWND_BOTTOM;
  return placement;
}

// The area is in the coordinates of the Windows screen.
void OfferToBackingStore(WindowRec& top, RegionRec area) {
  if (area.Empty()) return;
  area.Translate(ClientAreaOrigin(top) - gdiGetWindowDCOrigin(top).value_or(Offset{}));
  area -= PendingUpdate(top);
  TraverseTree(top, [&](WindowRec& window) {
    if (!window.viewable || HwndOf(window) != HwndOf(top) || area.Empty()) return Walk::SkipChildren;
    if (!window.parent || !window.backStorage) return Walk::Children;

    // The clip list of a window that is being moved is still that of its old place.
    Offset moved;
    if (window.valdata) moved = {window.x - window.valdata->oldAbsCorner.x, window.y - window.valdata->oldAbsCorner.y};
    RegionRec doomed = miIntersect(area, window.clipList).Translated(moved);
    window.screen->SaveDoomedAreas(window, doomed, moved.x, moved.y);
    return Walk::Children;
  });
}

bool IsRealWindow(HWND insertAfter) {
  return insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST;
}

}  // namespace

void gdiSaveCoveredAreas(HWND window, const WINDOWPOS& position) {
  const WindowRec* const root = LookupWindowByHwnd(desktopState.screenWindow);
  WindowRec* const moving = LookupWindowByHwnd(window);
  const auto placement = root ? PlacementOf(window, position, moving) : std::nullopt;
  if (!placement) return;
  if (placement->oldArea.Empty() && placement->insertAfter == HWND_BOTTOM) return SetWindowStateFlag(moving);

  // Nothing of a minimised screen window is on view to be saved.
  const bool saving = root->screen->backingStoreSupport != BackingStore::NotUseful && !Has(root, WindowState::Iconic);
  const RegionRec touched = miUnion(placement->oldArea, placement->newArea);
  // What of the new area is not taken by windows that stay above, nor hidden by the window already.
  RegionRec covering = placement->newArea;
  RegionRec sinking;  // of the window itself: what those it passes on its way down will cover
  bool belowOldPlace = false;
  bool belowNewPlace = !IsRealWindow(placement->insertAfter);

  for (HWND other = GetTopWindow(nullptr); other; other = GetWindow(other, GW_HWNDNEXT)) {
    if (other == window) {
      belowOldPlace = true;
      covering -= placement->oldArea;
    } else if (const RegionRec area = IsWindowVisible(other) ? miIntersect(AreaOf(other), touched) : RegionRec{};
               !area.Empty()) {
      WindowRec* const shown = LookupWindowByHwnd(other);
      if (saving && shown && belowNewPlace) OfferToBackingStore(*shown, miIntersect(covering, area));
      if (belowOldPlace && !belowNewPlace) sinking |= area;
      SetWindowStateFlag(shown);
      covering -= area;
    }
    belowNewPlace |= other == placement->insertAfter;
  }
  if (saving && moving) OfferToBackingStore(*moving, miIntersect(sinking, placement->oldArea));
  SetWindowStateFlag(moving);
}

}  // namespace xserver
