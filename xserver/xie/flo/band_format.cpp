/*
 * Turns the levels and widths of bands into storage formats: CompleteBandFormats takes the depth
 * from DepthOfLevels and picks class, stride and padded pitch by it.
 */
#include "xserver/xie/flo/band_format.h"

#include <bit>

namespace xserver::xie {
namespace {

constexpr uint32_t kMaxSingleBandDepth = 24;
constexpr uint32_t kMaxMultiBandDepth = 16;
constexpr uint32_t kUnconstrainedDepth = 32;

}  // namespace

uint32_t DepthOfLevels(uint32_t levels) {
  if (levels == 0) return kUnconstrainedDepth;
  if (levels <= 2) return 1;
  // The highest value is levels - 1, so 256 levels need 8 bits and 257 need 9.
  return static_cast<uint32_t>(std::bit_width(levels - 1));
}

DataClass ClassOfLevels(uint32_t levels) {
  if (levels <= 2) return DataClass::Bit;
  if (levels <= 256) return DataClass::Byte;
  if (levels <= 65536) return DataClass::Pair;
  return DataClass::Quad;
}

bool CompleteBandFormats(BandFormat* formats, int bandCount) {
  for (int b = 0; b < bandCount; ++b) {
    BandFormat& format = formats[b];
    const uint32_t depth = DepthOfLevels(format.levels);
    // Levels of 0 and 1 are refused too.
    if (depth > (bandCount == 1 ? kMaxSingleBandDepth : kMaxMultiBandDepth) || format.levels < 2) return false;
    format.depth = static_cast<uint8_t>(depth);
    if (depth == 1) {
      format.dataClass = DataClass::Bit;
      format.stride = 1;
    } else if (depth <= 8) {
      format.dataClass = DataClass::Byte;
      format.stride = 8;
    } else if (depth <= 16) {
      format.dataClass = DataClass::Pair;
      format.stride = 16;
    } else {
      format.dataClass = DataClass::Quad;
      format.stride = 32;
    }
    // Pads lines to whole 32-bit words: 10 pixels of 8 bits give 80 bits, hence a pitch of 96.
    const uint64_t pitch = (uint64_t{format.width} * format.stride + 31) / 32 * 32;
    if (pitch > UINT32_MAX) return false;
    format.pitch = static_cast<uint32_t>(pitch);
  }
  return true;
}

}  // namespace xserver::xie
