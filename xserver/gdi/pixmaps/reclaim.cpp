#include "xserver/gdi/pixmaps/reclaim.h"

#include "xserver/core/resources/lookups.h"
#include "xserver/fonts/windows/row_fonts.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/gc/validation.h"
#include "xserver/gdi/pixmaps/bitmap_cache.h"
#include "xserver/gdi/pixmaps/pixmaps.h"
#include "xserver/gdi/text/windows_fonts.h"
#include "xserver/mi/backing_store/backing_store.h"

namespace xserver {
namespace {

// Smaller bitmaps are not worth swapping out: the measure is rows x row length x width.
constexpr size_t kSmallestSwappedMeasure = 64;
constexpr int kLargestIndexedBits = 8;
constexpr int kRowAlignment = 4;

// The saved bits are a bottom-up DIB at the depth's bits per pixel, whose colours are indices into the palette of the
// depth (the monochrome one for bitmaps).
struct SavedDibInfo {
  BITMAPINFOHEADER header{};
  WORD colors[1 << kLargestIndexedBits] = {};
};

SavedDibInfo gdiDibHeader(const PixmapRec& pixmap) {
  SavedDibInfo info;
  const int bits = pixmap.depth < kDepthTableSize ? gdiDepthBits[pixmap.depth] : 0;
  info.header.biSize = sizeof(info.header);
  info.header.biWidth = pixmap.width;
  info.header.biHeight = pixmap.height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = BI_RGB;
  if (bits <= kLargestIndexedBits) {
    for (WORD index = 0; index < (1u << bits); ++index) info.colors[index] = index;
  }
  return info;
}

size_t SavedBytes(const SavedDibInfo& info) {
  const size_t rowBits = size_t{info.header.biBitCount} * static_cast<size_t>(info.header.biWidth);
  const size_t rowBytes = (rowBits + 8 * kRowAlignment - 1) / (8 * kRowAlignment) * kRowAlignment;
  return rowBytes * static_cast<size_t>(info.header.biHeight);
}

// A memory device context with the palette of the pixmap's depth, for moving its bits.
win::Dc PaletteDC(const PixmapRec& pixmap) {
  win::Dc dc{CreateCompatibleDC(pixmap.depth == 1 ? nullptr : DisplayDC())};
  if (const HPALETTE palette = gdiDrawingPalette(pixmap.depth); dc && palette) SelectPalette(dc, palette, FALSE);
  return dc;
}

void SwapOut(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  SavedDibInfo info = gdiDibHeader(pixmap);
  const size_t bytes = SavedBytes(info);
  if (!record.bitmap || info.header.biBitCount == 0 || bytes * pixmap.width < kSmallestSwappedMeasure) return;
  const win::Dc dc = PaletteDC(pixmap);
  if (!dc) return;

  std::vector<uint8_t> bits(bytes);
  win::Bitmap bitmap = gdiDeselectPixmapBitmap(pixmap);  // a bitmap is read while no DC holds it
  const auto rows =
      GetDIBits(dc, bitmap, 0, pixmap.height, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS);
  if (rows != pixmap.height) {
    record.bitmap = std::move(bitmap);  // selected again at the next use
    return;
  }
  record.savedBits = std::move(bits);
  gdiReleaseCachedBitmap(std::move(bitmap), pixmap);
}

void ReleaseCaches() {
  gdiFlushBitmapCache();
  gdiDeselectFont();
  TrimRowFontCache();
  if (!backingStorePolicy.disableBackingStore) SendMessageA(desktopState.screenWindow, WM_COMPACTING, 0, 0);
}

// The copies that the originals drop are not listed, so the walk is not disturbed.
void ReleasePatterns(const PixmapRec* inUse) {
  for (PixmapRec* pixmap : AllPixmaps()) {
    if (pixmap != inUse) gdiDropPatterns(*pixmap);
  }
  gdiFlushBitmapCache();
}

// The GCs that repeat a client GC's drawing in backing store hold Windows objects of their own.
void ReleaseClientGC(GCRec& gc) {
  gdiReleaseGCClip(gc);
  if (!backingStorePolicy.disableBackingStore) miBSReleaseBackingGCClip(gc, gdiReleaseGCClip);
}

}  // namespace

bool GdiResourcesAreLow() {
  return OnWindows95() && gdiHooks.FreeGdiResourcesPercent() < ActiveSetting(Setting::FreeGdiThreshold);
}

void gdiReclaimGdiResources(const PixmapRec* inUse, const GCRec* gc) {
  if (!GdiResourcesAreLow()) return;
  ReleaseCaches();
  if (GdiResourcesAreLow()) ReleasePatterns(inUse);
  if (GdiResourcesAreLow()) RefreshAllClientGCs(gc, ReleaseClientGC);

  // The newest pixmap is likely to be needed at once. What a swapped-out bitmap frees goes back to Windows before the
  // resources are measured again.
  for (PixmapRec* pixmap : AllPixmaps()) {
    if (pixmap == AllPixmaps().back()) break;
    if (pixmap == inUse || !gdiPixmapKey.Get(*pixmap).bitmap) continue;
    gdiFlushBitmapCache();
    if (!GdiResourcesAreLow()) break;
    SwapOut(*pixmap);
  }
  if (GdiResourcesAreLow()) gdiFlushBitmapCache();
}

void RestoreSavedBits(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  const std::vector<uint8_t> bits = std::exchange(record.savedBits, {});
  SavedDibInfo info = gdiDibHeader(pixmap);
  if (bits.size() != SavedBytes(info)) return;
  if (const win::Dc dc = PaletteDC(pixmap)) {
    SetDIBits(dc, record.bitmap, 0, pixmap.height, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS);
  }
}

}  // namespace xserver
