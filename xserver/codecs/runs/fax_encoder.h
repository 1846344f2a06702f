// The encoder of G3, G4 and TIFF-2 streams: what goes between the coded lines.
#pragma once

#include "xserver/codecs/runs/fax_writer.h"
#include "xserver/codecs/runs/run_codec.h"

namespace xserver::codecs {

class FaxEncoder final : public RunEncoder {
 public:
  explicit FaxEncoder(const RunFormat& format);

  void EncodeLine(base::ByteSpan line, base::ByteVector& out) override;
  void Finish(base::ByteVector& out) override;

 private:
  bool NextLineIsOneDimensional() const;
  void PutLineBoundary();

  RunFormat format_;
  FaxWriter writer_;
  Changes line_;
  Changes reference_;
  uint32_t lineNumber_ = 0;
};

}  // namespace xserver::codecs
