#include "xserver/codecs/runs/fax_encoder.h"

namespace xserver::codecs {

FaxEncoder::FaxEncoder(const RunFormat& format) : format_(format) { PutLineBoundary(); }

void FaxEncoder::EncodeLine(base::ByteSpan line, base::ByteVector& out) {
  line_.swap(reference_);
  ExtractChanges(line, format_.width, format_.whiteIsOne, line_);
  if (NextLineIsOneDimensional())
    writer_.PutOneDimensional(line_);
  else
    writer_.PutTwoDimensional(line_, reference_);
  ++lineNumber_;
  PutLineBoundary();
  writer_.Drain(out);
}

void FaxEncoder::Finish(base::ByteVector& out) {
  if (format_.coding == RunCoding::G42D && format_.endOfBlock) {
    writer_.Put(kEolCode);
    writer_.Put(kEolCode);
  }
  writer_.Pad();
  writer_.Drain(out);
}

bool FaxEncoder::NextLineIsOneDimensional() const {
  if (format_.coding == RunCoding::G32D) return lineNumber_ % std::max(format_.kFactor, 1u) == 0;
  return format_.coding != RunCoding::G42D;
}

void FaxEncoder::PutLineBoundary() {
  if (format_.coding == RunCoding::G42D) return;
  if (format_.coding == RunCoding::Tiff2) return writer_.Pad();
  if (format_.alignEol) writer_.Pad(8 - kEolCode.length % 8);
  writer_.Put(kEolCode);
  if (format_.coding == RunCoding::G32D) writer_.Put(NextLineIsOneDimensional() ? "1" : "0");
}

}  // namespace xserver::codecs
