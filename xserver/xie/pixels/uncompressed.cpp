#include "xserver/xie/pixels/uncompressed.h"

namespace xserver::xie {
namespace {

// The bits of a group of `width` bits at offset `inByte` of a byte, as a shift from bit 0.
uint32_t GroupShift(uint32_t inByte, uint32_t width, BitOrder fill) {
  return fill == BitOrder::LSFirst ? inByte : 8 - inByte - width;
}

}  // namespace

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
      return UnpackLine<DataClass::Bit>;
    case DataClass::Byte:
      return UnpackLine<DataClass::Byte>;
    case DataClass::Pair:
      return UnpackLine<DataClass::Pair>;
    case DataClass::Quad:
      return UnpackLine<DataClass::Quad>;
    default:
      return nullptr;
  }
}

PackProc PackerOf(DataClass dataClass) {
  switch (dataClass) {
    case DataClass::Bit:
      return PackLine<DataClass::Bit>;
    case DataClass::Byte:
      return PackLine<DataClass::Byte>;
    case DataClass::Pair:
      return PackLine<DataClass::Pair>;
    case DataClass::Quad:
      return PackLine<DataClass::Quad>;
    default:
      return nullptr;
  }
}

}  // namespace xserver::xie
