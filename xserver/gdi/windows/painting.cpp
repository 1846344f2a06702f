#include "xserver/gdi/windows/painting.h"

#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/windows/window_private.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

GdiObject& gdiWindowBrush(GdiWindowPriv& record, COLORREF color) {
  if (color == kBlack) return Stock<BLACK_BRUSH>();
  if (color == kWhite) return Stock<WHITE_BRUSH>();
  if (!record.backgroundBrush || !record.backgroundBrush->Handle() || record.backgroundColor != color) {
    record.backgroundBrush.emplace(CreateSolidBrush(color));
    record.backgroundColor = color;
  }
  return *record.backgroundBrush;
}

void gdiFillBoxesWithPixel(const DrawableDC& dc, WindowRec& window, const RegionRec& region, Pixel pixel) {
  if (!dc->SelectBrush(gdiWindowBrush(*WindowPrivate(window), gdiPixelColor(window, pixel)))) return;
  for (const BoxRec& box : region.Boxes()) dc.PatBlt(box, PATCOPY);
}

// What the hidden screen window would show is the Windows desktop, which paints itself.
void RepaintWindowsDesktop(const RegionRec& region) {
  const RECT area = NativeRect(region.Extents());
  InvalidateRect(GetDesktopWindow(), &area, TRUE);
  UpdateWindow(GetDesktopWindow());
  ValidateRect(desktopState.screenWindow, &area);
}

const WindowRec& BackgroundOwner(const WindowRec& window) {
  const WindowRec* owner = &window;
  while (owner->backgroundState == BackgroundState::ParentRelative && owner->parent) owner = owner->parent;
  return *owner;
}

}  // namespace

void gdiPaintWindow(WindowRec& window, const RegionRec& region, PaintWhat what) {
  if (region.Empty() || !HwndOf(window) || WindowLacksOwnHwnd(window)) return;
  if (!window.parent && !desktopState.screenWindowMode && !desktopState.screenWindowShown) {
    return RepaintWindowsDesktop(region);
  }

  const WindowRec& owner = BackgroundOwner(window);
  const bool border = what == PaintWhat::Border;
  if (!border && owner.backgroundState == BackgroundState::None) return;
  const PixelOrPixmap& fill = border ? window.border : owner.background;
  const DrawableDC dc{window, DrawableDC::Purpose::Write};
  if (!dc) return;
  if (!fill.pixmap || (!border && owner.backgroundState == BackgroundState::Pixel)) {
    return gdiFillBoxesWithPixel(dc, window, region, fill.pixel);
  }

  // Windows carries a window's pixels along when it moves, so a background tile cannot be aligned with anything
  // outside it. A parent-relative border is painted again after every move, so its tile keeps the origin of the
  // background that it borrows, in whatever Windows window that background is drawn.
  const WindowRec& anchor = border || HwndOf(owner) == HwndOf(window) ? owner : window;
  FillPattern(dc, PatternFill::Tile(*fill.pixmap, PositionOf(anchor)), region.Boxes());
}

}  // namespace xserver
