// The raster operations of GDI that compute the sixteen functions of X.
#pragma once

#include <windows.h>

#include <array>

#include "xserver/core/protocol/constants.h"

namespace xserver {

// The ternary raster operations that read only the brush and the destination, in the order of the binary ones
// (R2_BLACK to R2_WHITE); each is named by its operation index, the middle byte of the code.
inline constexpr std::array<BYTE, 16> kPatternDestinationOps{0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                                             0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};

// The binary raster operation (mix) that does what a ternary one does with the pen or brush. A mix passes as it is;
// an operation that also reads a source has no mix, and copies the pen.
constexpr int gdiRop3ToRop2(DWORD code) {
  if (code >= R2_BLACK && code <= R2_WHITE) return static_cast<int>(code);
  const BYTE index = static_cast<BYTE>(code >> 16);
  for (size_t i = 0; i < kPatternDestinationOps.size(); ++i) {
    if (kPatternDestinationOps[i] == index) return R2_BLACK + static_cast<int>(i);
  }
  return R2_COPYPEN;
}
static_assert(gdiRop3ToRop2(R2_NOTXORPEN) == R2_NOTXORPEN && gdiRop3ToRop2(SRCCOPY) == R2_COPYPEN &&
              gdiRop3ToRop2(PATINVERT) == R2_XORPEN && gdiRop3ToRop2(WHITENESS) == R2_WHITE);

struct RasterOps {
  DWORD source;        // f(source, destination)
  DWORD maskedSource;  // the same where the brush has 1 bits, elsewhere the destination
  DWORD pattern;       // f(brush, destination)
  int mix;             // f(pen or brush, destination), for figures

  constexpr RasterOps(DWORD source, DWORD maskedSource, DWORD pattern)
      : source(source), maskedSource(maskedSource), pattern(pattern), mix(gdiRop3ToRop2(pattern)) {}
};

inline constexpr std::array<RasterOps, 16> kRasterOps{{
    {0x00000042, 0x000A0329, 0x00000042},  // Clear
    {0x008800C6, 0x008A0E09, 0x00A000C9},  // And
    {0x00440328, 0x004A06C9, 0x00500325},  // AndReverse
    {0x00CC0020, 0x00CA0749, 0x00F00021},  // Copy
    {0x00220326, 0x002A0CC9, 0x000A0329},  // AndInverted
    {0x00AA0029, 0x00AA0029, 0x00AA0029},  // Noop
    {0x00660046, 0x006A01E9, 0x005A0049},  // Xor
    {0x00EE0086, 0x00EA02E9, 0x00FA0089},  // Or
    {0x001100A6, 0x001A06C5, 0x000500A9},  // Nor
    {0x00990066, 0x009A0249, 0x00A50065},  // Equiv
    {0x00550009, 0x005A0049, 0x00550009},  // Invert
    {0x00DD0228, 0x00DA1CE9, 0x00F50225},  // OrReverse
    {0x00330008, 0x003A0644, 0x000F0001},  // CopyInverted
    {0x00BB0226, 0x00BA0B09, 0x00AF0229},  // OrInverted
    {0x007700E6, 0x007A1B29, 0x005F00E9},  // Nand
    {0x00FF0062, 0x00FA0089, 0x00FF0062},  // Set
}};

// The brush where the source has 1 bits, elsewhere the destination.
inline constexpr DWORD kBrushThroughSource = 0x00E20746;

constexpr const RasterOps& RopsOf(GX function) { return kRasterOps[static_cast<size_t>(function)]; }

// A function's number is its truth table: the low two bits for a source bit of 1, the high two for 0.
constexpr GX WithSourceBitsAs(GX function, bool oneBecomes, bool zeroBecomes) {
  const auto half = [function](bool source) { return (static_cast<int>(function) >> (source ? 0 : 2)) & 3; };
  return static_cast<GX>(half(oneBecomes) | half(zeroBecomes) << 2);
}

// The inverted source and inverted pattern tables, f(NOT source, destination) and f(NOT pattern, destination): the
// entries of the function whose truth table has the source inverted.
constexpr DWORD InvertedSourceRop(GX function) { return RopsOf(WithSourceBitsAs(function, false, true)).source; }
constexpr DWORD InvertedPatternRop(GX function) { return RopsOf(WithSourceBitsAs(function, false, true)).pattern; }
static_assert(InvertedSourceRop(GX::Copy) == 0x00330008 && InvertedPatternRop(GX::Copy) == 0x000F0001);

constexpr bool UsesSource(GX function) { return WithSourceBitsAs(function, true, true) != function; }

constexpr bool IgnoresDestination(GX function) {
  return function == GX::Clear || function == GX::Copy || function == GX::CopyInverted || function == GX::Set;
}

}  // namespace xserver
