#include "xserver/gdi/pixmaps/pixmaps.h"

#include <utility>

#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/display/display_metrics.h"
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
  const win::Dc released{gdiPixmapKey.Get(pixmap).dc.Detach()};
  gdiUnlinkPixmap(pixmap);
}

void gdiUnlinkPixmap(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  if (record.listEntry) pixmapList.erase(*std::exchange(record.listEntry, std::nullopt));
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

// A bitmap is monochrome or has the display's format, and so is its device context.
GdiDCState* gdiPixmapDC(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  if (!record.dc.Dc()) {
    record.dc.Attach(CreateCompatibleDC(pixmap.depth == 1 ? nullptr : DisplayDC()));
    if (!record.dc.Dc()) return nullptr;
  }
  if (!record.bitmapSelected) {
    const HBITMAP bitmap = gdiPixmapBitmap(pixmap);
    const HGDIOBJ replaced = bitmap ? SelectObject(record.dc.Dc(), bitmap) : nullptr;
    if (!replaced) return nullptr;
    record.bitmapSelected = true;
    if (!record.originalBitmap) record.originalBitmap = replaced;
  }
  return &record.dc;
}

void gdiRestorePixmapDC(PixmapRec& pixmap) {
  GdiPixmapPriv* record = gdiPixmapKey.Find(pixmap);
  if (!record || !record->dc.Dc()) return;
  record->dc.Restore();
  if (record->bitmapSelected && record->originalBitmap) SelectObject(record->dc.Dc(), record->originalBitmap);
  record->bitmapSelected = false;
}

win::Bitmap gdiDeselectPixmapBitmap(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  if (record.originalBitmap && record.dc.Dc()) SelectObject(record.dc.Dc(), record.originalBitmap);
  record.originalBitmap = nullptr;
  record.bitmapSelected = false;
  return std::move(record.bitmap);
}

void gdiDropPatterns(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  record.patternState = PatternState::Unclassified;
  record.patternBrush.reset();
  record.stippleBrush.reset();
  record.expanded = nullptr;
}

}  // namespace xserver
