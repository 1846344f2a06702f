// What the writer and the reader of converted fonts agree on. A converted font is a 16-bit Windows library with one
// raster font resource for each row of characters, and a private "SNF" resource with what X knows of the font.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xserver/fonts/record/font_info.h"

namespace xserver::fon {

inline constexpr size_t kNeHeaderOffset = 64;
inline constexpr size_t kNeHeaderSize = 64;
inline constexpr uint16_t kNeSignature = 0x454E;
inline constexpr size_t kResourceTableField = 36;  // within the NE header

inline constexpr uint16_t kAlignmentShift = 4;
inline constexpr size_t kParagraph = 1 << kAlignmentShift;  // the unit of resource offsets and lengths
inline constexpr uint16_t kFontDirType = 0x8007;
inline constexpr uint16_t kFontType = 0x8008;
inline constexpr uint16_t kFirstResourceId = 0x8001;

inline constexpr uint8_t kCharacterSet = 44;

enum class FntVersion : uint16_t { V2 = 0x0200, V3 = 0x0300 };

// Offsets within a raster font resource.
inline constexpr size_t kSizeField = 2;
inline constexpr size_t kAscentField = 74;
inline constexpr size_t kPixelHeightField = 88;
inline constexpr size_t kFirstCharField = 95;
inline constexpr size_t kFaceField = 105;
inline constexpr size_t kBitsOffsetField = 113;

constexpr size_t HeaderSize(FntVersion version) { return version == FntVersion::V3 ? 148 : 118; }
constexpr size_t CharEntrySize(FntVersion version) { return version == FntVersion::V3 ? 6 : 4; }

// A character is stored as an even number of columns, each one byte wide and as high as the font.
constexpr size_t ByteColumns(int width) { return static_cast<size_t>(((width + 7) / 8 + 1) & ~1); }

// Whether each glyph is stored where it stands in its cell, that is, shifted right by its left bearing. In a font
// whose glyphs leave their cells, each is stored as its bare box and placed when it is drawn.
inline bool GlyphsSitInCells(const FontInfo& info) {
  const auto spacing = info.StringProperty("SPACING");
  const bool overflowsSpacing =
      (spacing == "M" || spacing == "C") && info.maxBounds.rightBearing > info.maxBounds.width;
  return info.minBounds.leftBearing >= 0 && !overflowsSpacing;
}

}  // namespace xserver::fon
