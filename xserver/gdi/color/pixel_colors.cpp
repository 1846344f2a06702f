#include "xserver/gdi/color/pixel_colors.h"

#include "xserver/core/records/screen.h"
#include "xserver/gdi/color/colormaps.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {

bool IsEmulatedDepth(int depth) { return depth == kMaxIndexedDepth && TheScreen().rootBitsPerPixel > kMaxIndexedDepth; }

bool IsIndexedDepth(int depth) { return depth > 1 && TheScreen().rootBitsPerPixel <= kMaxIndexedDepth; }

COLORREF gdiPixelColor(const DrawableRec& drawable, Pixel pixel) {
  pixel &= FullPlaneMask(drawable.depth);
  // A pixel of depth 24 has the layout of a GDI colour.
  if (drawable.depth == kTrueColorDepth) return pixel;
  if (drawable.depth == 1) return pixel ? kWhite : kBlack;
  if (IsIndexedDepth(drawable.depth)) return PALETTEINDEX(pixel);

  const ColormapRec* const colormap = gdiDrawableColormap(drawable);
  return colormap && pixel < colormap->red.entries.size() ? ColorOf(colormap->red.entries[pixel].Color()) : kBlack;
}

COLORREF gdiPlanesColor(const DrawableRec& drawable, Pixel planes) {
  planes &= FullPlaneMask(drawable.depth);
  if (IsEmulatedDepth(drawable.depth)) {
    if (planes == 0) return kBlack;
    if (planes == FullPlaneMask(drawable.depth)) return kWhite;
  }
  return gdiPixelColor(drawable, planes);
}

}  // namespace xserver
