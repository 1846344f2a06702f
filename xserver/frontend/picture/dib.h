// Device-independent bitmaps, read from .BMP files and from bitmap resources into one block: the 40-byte information
// header, its colour table and the pixel bits, as the GDI calls that take a packed bitmap want them.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"

namespace xserver {

inline constexpr uint32_t kDibInfoHeaderSize = 40;
inline constexpr uint32_t kDibFileHeaderSize = 14;

struct Dib {
  int32_t width = 0;
  int32_t height = 0;  // negative for a top-down bitmap
  uint16_t bitCount = 0;
  uint32_t colours = 0;    // entries of the colour table
  uint32_t imageSize = 0;  // bytes of pixel bits
  // The header (with its colour count and image size filled in), the colour table and the bits.
  base::ByteVector block;

  base::ByteSpan ColourTable() const { return base::ByteSpan{block}.subspan(kDibInfoHeaderSize, colours * 4); }
  base::ByteSpan Bits() const { return base::ByteSpan{block}.subspan(kDibInfoHeaderSize + colours * 4); }
};

// A "BM" file with a 40-byte information header; none when it is not one or is cut short.
std::optional<Dib> ReadDibFile(base::ByteSpan file);
// A packed bitmap as a bitmap resource holds it.
std::optional<Dib> ReadDibResource(base::ByteSpan resource);

}  // namespace xserver
