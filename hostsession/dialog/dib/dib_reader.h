// Reading device-independent bitmaps from .BMP files and bitmap resources. Every size, count and offset that comes
// from the bytes is checked against the bytes and the image's dimensions; a bitmap that fails is no bitmap.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace q7dlg {

struct Dib {
  int32_t width = 0;
  int32_t height = 0;  // negative for a top-down image, as in the file
  uint16_t bitCount = 0;
  uint32_t colourCount = 0;
  // A packed DIB: a 40-byte info header, the colour table and the pixels, ready for the platform's DIB calls.
  std::vector<uint8_t> packed;
};

inline constexpr size_t kInfoHeaderSize = 40;
inline constexpr size_t kFileHeaderSize = 14;

// The colours of a depth when the header gives none: 2, 16, 256, or 0 above 8 bits.
uint32_t DefaultColourCount(uint16_t bitCount);
// Bytes of one row, padded to 32 bits.
uint64_t RowBytes(int32_t width, uint16_t bitCount);

std::optional<Dib> ReadDibFile(base::ByteSpan file);
// A packed DIB, as a bitmap resource holds it. A bitmap with more bits than the resource holds is refused.
std::optional<Dib> ReadPackedDib(base::ByteSpan bytes);

}  // namespace q7dlg
