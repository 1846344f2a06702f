#include "xserver/desktop/clipboard/bitmaps.h"

#include "base/win/guards.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/resources/resources.h"
#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/pixmaps/pixmaps.h"

namespace xserver {

XID BitmapToPixmap(HBITMAP bitmap) {
  BITMAP shape{};
  if (!GetObjectA(bitmap, sizeof shape, &shape) || shape.bmWidth > kMaxCoordinate || shape.bmHeight > kMaxCoordinate)
    return kNone;
  ScreenRec& screen = TheScreen();
  PixmapRef pixmap = gdiCreatePixmap(screen, shape.bmWidth, shape.bmHeight, screen.rootDepth);
  if (!pixmap) return kNone;
  {
    const DrawableDC destination{*pixmap, DrawableDC::Purpose::Write};
    const win::Dc source{CreateCompatibleDC(nullptr)};
    if (!destination || !source) return kNone;
    const win::Selected inUse{source, bitmap};
    BitBlt(destination.Handle(), 0, 0, shape.bmWidth, shape.bmHeight, source, 0, 0, SRCCOPY);
  }
  const XID id = pixmap->id = FakeClientID(0);
  return AddResource(id, kPixmapResource, pixmap.Detach()) ? id : kNone;
}

win::Bitmap PixmapToBitmap(PixmapRec& pixmap) {
  const PixmapRef copy = gdiDuplicatePixmap(pixmap);
  return copy ? gdiDeselectPixmapBitmap(*copy) : win::Bitmap{};
}

PixmapRec* PixmapNamedBy(const PropertyRec& property) {
  const auto words = PropertyWords(&property);
  if (words.empty() || (property.type != XA_PIXMAP && property.type != XA_BITMAP)) return nullptr;
  return LookupIDByType(words.front(), kPixmapResource);
}

}  // namespace xserver
