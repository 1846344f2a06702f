#include "xserver/gdi/pixmaps/pixmaps.h"

#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/pixmaps/bitmap_cache.h"
#include "xserver/gdi/pixmaps/reclaim.h"

namespace xserver {
namespace {

std::list<PixmapRec*> pixmapList;

}  // namespace

const std::list<PixmapRec*>& AllPixmaps() { return pixmapList; }

PixmapRef gdiAllocPixmapRec(ScreenRec& screen, int width, int height, int depth) {
  PixmapRef pixmap = AllocatePixmap(screen, width, height, depth);
  gdiPixmapKey.Emplace(*pixmap).listEntry = pixmapList.insert(pixmapList.end(), pixmap.get());
  return pixmap;
}

PixmapRef gdiCreatePixmap(ScreenRec& screen, int width, int height, int depth) {
  if (width <= 0 || height <= 0 || width > kMaxCoordinate || height > kMaxCoordinate || depth == 0) return nullptr;
  PixmapRef pixmap = gdiAllocPixmapRec(screen, width, height, depth);
  return gdiPixmapBitmap(*pixmap) ? pixmap : nullptr;
}

void gdiDestroyPixmap(PixmapRec& pixmap) {
  gdiDropPatterns(pixmap);
  gdiReleaseCachedBitmap(gdiDeselectPixmapBitmap(pixmap), pixmap);
  pixmapList.erase(gdiPixmapKey.Get(pixmap).listEntry);
}

PixmapRef gdiDuplicatePixmap(PixmapRec& pixmap) {
  PixmapRef copy = gdiCreatePixmap(*pixmap.screen, pixmap.width, pixmap.height, pixmap.depth);
  if (!copy) return nullptr;
  const DrawableDC from{pixmap, DrawableDC::Purpose::Read};
  const DrawableDC to{*copy, DrawableDC::Purpose::Write};
  if (!from || !to) return nullptr;
  to.BitBlt(BoxAt(0, 0, pixmap.width, pixmap.height), from, {}, SRCCOPY);
  return copy;
}

HBITMAP gdiPixmapBitmap(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  if (!record.bitmap) {
    record.bitmap = gdiGetCachedBitmap(pixmap);
    if (record.bitmap && !record.savedBits.empty()) RestoreSavedBits(pixmap);
  }
  return record.bitmap;
}

GdiDCState* gdiPixmapDC(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  if (record.dc.Dc()) return &record.dc;

  win::Dc dc{gdiPixmapBitmap(pixmap) ? CreateCompatibleDC(nullptr) : nullptr};
  record.originalBitmap = dc ? SelectObject(dc, record.bitmap) : nullptr;
  if (!record.originalBitmap) return nullptr;
  record.dc.Attach(dc.Release());
  return &record.dc;
}

win::Bitmap gdiDeselectPixmapBitmap(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  if (const win::Dc dc{record.dc.Detach()}) SelectObject(dc, record.originalBitmap);
  return std::move(record.bitmap);
}

void gdiDropPatterns(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  record.classified = false;
  record.patternBrush.reset();
  record.expanded = nullptr;
}

}  // namespace xserver
