/*
 * Derives a frame's MCU grid from its sampling factors, judges whether a scan can be coded on it,
 * and reads Huffman tables in their stored form. LayOut must succeed first: ScanFits and
 * HasWholeRatios use the maxima it derives and divide by factors it has found to be non-zero.
 */
#include "xserver/codecs/jpeg/frame.h"

#include <numeric>

namespace xserver::codecs::jpeg {
namespace {

constexpr unsigned kMaxSamplingFactor = 4;
constexpr unsigned kMaxBlocksPerMcu = 10;

bool IsSamplingFactor(unsigned factor) { return factor >= 1 && factor <= kMaxSamplingFactor; }

}  // namespace

std::optional<HuffmanTable> ReadHuffmanTable(base::ByteReader& in) {
  HuffmanTable table;
  std::ranges::copy(in.Bytes(kLongestCode), table.counts.begin());
  // The 0u start makes the sum an unsigned, so sixteen counts of up to 255 can reach 4080 without
  // wrapping at 256.
  const base::ByteSpan symbols = in.Bytes(std::accumulate(table.counts.begin(), table.counts.end(), 0u));
  if (!in || symbols.size() > kSymbolCount) return std::nullopt;
  table.symbols.assign(symbols.begin(), symbols.end());
  return table;
}

bool Frame::LayOut() {
  for (Component& component : components) {
    if (!IsSamplingFactor(component.h) || !IsSamplingFactor(component.v)) return false;
    hMax = std::max<unsigned>(hMax, component.h);
    vMax = std::max<unsigned>(vMax, component.v);
  }
  // With factors 2x2, 1x1 and 1x1 an MCU is 16 samples wide, so a width of 100 gives 115 / 16 = 7
  // MCUs.
  mcusPerRow = DivideUp(width, hMax * kBlockSide);
  mcuRows = DivideUp(height, vMax * kBlockSide);
  return true;
}

bool Frame::ScanFits(std::span<const size_t> scan) const {
  if (!Interleaved(scan)) return true;
  unsigned blocks = 0;
  for (const size_t index : scan) {
    const Component& component = components[index];
    blocks += component.h * component.v;
    // Every component's MCU columns must line up with the MCUs of the row.
    const uint32_t mcuWidth = component.h * kBlockSide;
    if (DivideUp(ComponentWidth(component), mcuWidth) * mcuWidth != Pitch(component.h)) return false;
  }
  return blocks <= kMaxBlocksPerMcu;
}

bool Frame::HasWholeRatios() const {
  return std::ranges::all_of(
      components, [&](const Component& component) { return hMax % component.h == 0 && vMax % component.v == 0; });
}

}  // namespace xserver::codecs::jpeg
