#include "xserver/gdi/pixmaps/bitmap_cache.h"

#include <algorithm>
#include <array>

#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {
namespace {

constexpr size_t kSpareBitmaps = 8;

struct Spare {
  win::Bitmap bitmap;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

std::array<Spare, kSpareBitmaps> spares;
size_t nextVictim = 0;  // when every entry is taken, the spares are replaced in turn

int BitsOf(const DrawableRec& pixmap) { return gdiDepthBits[pixmap.depth]; }

win::Bitmap NewBitmap(const DrawableRec& pixmap) {
  return win::Bitmap{pixmap.depth == 1 ? CreateBitmap(pixmap.width, pixmap.height, 1, 1, nullptr)
                                       : CreateCompatibleBitmap(DisplayDC(), pixmap.width, pixmap.height)};
}

}  // namespace

win::Bitmap gdiGetCachedBitmap(const DrawableRec& pixmap) {
  for (Spare& spare : spares) {
    const bool fits =
        spare.width == pixmap.width && spare.height == pixmap.height && spare.bitsPerPixel == BitsOf(pixmap);
    if (spare.bitmap && fits) return std::move(spare.bitmap);
  }
  if (win::Bitmap bitmap = NewBitmap(pixmap)) return bitmap;
  gdiFlushBitmapCache();
  return NewBitmap(pixmap);
}

void gdiReleaseCachedBitmap(win::Bitmap bitmap, const DrawableRec& pixmap) {
  if (!bitmap) return;
  auto place = std::ranges::find_if(spares, [](const Spare& spare) { return !spare.bitmap; });
  if (place == spares.end()) {
    place = spares.begin() + static_cast<std::ptrdiff_t>(nextVictim);
    place->bitmap.Reset();
    nextVictim = (nextVictim + 1) % kSpareBitmaps;
  }
  *place = {std::move(bitmap), pixmap.width, pixmap.height, BitsOf(pixmap)};
}

void gdiFlushBitmapCache() {
  for (Spare& spare : spares) spare.bitmap.Reset();
}

}  // namespace xserver
