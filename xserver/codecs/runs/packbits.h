// PackBits, TIFF compression 32773: each line's bytes as literal and replicate packets.
#pragma once

#include "xserver/codecs/runs/run_codec.h"
#include "xserver/codecs/strip_buffer.h"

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

class PackBitsDecoder final : public RunDecoder {
 public:
  explicit PackBitsDecoder(size_t lineBytes) : lineBytes_(lineBytes) {}

  void Feed(base::ByteSpan strip, bool final) override { input_.Append(strip, final); }
  RunStep DecodeLine(std::span<uint8_t> line) override;

 private:
  bool ReadPacket();

  size_t lineBytes_;
  StripBuffer input_;
  base::ByteVector line_;  // as far as it has come
};

}  // namespace xserver::codecs
