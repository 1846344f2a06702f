// X pixels as the colours that GDI calls take.
#pragma once

#include <windows.h>

#include <array>

#include "xserver/core/records/colormap.h"
#include "xserver/core/records/drawable.h"

namespace xserver {

inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);

// Indexed by drawable depth.
inline constexpr int kDepthTableSize = 25;
using PixelColorProc = COLORREF (*)(const DrawableRec&, Pixel);

// `gdiDepthBits`: the bits per pixel of the GDI bitmaps and DIBs that hold drawables of each depth; 0 for the depths
// that the screen has no drawables of.
extern std::array<uint8_t, kDepthTableSize> gdiDepthBits;
// `gdiPixelColorProcs`: what turns a pixel of each depth into a GDI colour; null for the depths that have none.
extern std::array<PixelColorProc, kDepthTableSize> gdiPixelColorProcs;

// Fills both for the screen's root depth, at every generation.
void gdiSetDepthTables(int rootDepth, int rootBitsPerPixel);

// PseudoColor on a display without a palette: the bitmaps hold the colours of the cells, not their numbers.
bool IsEmulatedDepth(int depth);
// The bitmaps hold palette indices.
bool IsIndexedDepth(int depth);

COLORREF gdiPixelColor(const DrawableRec& drawable, Pixel pixel);
// For a pixel that stands for a set of planes: no planes and all planes are exact under emulation too.
COLORREF gdiPlanesColor(const DrawableRec& drawable, Pixel planes);

constexpr COLORREF ColorOf(const Rgb& color) { return RGB(color.red >> 8, color.green >> 8, color.blue >> 8); }

constexpr Rgb RgbOf(COLORREF color) {
  const auto widened = [color](int shift) { return static_cast<uint16_t>((color >> shift & 0xFF) * 0x101); };
  return {widened(0), widened(8), widened(16)};
}

constexpr uint16_t Luminance(const Rgb& color) {
  return static_cast<uint16_t>((39 * color.red + 50 * color.green + 11 * color.blue) / 100);
}

}  // namespace xserver
