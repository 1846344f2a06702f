#include "xserver/gdi/gc/gc_private.h"

#include "xserver/gdi/color/pixel_colors.h"

namespace xserver {

const DeviceClip* GdiGCPriv::ClipFor(const DrawableRec& drawable, Offset fromScreen) {
  if (deviceClip && deviceClipShift == fromScreen) return &*deviceClip;

  const bool wholePixmap =
      drawable.IsPixmap() && compositeClip == RegionRec{BoxAt(0, 0, drawable.width, drawable.height)};
  deviceClip = wholePixmap ? DeviceClip{} : DeviceClip::From(compositeClip, fromScreen);
  deviceClipShift = fromScreen;
  if (!wholePixmap && !deviceClip->region) deviceClip.reset();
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
