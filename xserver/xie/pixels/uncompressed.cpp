#include "xserver/xie/pixels/uncompressed.h"

#include <new>
#include <vector>

#include "xserver/xie/flo/bit_runs.h"

namespace xserver::xie {
namespace {

// The bits of a group of `width` bits at offset `inByte` of a byte, as a shift from bit 0.
uint32_t GroupShift(uint32_t inByte, uint32_t width, BitOrder fill) {
  return fill == BitOrder::LSFirst ? inByte : 8 - inByte - width;
}

constexpr std::array<uint8_t, 256> ReversedBits() {
  std::array<uint8_t, 256> table{};
  for (uint32_t v = 0; v < 256; ++v) {
    uint32_t r = 0;
    for (uint32_t bit = 0; bit < 8; ++bit) r |= ((v >> bit) & 1) << (7 - bit);
    table[v] = static_cast<uint8_t>(r);
  }
  return table;
}

}  // namespace

const std::array<uint8_t, 256> reversedBits = ReversedBits();

uint32_t ReadField(const uint8_t* data, uint64_t bit, uint32_t depth, BitOrder pixel, BitOrder fill) {
  uint32_t value = 0;
  uint32_t done = 0;
  while (done < depth) {
    const auto inByte = static_cast<uint32_t>(bit % 8);
    const uint32_t width = std::min(8 - inByte, depth - done);
    const uint32_t group = (data[bit / 8] >> GroupShift(inByte, width, fill)) & ((1u << width) - 1);
    if (pixel == BitOrder::LSFirst)
      value |= group << done;
    else
      value = value << width | group;
    done += width;
    bit += width;
  }
  return value;
}

void WriteField(uint8_t* data, uint64_t bit, uint32_t depth, uint32_t value, BitOrder pixel, BitOrder fill) {
  uint32_t done = 0;
  while (done < depth) {
    const auto inByte = static_cast<uint32_t>(bit % 8);
    const uint32_t width = std::min(8 - inByte, depth - done);
    const uint32_t from = pixel == BitOrder::LSFirst ? done : depth - done - width;
    const uint32_t group = (value >> from) & ((1u << width) - 1);
    data[bit / 8] = static_cast<uint8_t>(data[bit / 8] | group << GroupShift(inByte, width, fill));
    done += width;
    bit += width;
  }
}

UnpackProc UnpackerOf(DataClass dataClass) {
  switch (dataClass) {
    case DataClass::Bit:
      return UnpackUncompressedLine<DataClass::Bit>;
    case DataClass::Byte:
      return UnpackUncompressedLine<DataClass::Byte>;
    case DataClass::Pair:
      return UnpackUncompressedLine<DataClass::Pair>;
    case DataClass::Quad:
      return UnpackUncompressedLine<DataClass::Quad>;
    default:
      return nullptr;
  }
}

PackProc PackerOf(DataClass dataClass) {
  switch (dataClass) {
    case DataClass::Bit:
      return PackUncompressedLine<DataClass::Bit>;
    case DataClass::Byte:
      return PackUncompressedLine<DataClass::Byte>;
    case DataClass::Pair:
      return PackUncompressedLine<DataClass::Pair>;
    case DataClass::Quad:
      return PackUncompressedLine<DataClass::Quad>;
    default:
      return nullptr;
  }
}

}  // namespace xserver::xie

namespace xserver::xie {
namespace {

constexpr uint32_t kWholePairDepth = 16;
constexpr uint32_t kSmallPixelBits = 8;

bool WholePairs(const TripleLayout& layout) {
  return layout.depth[0] == kWholePairDepth && layout.depth[1] == kWholePairDepth &&
         layout.depth[2] == kWholePairDepth && layout.stride % 8 == 0;
}

uint32_t DepthSum(const TripleLayout& layout) { return layout.depth[0] + layout.depth[1] + layout.depth[2]; }

bool OneByte(const TripleLayout& layout) { return DepthSum(layout) <= kSmallPixelBits && layout.stride % 8 == 0; }

// Three 16-bit fields at byte offsets 0, 2 and 4 of the pixel: least significant byte first when
// the pixel order is MSFirst.
BitOrder PairByteOrder(const TripleLayout& layout) {
  return layout.pixel == BitOrder::MSFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
}

}  // namespace

uint32_t PixelOf(DataClass dataClass, const uint8_t* line, uint32_t i) {
  switch (dataClass) {
    case DataClass::Bit:
      return CanonicalLine<DataClass::Bit>::Get(line, i);
    case DataClass::Byte:
      return CanonicalLine<DataClass::Byte>::Get(line, i);
    case DataClass::Pair:
      return CanonicalLine<DataClass::Pair>::Get(line, i);
    default:
      return CanonicalLine<DataClass::Quad>::Get(line, i);
  }
}

void SetPixel(DataClass dataClass, uint8_t* line, uint32_t i, uint32_t value) {
  switch (dataClass) {
    case DataClass::Bit:
      return CanonicalLine<DataClass::Bit>::Set(line, i, value);
    case DataClass::Byte:
      return CanonicalLine<DataClass::Byte>::Set(line, i, value);
    case DataClass::Pair:
      return CanonicalLine<DataClass::Pair>::Set(line, i, value);
    default:
      return CanonicalLine<DataClass::Quad>::Set(line, i, value);
  }
}

bool BitBandBuffers::Make(const TripleLayout& layout) {
  try {
    for (int k = 0; k < 3; ++k) {
      if (layout.classes[k] == DataClass::Bit)
        bytes[k].assign(size_t{layout.width} + 7, 0);
      else
        bytes[k].clear();
    }
  } catch (const std::bad_alloc&) {
    Free();
    return false;
  }
  return true;
}

void UnpackTripleLine(const uint8_t* source, uint64_t startBit, const TripleLayout& layout,
                      const std::array<uint8_t*, 3>& lines, const std::array<uint8_t*, 3>& bits) {
  const uint64_t first = startBit + layout.leftPad;
  const auto& d = layout.depth;
  for (uint32_t i = 0; i < layout.width; ++i) {
    const uint64_t p = first + uint64_t{i} * layout.stride;
    uint32_t values[3];
    if (p % 8 == 0 && WholePairs(layout)) {
      for (int k = 0; k < 3; ++k) values[k] = ReadWhole(source + p / 8 + 2 * k, 2, PairByteOrder(layout));
    } else if (p % 8 == 0 && OneByte(layout)) {
      const uint32_t byte = source[p / 8];
      const uint32_t v = layout.fill == BitOrder::MSFirst ? byte >> (8 - DepthSum(layout)) : byte;
      values[0] = (v >> (d[1] + d[2])) & ((1u << d[0]) - 1);
      values[1] = (v >> d[2]) & ((1u << d[1]) - 1);
      values[2] = v & ((1u << d[2]) - 1);
    } else {
      values[0] = ReadField(source, p, d[0], layout.pixel, layout.fill);
      values[1] = ReadField(source, p + d[0], d[1], layout.pixel, layout.fill);
      values[2] = ReadField(source, p + d[0] + d[1], d[2], layout.pixel, layout.fill);
    }
    for (int k = 0; k < 3; ++k) {
      if (layout.classes[k] == DataClass::Bit)
        bits[k][i] = static_cast<uint8_t>(values[k]);
      else
        SetPixel(layout.classes[k], lines[k], i, values[k]);
    }
  }
  for (int k = 0; k < 3; ++k)
    if (layout.classes[k] == DataClass::Bit) PackBytesToBits(bits[k], lines[k], layout.width, 1);
}

void PackTripleLine(const std::array<const uint8_t*, 3>& lines, uint8_t* destination, uint64_t startBit,
                    const TripleLayout& layout, const std::array<uint8_t*, 3>& bits) {
  const auto& d = layout.depth;
  for (int k = 0; k < 3; ++k)
    if (layout.classes[k] == DataClass::Bit) ExpandBits(lines[k], bits[k], layout.width, 0, 1);
  for (uint32_t i = 0; i < layout.width; ++i) {
    const uint64_t p = startBit + uint64_t{i} * layout.stride;
    uint32_t values[3];
    for (int k = 0; k < 3; ++k)
      values[k] = layout.classes[k] == DataClass::Bit ? bits[k][i] : PixelOf(layout.classes[k], lines[k], i);
    if (p % 8 == 0 && WholePairs(layout)) {
      for (int k = 0; k < 3; ++k) WriteWhole(destination + p / 8 + 2 * k, 2, values[k], PairByteOrder(layout));
    } else if (p % 8 == 0 && OneByte(layout)) {
      const uint32_t v = values[0] << (d[1] + d[2]) | values[1] << d[2] | values[2];
      destination[p / 8] = static_cast<uint8_t>(layout.fill == BitOrder::MSFirst ? v << (8 - DepthSum(layout)) : v);
    } else {
      WriteField(destination, p, d[0], values[0], layout.pixel, layout.fill);
      WriteField(destination, p + d[0], d[1], values[1], layout.pixel, layout.fill);
      WriteField(destination, p + d[0] + d[1], d[2], values[2], layout.pixel, layout.fill);
    }
  }
}

}  // namespace xserver::xie
