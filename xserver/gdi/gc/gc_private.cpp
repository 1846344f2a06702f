#include "xserver/gdi/gc/gc_private.h"

#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {
namespace {

// The area of the window whose device context draws the drawable, in the context's coordinates; none when unknown.
std::optional<BoxRec> DeviceWindowArea(const DrawableRec& drawable) {
  const BoxRec whole = BoxAt(0, 0, drawable.width, drawable.height);
  if (drawable.IsPixmap()) return whole;
  if (desktopState.screenWindowMode) return std::nullopt;
  // The root may be drawn through the device context of the whole Windows screen, which can be larger.
  const WindowRec& window = AsWindow(drawable);
  const HWND hwnd = window.parent ? HwndOf(window) : GetDesktopWindow();
  RECT client;
  if (!hwnd || !GetClientRect(hwnd, &client)) return std::nullopt;
  const BoxRec area = BoxAt(0, 0, client.right, client.bottom);
  if (!window.parent && area != whole) return std::nullopt;
  return area;
}

}  // namespace

const DeviceClip* GdiGCPriv::ClipFor(const DrawableRec& drawable, Offset fromScreen) {
  if (deviceClip && deviceClipShift == fromScreen) return &*deviceClip;

  // A clip that is the whole of the device's window is no clip at all.
  const std::optional<BoxRec> area = DeviceWindowArea(drawable);
  const bool noClipNeeded =
      area && compositeClip.BoxCount() == 1 && MoveBox(compositeClip.Extents(), fromScreen) == *area;
  deviceClip = noClipNeeded ? DeviceClip{} : DeviceClip::From(compositeClip, fromScreen);
  deviceClipShift = fromScreen;
  if (!noClipNeeded && !deviceClip->region) deviceClip.reset();
  return deviceClip ? &*deviceClip : nullptr;
}

GdiObject* gdiSolidBrush(GCRec& gc, COLORREF color) {
  if (color == kBlack) return &Stock<BLACK_BRUSH>();
  if (color == kWhite) return &Stock<WHITE_BRUSH>();
  return GCPrivate(gc).brushes.Get(color, [color] { return CreateSolidBrush(color); });
}

GdiObject* gdiPen(GCRec& gc, const PenSpec& spec) {
  if (spec == PenSpec{.color = kBlack}) return &Stock<BLACK_PEN>();
  if (spec == PenSpec{.color = kWhite}) return &Stock<WHITE_PEN>();
  return GCPrivate(gc).pens.Get(spec, [&spec] {
    const LOGBRUSH brush{BS_SOLID, spec.color, 0};
    return ExtCreatePen(spec.style, static_cast<DWORD>(spec.width), &brush, 0, nullptr);
  });
}

}  // namespace xserver
