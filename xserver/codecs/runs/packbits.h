// PackBits, TIFF compression 32773: each line's bytes as literal and replicate packets.
#pragma once

#include "xserver/codecs/runs/run_codec.h"

namespace xserver::codecs {

// Appends the packets of one line.
void EncodePackBits(base::ByteSpan line, base::ByteVector& out);

class PackBitsEncoder final : public RunEncoder {
 public:
  explicit PackBitsEncoder(size_t lineBytes) : lineBytes_(lineBytes) {}

  void EncodeLine(base::ByteSpan line, base::ByteVector& out) override { EncodePackBits(line.first(lineBytes_), out); }
  void Finish(base::ByteVector&) override {}

 private:
  size_t lineBytes_;
};

}  // namespace xserver::codecs
