/*
 * Gathers exposed areas in the valdata of X windows, then paints and reports them. ExposeUncovered
 * does the gathering; gdiHandleExposures first adds what Windows has pending, then walks the tree
 * and takes each record off its window, so areas must be gathered before that walk. Regions stay
 * in root coordinates and are shifted by ClientAreaOrigin only on the way to or from Windows.
 */
#include "xserver/gdi/windows/exposures.h"

#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/windows/window_private.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

// Asks for the uncovered area once for each Windows window that a walk over the tree passes through.
class UncoveredAreas {
 public:
  void Cut(WindowRec& window, RegionRec& region) {
    if (region.Empty()) return;
    // Neighbours in the walk can share an HWND, so the area is fetched only when the HWND changes.
    // No area means no cut.
    if (hwnd_ != HwndOf(window)) {
      hwnd_ = HwndOf(window);
      const RegionRec* const uncovered = desktopClip.gdiWin32ClipRegion(window);
      area_ = uncovered ? std::optional{*uncovered} : std::nullopt;
    }
    if (area_) region &= *area_;
  }

 private:
  HWND hwnd_ = nullptr;
  std::optional<RegionRec> area_;
};

// Until Windows has caught up with a move or resize, its update region is in other coordinates.
bool ClientAreaMatches(const WindowRec& window) {
  RECT client{};
  const auto origin = gdiGetWindowDCOrigin(window);
  // A client area of 300 by 200 at (50, 40) becomes the box from (50, 40) to (350, 240), which
  // must equal the X window's extents.
  return origin && GetClientRect(HwndOf(window), &client) && MoveBox(BoxOf(client), *origin) == WindowExtents(window);
}

void TakeUpdateRegion(WindowRec& window) {
  if (window.windowMode == WindowMode::Inferior || !window.viewable || WindowLacksOwnHwnd(window)) return;
  if (window.windowClass == WindowClass::InputOnly) return;  // nothing of it can be seen
  const RegionRec update = PendingUpdate(window);
  if (update.Empty() || !ClientAreaMatches(window)) return;
  // Validated here, or Windows would report the same region again. After a mismatch above, it
  // stays pending for a later call.
  ValidateRgn(HwndOf(window), gdiRegionToHrgn(update, -ClientAreaOrigin(window)));

  const RegionRec* const uncovered = desktopClip.gdiWin32ClipRegion(window);
  // Windows wants something repainted that counts as covered, so the kept region is stale. The
  // flag has to be set before ExposeUncovered, which asks for the uncovered region again.
  if (uncovered && !miSubtract(update, *uncovered).Empty()) SetWindowStateFlag(&window);
  ExposeUncovered(window, update);
}

// While a message box is open, paint messages may not be handled for a long time.
void gdiExposeFromUpdate(WindowRec& window) {
  if (window.parent && reportBoxCount == 0) return;
  if (!(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT)) return;
  TakeUpdateRegion(window);
  if (window.parent || desktopState.screenWindowMode) return;
  for (WindowRec* child = window.firstChild; child; child = child->nextSib) TakeUpdateRegion(*child);
}

void DeliverExposure(WindowRec& window, RegionRec& exposed) {
  if (windowManagement.moveSizeDepth == 0) return window.screen->WindowExposures(window, exposed, nullptr);
  if (exposed.Empty()) return;
  window.screen->PaintWindowBackground(window, exposed, PaintWhat::Background);
  gdiHooks.QueueDeferredInvalidate(HwndOf(window), gdiRegionToHrgn(exposed, -ClientAreaOrigin(window)));
}

}  // namespace

RegionRec PendingUpdate(const WindowRec& window) {
  const win::Region update{CreateRectRgn(0, 0, 0, 0)};
  const HWND hwnd = HwndOf(window);
  // ERROR is 0 and NULLREGION is 1, so a failure and an empty update region both end here.
  if (!hwnd || GetUpdateRgn(hwnd, update, FALSE) <= NULLREGION) return {};
  return gdiHrgnToRegion(update).Translated(ClientAreaOrigin(window));
}

void ExposeUncovered(WindowRec& top, const RegionRec& region) {
  UncoveredAreas uncovered;
  TraverseTree(top, [&](WindowRec& window) {
    if (!window.viewable || HwndOf(window) != HwndOf(top)) return Walk::SkipChildren;
    RegionRec part = miIntersect(window.borderClip, region);
    uncovered.Cut(window, part);
    if (part.Empty()) return Walk::SkipChildren;

    window.screen->MarkWindow(window);
    // MarkWindow must have supplied valdata by now. What lies inside winSize but outside clipList
    // is added to neither region: it is left to the children, which the walk visits next.
    window.valdata->borderExposed |= miSubtract(part, window.winSize);
    window.valdata->exposed |= miIntersect(part, window.clipList);
    return Walk::Children;
  });
}

void gdiHandleExposures(WindowRec& top) {
  gdiExposeFromUpdate(top);
  UncoveredAreas uncovered;
  TraverseTree(top, [&](WindowRec& window) {
    // The siblings below the last marked window need not be looked at.
    if (ValidateRec::Outstanding() == 0) return Walk::Stop;
    const std::unique_ptr<ValidateRec> mark = std::move(window.valdata);
    // The top may be unmarked and still have marked children; below it, an unmarked window ends
    // its branch.
    if (!mark) return &window == &top ? Walk::Children : Walk::SkipChildren;
    if (!window.viewable) return Walk::Children;

    uncovered.Cut(window, mark->borderExposed);
    uncovered.Cut(window, mark->exposed);
    window.screen->PaintWindowBorder(window, mark->borderExposed, PaintWhat::Border);
    DeliverExposure(window, mark->exposed);
    return Walk::Children;
  });
}

}  // namespace xserver
