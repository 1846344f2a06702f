/*
 * Makes pixmap records with only the drawable header set, and ends them at the last reference.
 */
#include "xserver/core/records/pixmap.h"

#include "xserver/core/records/screen.h"

namespace xserver {

void Release(PixmapRec* pixmap) {
  if (--pixmap->refcnt > 0) return;
  // The hook takes the record by reference, so it must run before the delete.
  pixmap->screen->DestroyPixmap(*pixmap);
  delete pixmap;
}

PixmapRef AllocatePixmap(ScreenRec& screen, int width, int height, int depth) {
  PixmapRef pixmap{new PixmapRec};
  pixmap->type = DrawableType::Pixmap;
  pixmap->depth = static_cast<uint8_t>(depth);
  pixmap->bitsPerPixel = BitsPerPixel(depth);
  pixmap->width = static_cast<uint16_t>(width);
  pixmap->height = static_cast<uint16_t>(height);
  pixmap->screen = &screen;
  // A new number keeps a GC validated for another drawable from matching this one.
  pixmap->serialNumber = NextSerialNumber();
  return pixmap;
}

}  // namespace xserver
