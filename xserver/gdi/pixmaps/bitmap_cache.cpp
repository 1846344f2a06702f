#include "xserver/gdi/pixmaps/bitmap_cache.h"

#include <algorithm>
#include <array>

#include "xserver/gdi/display/display_metrics.h"

namespace xserver {
namespace {

constexpr size_t kSpareBitmaps = 8;
// Spares are for the pixmaps that clients make and free again and again, such as one the size of a window to draw in.
// A larger one would hold memory long after its client has gone, for a size that is seldom asked for again.
constexpr int64_t kMostSpareBytes = 16 << 20;  // of all spares together

struct Spare {
  win::Bitmap bitmap;
  int width = 0;
  int height = 0;
  int depth = 0;
  int64_t bytes = 0;
};

std::array<Spare, kSpareBitmaps> spares;
size_t nextVictim = 0;

int64_t BytesOf(HBITMAP bitmap) {
  BITMAP layout{};
  if (!GetObjectA(bitmap, sizeof layout, &layout)) return kMostSpareBytes + 1;
  return int64_t{layout.bmWidthBytes} * layout.bmHeight * layout.bmPlanes;
}

int64_t SpareBytes() {
  int64_t total = 0;
  for (const Spare& spare : spares) total += spare.bitmap ? spare.bytes : 0;
  return total;
}

Spare& NextVictim() {
  Spare& victim = spares[nextVictim];
  nextVictim = (nextVictim + 1) % kSpareBitmaps;
  victim.bitmap.Reset();
  return victim;
}

win::Bitmap NewBitmap(const DrawableRec& pixmap) {
  return win::Bitmap{pixmap.depth == 1 ? CreateBitmap(pixmap.width, pixmap.height, 1, 1, nullptr)
                                       : CreateCompatibleBitmap(DisplayDC(), pixmap.width, pixmap.height)};
}

}  // namespace

win::Bitmap gdiGetCachedBitmap(const DrawableRec& pixmap) {
  for (Spare& spare : spares) {
    const bool fits = spare.width == pixmap.width && spare.height == pixmap.height && spare.depth == pixmap.depth;
    if (spare.bitmap && fits) return std::move(spare.bitmap);
  }
  if (win::Bitmap bitmap = NewBitmap(pixmap)) return bitmap;
  gdiFlushBitmapCache();
  return NewBitmap(pixmap);
}

void gdiReleaseCachedBitmap(win::Bitmap bitmap, const DrawableRec& pixmap) {
  if (!bitmap) return;
  const int64_t bytes = BytesOf(bitmap.Get());
  if (bytes > kMostSpareBytes) return;  // deleted now
  while (SpareBytes() + bytes > kMostSpareBytes) NextVictim();
  auto place = std::ranges::find_if(spares, [](const Spare& spare) { return !spare.bitmap; });
  Spare& spare = place == spares.end() ? NextVictim() : *place;
  spare = {std::move(bitmap), pixmap.width, pixmap.height, pixmap.depth, bytes};
}

void gdiFlushBitmapCache() {
  for (Spare& spare : spares) spare.bitmap.Reset();
}

}  // namespace xserver
