/*
 * Decodes a requested glyph layout and converts bitmap bytes between layouts. Bit order and byte
 * order are changed in place, while a change of row padding copies into a buffer that the caller
 * provides.
 */
#include "xserver/fonts/record/glyph_format.h"

#include <algorithm>
#include <array>

namespace xserver {
namespace {

constexpr uint32_t kSizeIndexBits = 0x3;  // sizes are coded as powers of two
constexpr int kLargestScanUnit = 4;

// Built at compile time by mirroring each set bit: 0x06 has bits 1 and 2, which become 0x40 and
// 0x20, giving 0x60.
constexpr std::array<uint8_t, 256> kReversedBits = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned value = 0; value < table.size(); ++value) {
    for (int bit = 0; bit < 8; ++bit) {
      if (value & (1u << bit)) table[value] |= static_cast<uint8_t>(0x80 >> bit);
    }
  }
  return table;
}();

}  // namespace

std::optional<GlyphFormat> CheckFontFormat(FormatRequest request) {
  using namespace bitmap_format;
  const auto [word, mask] = request;
  GlyphFormat format;
  if (mask & kMaskByteOrder) format.msbByteFirst = word & kMsbByteFirst;
  if (mask & kMaskBitOrder) format.msbBitFirst = word & kMsbBitFirst;
  // The two-bit code is an exponent, so 0 to 3 give 1, 2, 4 or 8 bytes. All four are valid
  // paddings, but a scan unit of 8 is refused below.
  if (mask & kMaskScanlinePad) format.glyphPad = 1 << ((word >> kScanlinePadShift) & kSizeIndexBits);
  if (mask & kMaskScanlineUnit) format.scanUnit = 1 << ((word >> kScanlineUnitShift) & kSizeIndexBits);
  if (format.scanUnit > kLargestScanUnit) return std::nullopt;
  if ((mask & kMaskImageRect) && (word & kImageRectBits) == kImageRectBits) return std::nullopt;
  return format;
}

void ReverseBitsInBytes(std::span<uint8_t> bytes) {
  for (uint8_t& byte : bytes) byte = kReversedBits[byte];
}

void SwapByteGroups(std::span<uint8_t> bytes, int unit) {
  if (unit < 2) return;
  const auto size = static_cast<size_t>(unit);
  for (size_t start = 0; start + size <= bytes.size(); start += size) std::ranges::reverse(bytes.subspan(start, size));
}

size_t RepadGlyphRows(const uint8_t* source, uint8_t* destination, int sourcePad, int destinationPad, int widthInBits,
                      int rows) {
  const size_t sourceRow = PaddedRowBytes(widthInBits, sourcePad);
  const size_t destinationRow = PaddedRowBytes(widthInBits, destinationPad);
  if (sourceRow == 0 || destinationRow == 0 || rows <= 0) return 0;
  for (int row = 0; row < rows; ++row) {
    // Ten pixels take 2 bytes at padding 1 and 4 at padding 4, so widening adds two zero bytes and
    // narrowing drops two. Widening within one buffer would overwrite source rows not yet read.
    for (size_t i = 0; i < destinationRow; ++i) *destination++ = i < sourceRow ? source[i] : 0;
    source += sourceRow;
  }
  return destinationRow * static_cast<size_t>(rows);
}

}  // namespace xserver
