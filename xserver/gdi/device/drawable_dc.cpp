/*
 * Opens the device context for one operation on a drawable and gives it back when the scope ends.
 * Open picks the context of the pixmap, the window or the whole Windows desktop and selects the
 * palette; the constructors then settle the clip. A null state means that there is nothing to draw
 * on, and callers have to test for it first.
 */
#include "xserver/gdi/device/drawable_dc.h"

#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/pixmaps/pixmaps.h"
#include "xserver/gdi/pixmaps/reclaim.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {
namespace {

// The device context of the whole Windows screen is held only while it is in use.
struct DesktopDC {
  GdiDCState state;
  int users = 0;
};

DesktopDC desktop;

GdiDCState* gdiDesktopDC() {
  // Counted because the source and destination of one copy can both be the desktop and then share
  // the state.
  if (desktop.users++ == 0) desktop.state.Attach(GetWindowDC(GetDesktopWindow()));
  return desktop.state.Dc() ? &desktop.state : nullptr;
}

void gdiReleaseDesktopDC() {
  if (--desktop.users > 0) return;
  if (const HDC dc = desktop.state.Detach()) ReleaseDC(GetDesktopWindow(), dc);
}

}  // namespace

DrawableDC::DrawableDC(DrawableRec& drawable, GCRec& gc) : drawable_(drawable), purpose_(Purpose::Write) {
  GdiGCPriv& record = GCPrivate(gc);
  if (record.compositeClip.Empty()) return;
  if (drawable.IsPixmap() && OnWindows95()) gdiReclaimGdiResources(&AsPixmap(drawable), &gc);
  Open(gc.subWindowMode);
  if (!state_) return;

  if (const DeviceClip* clip = record.ClipFor(drawable, fromScreen_)) {
    state_->SelectClip(*clip);
  } else {
    // No clip for this drawable means no drawing, so the device context is withheld rather than
    // used unclipped.
    state_ = nullptr;
  }
}

DrawableDC::DrawableDC(DrawableRec& drawable, Purpose purpose, SubwindowMode mode)
    : drawable_(drawable), purpose_(purpose) {
  Open(mode);
  // The source of a copy may share its device context with the destination, whose clip must stay.
  if (state_ && purpose == Purpose::Write) state_->RemoveClip();
}

DrawableDC::~DrawableDC() {
  if (onDesktop_) gdiReleaseDesktopDC();
  // Done for a pixmap opened for writing even when an empty clip kept anything from being drawn.
  if (purpose_ == Purpose::Write && drawable_.IsPixmap()) gdiDropPatterns(AsPixmap(drawable_));
}

void DrawableDC::Open(SubwindowMode mode) {
  if (drawable_.IsPixmap()) {
    state_ = gdiPixmapDC(AsPixmap(drawable_));
  } else {
    const WindowRec& window = AsWindow(drawable_);
    // Set before the device context is requested, so the destructor balances the user count even
    // when Windows gave none.
    onDesktop_ = !window.parent && !desktopState.screenWindowMode && mode == SubwindowMode::IncludeInferiors;
    state_ = onDesktop_ ? gdiDesktopDC() : gdiWindowDC(window);
    // With the client area at (100, 50) the offset is (-100, -50), and the screen point (110, 60)
    // becomes (10, 10). A pixmap keeps an offset of zero.
    fromScreen_ = -ClientAreaOrigin(window);
  }
  if (state_) state_->SelectPalette(gdiDrawingPalette(drawable_.depth));
}

}  // namespace xserver
