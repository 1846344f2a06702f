// Whole bitonal images coded as T.6 in one call, for callers that hold the image and all of its coded data at once.
#pragma once

#include <optional>

#include "xserver/codecs/runs/run_codec.h"

namespace xserver::codecs {

struct G4ImageLayout {
  uint32_t width = 0;  // pixels of a line
  uint32_t height = 0;
  size_t bytesPerLine = 0;  // at least (width + 7) / 8; the bits past the width are not coded, and decode white
  bool whiteIsOne = false;
  bool pixelsLsFirst = false;  // pixel i in bit i % 8 of its byte; the coded bytes keep their order
};

// No EOFB follows the last line; its last byte is filled with 0 bits.
base::ByteVector EncodeG4Image(base::ByteSpan image, const G4ImageLayout& layout);

// Nothing when the data break or end before the last line. Uncompressed pixels, the extension of T.6, are accepted.
std::optional<base::ByteVector> DecodeG4Image(base::ByteSpan coded, const G4ImageLayout& layout);

}  // namespace xserver::codecs
