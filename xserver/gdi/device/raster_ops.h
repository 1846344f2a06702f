// The raster operations of GDI that compute the sixteen functions of X.
#pragma once

#include <windows.h>

#include <array>

#include "xserver/core/protocol/constants.h"

namespace xserver {

struct RasterOps {
  DWORD source;        // f(source, destination)
  DWORD maskedSource;  // the same where the brush has 1 bits, elsewhere the destination
  DWORD pattern;       // f(brush, destination)
  int mix;             // f(pen or brush, destination), for figures: the pattern operation as ROP2 (`gdiRop3ToRop2`)
};

inline constexpr std::array<RasterOps, 16> kRasterOps{{
    {0x00000042, 0x000A0329, 0x00000042, R2_BLACK},        // Clear
    {0x008800C6, 0x008A0E09, 0x00A000C9, R2_MASKPEN},      // And
    {0x00440328, 0x004A06C9, 0x00500325, R2_MASKPENNOT},   // AndReverse
    {0x00CC0020, 0x00CA0749, 0x00F00021, R2_COPYPEN},      // Copy
    {0x00220326, 0x002A0CC9, 0x000A0329, R2_MASKNOTPEN},   // AndInverted
    {0x00AA0029, 0x00AA0029, 0x00AA0029, R2_NOP},          // Noop
    {0x00660046, 0x006A01E9, 0x005A0049, R2_XORPEN},       // Xor
    {0x00EE0086, 0x00EA02E9, 0x00FA0089, R2_MERGEPEN},     // Or
    {0x001100A6, 0x001A06C5, 0x000500A9, R2_NOTMERGEPEN},  // Nor
    {0x00990066, 0x009A0249, 0x00A50065, R2_NOTXORPEN},    // Equiv
    {0x00550009, 0x005A0049, 0x00550009, R2_NOT},          // Invert
    {0x00DD0228, 0x00DA1CE9, 0x00F50225, R2_MERGEPENNOT},  // OrReverse
    {0x00330008, 0x003A0644, 0x000F0001, R2_NOTCOPYPEN},   // CopyInverted
    {0x00BB0226, 0x00BA0B09, 0x00AF0229, R2_MERGENOTPEN},  // OrInverted
    {0x007700E6, 0x007A1B29, 0x005F00E9, R2_NOTMASKPEN},   // Nand
    {0x00FF0062, 0x00FA0089, 0x00FF0062, R2_WHITE},        // Set
}};

// The brush where the source has 1 bits, elsewhere the destination.
inline constexpr DWORD kBrushThroughSource = 0x00E20746;

constexpr const RasterOps& RopsOf(GX function) { return kRasterOps[static_cast<size_t>(function)]; }

// A function's number is its truth table: the low two bits for a source bit of 1, the high two for 0.
constexpr GX WithSourceBitsAs(GX function, bool oneBecomes, bool zeroBecomes) {
  const auto half = [function](bool source) { return (static_cast<int>(function) >> (source ? 0 : 2)) & 3; };
  return static_cast<GX>(half(oneBecomes) | half(zeroBecomes) << 2);
}

constexpr bool UsesSource(GX function) { return WithSourceBitsAs(function, true, true) != function; }

constexpr bool IgnoresDestination(GX function) {
  return function == GX::Clear || function == GX::Copy || function == GX::CopyInverted || function == GX::Set;
}

}  // namespace xserver
