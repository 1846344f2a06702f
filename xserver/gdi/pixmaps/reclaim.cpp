#include "xserver/gdi/pixmaps/reclaim.h"

#include "xserver/core/resources/lookups.h"
#include "xserver/fonts/windows/row_fonts.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/gc/validation.h"
#include "xserver/gdi/pixmaps/bitmap_cache.h"
#include "xserver/gdi/pixmaps/pixmaps.h"
#include "xserver/gdi/text/windows_fonts.h"
#include "xserver/mi/backing_store/backing_store.h"

namespace xserver {
namespace {

// Smaller bitmaps are not worth swapping out.
constexpr LONG kSmallestSwappedBytes = 64;

void SwapOut(PixmapRec& pixmap) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pixmap);
  BITMAP layout{};
  if (!record.bitmap || !GetObjectA(record.bitmap, sizeof(layout), &layout)) return;
  const LONG bytes = layout.bmWidthBytes * layout.bmHeight * layout.bmPlanes;
  if (bytes < kSmallestSwappedBytes) return;

  std::vector<uint8_t> bits(static_cast<size_t>(bytes));
  if (GetBitmapBits(record.bitmap, bytes, bits.data()) != bytes) return;
  record.savedBits = std::move(bits);
  gdiReleaseCachedBitmap(gdiDeselectPixmapBitmap(pixmap), pixmap);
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
  SetBitmapBits(record.bitmap, static_cast<DWORD>(bits.size()), bits.data());
}

}  // namespace xserver
