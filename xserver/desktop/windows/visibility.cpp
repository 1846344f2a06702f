#include "xserver/desktop/windows/visibility.h"

#include <algorithm>
#include <map>

#include "base/win/window.h"
#include "xserver/companions/desktop_watch/desktop_watch.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/z_order.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/windows/exposures.h"

namespace xserver {
namespace {

// When a window's uncovered region was computed.
struct Sighting {
  uint64_t changeCount = 0;
  DWORD tick = 0;
};

// The window private area that holds when the window's uncovered part was last worked out.
int sightingIndex = -1;
uint64_t changeCount = 1;

// Both in client coordinates.
std::map<HWND, RegionRec> deferred;
std::map<HWND, RegionRec> withheld;

Offset CornerOf(const RECT& rect) { return {rect.left, rect.top}; }

// What the window hides of those below it, in screen coordinates.
RegionRec CoverOf(HWND hwnd, const BoxRec& interest) {
  if (!IsWindowVisible(hwnd)) return {};
  const WindowRec* window = LookupWindowByHwndNoCheck(hwnd);
  if (window && window->windowClass == WindowClass::InputOnly) return {};
  // One that is on its way to the task bar still covers what it covered.
  const bool minimizing = window && HasState(*window, WindowState::MinimizeRequested);
  if (!minimizing && ((window && HasState(*window, WindowState::Iconic)) || IsIconic(hwnd))) return {};
  const RECT rect = win::WindowRect(hwnd);
  if (!BoxOf(rect).Overlaps(interest)) return {};

  RegionRec cover{BoxOf(rect)};
  if (!window || !window->BoundingShape()) return cover;
  const win::Region shape{CreateRectRgn(0, 0, 0, 0)};
  if (GetWindowRgn(hwnd, shape) != ERROR) cover &= gdiHrgnToRegion(shape).Translated(CornerOf(rect));
  return cover;
}

void SubtractCovers(const WindowRec& owner, RegionRec& visible) {
  const HWND own = HwndOf(owner);
  for (HWND level = own; level && !visible.Empty();) {
    for (HWND above = GetWindow(level, GW_HWNDPREV); above && !visible.Empty(); above = GetWindow(above, GW_HWNDPREV)) {
      const RegionRec cover = CoverOf(above, visible.Extents());
      // Windows would later put back the stale pixels that it saved from under that window.
      if (!cover.Empty() && HasState(owner, WindowState::InvalidateBeneath) && SavesBits(above)) {
        InvalidateRgn(own, gdiRegionToHrgn(cover, -ClientOrigin(own)), FALSE);
      }
      visible -= cover;
    }
    level = GetWindowLongA(level, GWL_STYLE) & WS_CHILD ? GetParent(level) : nullptr;
    if (level) visible &= RegionRec{IsIconic(level) ? BoxRec{} : BoxOf(ClientRectOnScreen(level))};
  }
}

RegionRec ComputeUncovered(WindowRec& owner) {
  const HWND hwnd = HwndOf(owner);
  if (HasState(owner, WindowState::Iconic) || !IsWindowVisible(hwnd)) return {};
  const RECT client = ClientRectOnScreen(hwnd);
  const RegionRec whole{BoxOf(client)};
  RegionRec visible{IntersectBoxes(BoxOf(client), BoxAt(0, 0, Display().screenSize.x, Display().screenSize.y))};
  SubtractCovers(owner, visible);
  PrivateOf(owner).state.Clear(WindowState::InvalidateBeneath);

  // What X windows cover, X itself exposes later.
  const Offset toRoot = ScreenWindowMode() ? ScrollOffset() - CornerOf(client) : Offset{};
  const RegionRec hidden = miIntersect(miSubtract(whole, visible), owner.borderClip.Translated(-toRoot));
  if (!hidden.Empty()) {
    withheld[hwnd] |= hidden.Translated(-CornerOf(client));
    desktop_watch::FollowAllWindows(true);
  }
  return visible.Translated(toRoot);
}

void Invalidate(HWND hwnd, const RegionRec& region) {
  for (const BoxRec& box : region.Boxes()) {
    const RECT rect = NativeRect(box);
    InvalidateRect(hwnd, &rect, FALSE);
  }
}

// False when nothing remains withheld.
bool Reveal(HWND hwnd, RegionRec& region) {
  WindowRec* owner = LookupWindowByHwnd(hwnd);
  const RegionRec* uncovered = owner ? gdiWin32ClipRegion(*owner) : nullptr;
  if (!uncovered) return false;
  const RegionRec visible = uncovered->Translated(-ClientAreaOrigin(*owner));
  Invalidate(hwnd, miIntersect(region, visible));
  region &= RegionRec{BoxOf(win::ClientRect(hwnd))};
  region -= visible;
  return !region.Empty();
}

bool Settled(const WindowRec& window) {
  if (desktop.serverChange > 0 || desktop.win32Change > 0) {
    ScheduleCatchUp();
    return false;
  }
  if (windowManagement.moveSizeDepth > 0) return false;
  return ScreenWindowMode() ||
         ClientAreaOrigin(window) == Offset{window.x - window.borderWidth, window.y - window.borderWidth};
}

}  // namespace

void InitVisibility(ScreenRec& screen) {
  sightingIndex = AllocateWindowPrivateIndex();
  AllocateWindowPrivate(screen, sightingIndex, sizeof(Sighting));
}

const RegionRec* gdiWin32ClipRegion(WindowRec& window) {
  WindowRec* owner = WindowLacksOwnHwnd(window) ? nullptr : LookupWindowByHwndNoCheck(HwndOf(window));
  if (!owner) return nullptr;
  // Computed afresh once it is mapped again.
  if (!owner->realized) {
    PrivateOf(*owner).state.Set(WindowState::Changed);
    return nullptr;
  }

  // Little can come over the active window unnoticed; any other is looked at again in the next tick.
  GdiWindowPriv& record = PrivateOf(*owner);
  Sighting& last = *PrivateOf<Sighting>(*owner, sightingIndex);
  const DWORD tick = GetTickCount();
  const bool current = record.uncovered && !record.state.Has(WindowState::Changed) && last.changeCount == changeCount &&
                       (record.state.Has(WindowState::Active) || last.tick == tick);
  if (!current) {
    record.uncovered = ComputeUncovered(*owner);
    record.state.Clear(WindowState::Changed);
    last = {changeCount, tick};
  }
  return &*record.uncovered;
}

void NoteWindowsChanged() { ++changeCount; }

void PaintFromUpdateRegion(WindowRec& window) {
  const HWND hwnd = HwndOf(window);
  win::Region update{CreateRectRgn(0, 0, 0, 0)};
  const int kind = GetUpdateRgn(hwnd, update, FALSE);
  ValidateRect(hwnd, nullptr);
  if (kind == NULLREGION || kind == ERROR) return;
  if (!Settled(window)) return QueueDeferredInvalidate(hwnd, std::move(update));

  FlushBatchedDrawing();
  const RegionRec exposed = gdiHrgnToRegion(update).Translated(ClientAreaOrigin(window));
  // What was known of the window's visible part is out of date: it is looked at again, and the update is asked for
  // once more, so that what it shows by then is painted.
  const RegionRec* uncovered = gdiWin32ClipRegion(window);
  if (!uncovered || !RegionMeetsAllBoxes(*uncovered, exposed)) {
    SetWindowStateFlag(&window);
    QueueDeferredInvalidate(hwnd, std::move(update));
  }
  ExposeUncovered(window, exposed);
  window.screen->HandleExposures(window);
}

bool RegionMeetsAllBoxes(const RegionRec& region, const RegionRec& boxes) {
  return std::ranges::none_of(boxes.Boxes(), [&](const BoxRec& box) { return miRectIn(region, box) == RectIn::Out; });
}

void QueueDeferredInvalidate(HWND hwnd, win::Region region) { deferred[hwnd] |= gdiHrgnToRegion(region); }

void InvalidateDeferredRegions() {
  for (const auto& [hwnd, region] : std::exchange(deferred, {})) {
    if (LookupWindowByHwnd(hwnd)) Invalidate(hwnd, region);
  }
  for (auto entry = withheld.begin(); entry != withheld.end();) {
    entry = Reveal(entry->first, entry->second) ? std::next(entry) : withheld.erase(entry);
  }
  desktop_watch::FollowAllWindows(!withheld.empty());
}

void DropDeferredRegions() {
  deferred.clear();
  withheld.clear();
}

}  // namespace xserver
