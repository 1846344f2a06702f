// How glyph bitmaps lie in memory, and the byte-level operations that change it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "xserver/fonts/record/font_info.h"

namespace xserver {

// The default is the server's own format: leftmost pixel in the top bit, rows padded to a byte.
struct GlyphFormat {
  bool msbBitFirst = true;
  bool msbByteFirst = true;
  int glyphPad = 1;  // 1, 2, 4 or 8 bytes
  int scanUnit = 1;  // 1, 2 or 4 bytes

  // The bit that holds pixel `x` within its byte.
  uint8_t PixelMask(int x) const { return static_cast<uint8_t>(msbBitFirst ? 0x80 >> (x & 7) : 1 << (x & 7)); }

  bool operator==(const GlyphFormat&) const = default;
};

// A format word and its mask, as the font service protocol encodes them.
namespace bitmap_format {
inline constexpr uint32_t kMsbByteFirst = 0x1;
inline constexpr uint32_t kMsbBitFirst = 0x2;
inline constexpr uint32_t kImageRectBits = 0xC;
inline constexpr uint32_t kImageRectMax = 0x8;
inline constexpr int kScanlinePadShift = 8;
inline constexpr int kScanlineUnitShift = 12;

inline constexpr uint32_t kMaskByteOrder = 0x1;
inline constexpr uint32_t kMaskBitOrder = 0x2;
inline constexpr uint32_t kMaskImageRect = 0x4;
inline constexpr uint32_t kMaskScanlinePad = 0x8;
inline constexpr uint32_t kMaskScanlineUnit = 0x10;
}  // namespace bitmap_format

// The default is what the server asks of every font source.
struct FormatRequest {
  uint32_t format = bitmap_format::kMsbByteFirst | bitmap_format::kMsbBitFirst;
  uint32_t mask = bitmap_format::kMaskByteOrder | bitmap_format::kMaskBitOrder | bitmap_format::kMaskImageRect |
                  bitmap_format::kMaskScanlinePad | bitmap_format::kMaskScanlineUnit;
};

// The default format with the parts that the request's mask selects replaced; none for a value without a meaning.
std::optional<GlyphFormat> CheckFontFormat(FormatRequest request);

// No font may hold more bitmap bytes than this, whatever its file or its client asks for.
inline constexpr size_t kMaxFontBitmapBytes = size_t{32} << 20;

// Bytes in a row of `widthInBits` pixels; 0 for a padding other than 1, 2, 4 or 8.
constexpr size_t PaddedRowBytes(int widthInBits, int glyphPad) {
  if (widthInBits <= 0 || (glyphPad != 1 && glyphPad != 2 && glyphPad != 4 && glyphPad != 8)) return 0;
  return static_cast<size_t>(((widthInBits + 7) / 8 + glyphPad - 1) & -glyphPad);
}

inline size_t GlyphBitmapBytes(const CharMetrics& metrics, int glyphPad) {
  const int height = metrics.BoxHeight();
  return height > 0 ? PaddedRowBytes(metrics.BoxWidth(), glyphPad) * static_cast<size_t>(height) : 0;
}

void ReverseBitsInBytes(std::span<uint8_t> bytes);

// Reverses each group of `unit` bytes. A partial last group stays as it is.
void SwapByteGroups(std::span<uint8_t> bytes, int unit);

// Copies `rows` rows from one padding to another and returns the bytes written.
size_t RepadGlyphRows(const uint8_t* source, uint8_t* destination, int sourcePad, int destinationPad, int widthInBits,
                      int rows);

}  // namespace xserver
