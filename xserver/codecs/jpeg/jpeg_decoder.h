// The decoder of sequential Huffman-coded JPEG (ITU-T T.81) with 8-bit samples and one scan, without colour conversion.
#pragma once

#include <memory>

#include "base/bytes.h"

namespace xserver::codecs {

enum class JpegError : uint8_t {
  None = 0,
  CalledAfterEnd = 1,
  EndInHeaders = 3,  // the stream ended in the headers
  BadHeaders = 4,
  NoRowMemory = 6,
  EndInData = 8,  // the stream ended in the entropy-coded data
};

enum class JpegStep {
  Header,  // once, before any rows and before memory for them is taken: the sizes are known
  Rows,
  NeedsData,
  Done,
  Failed,
};

// One component as it is delivered.
struct JpegPlane {
  uint32_t width = 0;  // the frame's size when upsampling, else the component's own
  uint32_t height = 0;
  // The rows of the last Rows step, valid until the next step.
  uint32_t firstRow = 0;
  uint32_t rowCount = 0;
  const uint8_t* samples = nullptr;
  size_t pitch = 0;

  base::ByteSpan Row(uint32_t index) const { return {samples + index * pitch, width}; }
};

class JpegDecoder {
 public:
  virtual ~JpegDecoder() = default;

  static std::unique_ptr<JpegDecoder> Make(bool upsample);

  // Takes a copy of the strip, which may have any length and end anywhere.
  virtual void Feed(base::ByteSpan strip, bool final) = 0;
  // Failed is for good; a step after Done fails with CalledAfterEnd.
  virtual JpegStep Step() = 0;

  // In the frame's order; empty before the Header step.
  virtual std::span<const JpegPlane> Planes() const = 0;
  virtual uint32_t Width() const = 0;
  virtual uint32_t Height() const = 0;
  virtual JpegError Error() const = 0;
};

}  // namespace xserver::codecs
