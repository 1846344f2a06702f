// The encoder of baseline JPEG (ITU-T T.81): one scan of one or three components, without colour conversion.
#pragma once

#include <array>
#include <memory>

#include "base/bytes.h"

namespace xserver::codecs {

struct JpegEncodeParams {
  uint32_t width = 0;
  uint32_t height = 0;
  unsigned components = 1;                            // 1 or 3
  std::array<uint8_t, 3> horizontalSamples{1, 1, 1};  // with three components only
  std::array<uint8_t, 3> verticalSamples{1, 1, 1};
  // An empty block keeps the default tables. None is used after Start.
  base::ByteSpan quantTables;  // one to four of 64 bytes, row by row
  base::ByteSpan acTables;     // two, each 16 counts and its symbols
  base::ByteSpan dcTables;
};

class JpegEncoder {
 public:
  virtual ~JpegEncoder() = default;

  // Appends the stream's header; null when the parameters cannot be coded.
  static std::unique_ptr<JpegEncoder> Start(const JpegEncodeParams& params, base::ByteVector& out);

  // Takes the next row, `width` samples of each component, and appends what that completes. The last row ends the
  // stream. False when the tables lack a code that the image needs; the encoder is then of no further use.
  [[nodiscard]] virtual bool EncodeRow(std::span<const uint8_t* const> components, base::ByteVector& out) = 0;
};

}  // namespace xserver::codecs
