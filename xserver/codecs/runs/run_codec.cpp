#include "xserver/codecs/runs/run_codec.h"

#include "xserver/codecs/runs/fax_decoder.h"
#include "xserver/codecs/runs/fax_encoder.h"
#include "xserver/codecs/runs/packbits.h"

namespace xserver::codecs {

std::unique_ptr<RunEncoder> MakeRunEncoder(const RunFormat& format) {
  if (format.coding == RunCoding::PackBits) return std::make_unique<PackBitsEncoder>(format.LineBytes());
  return std::make_unique<FaxEncoder>(format);
}

std::unique_ptr<RunDecoder> MakeRunDecoder(const RunFormat& format) {
  if (format.coding == RunCoding::PackBits) return std::make_unique<PackBitsDecoder>(format.LineBytes());
  return std::make_unique<FaxDecoder>(format);
}

}  // namespace xserver::codecs
