// The bitmap method "XC-FaxG42D": one-bit images in the two-dimensional coding of ITU-T T.6. A 1 bit is white; the
// first pixel of a line is the most significant bit of its first byte, unless the caller asks for the reverse order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/bytes.h"

namespace xserver::lbx {

struct BitmapLayout {
  uint32_t width = 0;  // pixels of a line
  uint32_t bytesPerLine = 0;
  bool reverse = false;  // the image's bits are least significant first
};

// Nothing when the coded image would not be shorter than outSize.
std::optional<base::ByteVector> LbxImageEncodeFaxG42D(base::ByteSpan image, const BitmapLayout& layout, size_t outSize);
// Fills whole lines of the image, which it first clears, and gives the bytes filled; 0 when a line would not decode.
size_t LbxImageDecodeFaxG42D(base::ByteSpan coded, std::span<uint8_t> image, const BitmapLayout& layout);

}  // namespace xserver::lbx
