/*
 * Keeps the device context of a Windows window and the values cached beside it, and drops them
 * when they go stale. gdiWindowDC takes the context once and holds it until ReleaseDC, while
 * gdiInvalidateWindowDC mostly forgets just the origin, clip and readable area. X windows that
 * share a record share these effects.
 */
#include "xserver/gdi/windows/window_private.h"

#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {

void GdiWindowPriv::ReleaseDC() {
  // Detached before it is released, so that a later call, such as the destructor's, does not
  // release it twice.
  if (const HDC held = dc.Detach()) ::ReleaseDC(hwnd, held);
  dcOrigin.reset();
  backgroundBrush.reset();
}

void SetWindowStateFlag(const WindowRec* window) {
  GdiWindowPriv* const record = window ? WindowPrivate(*window) : nullptr;
  if (!record) return;
  record->state.Set(WindowState::Changed);
  record->readable.reset();
}

GdiDCState* gdiWindowDC(const WindowRec& window) {
  GdiWindowPriv* const record = WindowPrivate(window);
  if (!record || !record->hwnd) return nullptr;
  // If GetDC fails, the caller gets null and the next call tries again.
  if (!record->dc.Dc()) record->dc.Attach(GetDC(record->hwnd));
  return record->dc.Dc() ? &record->dc : nullptr;
}

void gdiInvalidateWindowDC(const WindowRec& window) {
  GdiWindowPriv* const record = WindowPrivate(window);
  if (!record) return;
  if (OnWindows95() && desktopState.screenWindowMode) record->ReleaseDC();
  record->dcOrigin.reset();
  record->readable.reset();
  record->dc.ForgetClip();
}

void gdiReleaseDrawableDC(const WindowRec& window) {
  if (GdiWindowPriv* const record = WindowPrivate(window)) record->ReleaseDC();
}

std::optional<Offset> gdiGetWindowDCOrigin(const WindowRec& window) {
  GdiWindowPriv* const record = WindowPrivate(window);
  if (!record || !record->hwnd) return std::nullopt;
  // Another program's window moves without notice.
  if (record->dcOrigin && window.windowMode != WindowMode::Foreign) return record->dcOrigin;

  // The corner of the client area is the device context's origin. GetDCOrgEx of a device context that is kept can
  // still give its place from before the window moved.
  POINT corner{};
  if (!ClientToScreen(record->hwnd, &corner)) return std::nullopt;
  return record->dcOrigin = Offset{static_cast<int>(corner.x), static_cast<int>(corner.y)};
}

// Subtracting this turns root coordinates into client ones: with a top-level client area at (200,
// 150), root point (250, 170) becomes (50, 20). An origin that cannot be found counts as zero.
Offset ClientAreaOrigin(const WindowRec& window) {
  if (desktopState.screenWindowMode) return desktopState.ScrollPosition();
  return window.parent ? gdiGetWindowDCOrigin(window).value_or(Offset{}) : Offset{};
}

}  // namespace xserver
