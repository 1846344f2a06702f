/*
 * Turns X pixels into the values that GDI calls take as colours, by way of one procedure per
 * drawable depth. gdiSetDepthTables has to run first, since until then the tables hold only nulls
 * and zeros. gdiPixelColor then looks up the procedure for the drawable's depth, and
 * gdiPlanesColor goes the same way except for the plane sets that emulation answers itself.
 */
#include "xserver/gdi/color/pixel_colors.h"

#include "xserver/core/records/screen.h"
#include "xserver/gdi/color/colormaps.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {

namespace {

constexpr int kPaletteDepth = 4;

COLORREF MonochromeColor(const DrawableRec& /*drawable*/, Pixel pixel) { return pixel & 1 ? kWhite : kBlack; }

COLORREF PaletteColor(const DrawableRec& drawable, Pixel pixel) {
  return PALETTEINDEX(pixel & FullPlaneMask(drawable.depth));
}

// PseudoColor emulated: the bitmaps hold the colours of the cells.
COLORREF ColormapColor(const DrawableRec& drawable, Pixel pixel) {
  pixel &= FullPlaneMask(drawable.depth);
  const ColormapRec* const colormap = gdiDrawableColormap(drawable);
  return colormap && pixel < colormap->red.entries.size() ? ColorOf(colormap->red.entries[pixel].Color()) : kBlack;
}

// A pixel of depth 24 has the layout of a GDI colour.
COLORREF TrueColor(const DrawableRec& /*drawable*/, Pixel pixel) { return pixel & FullPlaneMask(kTrueColorDepth); }

}  // namespace

std::array<uint8_t, kDepthTableSize> gdiDepthBits;
std::array<PixelColorProc, kDepthTableSize> gdiPixelColorProcs;

void gdiSetDepthTables(int rootDepth, int rootBitsPerPixel) {
  gdiDepthBits = {};
  gdiDepthBits[1] = 1;
  // Written after the entry for depth 1, so a root of depth 1 takes its own bits per pixel. The
  // depth indexes the table unchecked and must stay below kDepthTableSize.
  gdiDepthBits[rootDepth] = static_cast<uint8_t>(rootBitsPerPixel);

  gdiPixelColorProcs = {};
  gdiPixelColorProcs[1] = MonochromeColor;
  gdiPixelColorProcs[kPaletteDepth] = PaletteColor;
  gdiPixelColorProcs[kMaxIndexedDepth] = rootBitsPerPixel > kMaxIndexedDepth ? ColormapColor : PaletteColor;
  gdiPixelColorProcs[kTrueColorDepth] = TrueColor;
}

bool IsEmulatedDepth(int depth) { return depth == kMaxIndexedDepth && gdiDepthBits[depth] > kMaxIndexedDepth; }

bool IsIndexedDepth(int depth) { return depth > 1 && TheScreen().rootBitsPerPixel <= kMaxIndexedDepth; }

COLORREF gdiPixelColor(const DrawableRec& drawable, Pixel pixel) {
  const PixelColorProc proc = drawable.depth < kDepthTableSize ? gdiPixelColorProcs[drawable.depth] : nullptr;
  return proc ? proc(drawable, pixel) : kBlack;
}

COLORREF gdiPlanesColor(const DrawableRec& drawable, Pixel planes) {
  planes &= FullPlaneMask(drawable.depth);
  // Emulated bitmaps hold colours, so a plane set looked up as a cell number would give whatever
  // colour that cell has. Black and white have the bits that no planes and all planes stand for.
  if (IsEmulatedDepth(drawable.depth)) {
    if (planes == 0) return kBlack;
    if (planes == FullPlaneMask(drawable.depth)) return kWhite;
  }
  return gdiPixelColor(drawable, planes);
}

}  // namespace xserver
