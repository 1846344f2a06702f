/*
 * Converts lines between packed client pixels and one canonical line per band. ReadField and
 * WriteField move one field of any bit position, and UnpackerOf and PackerOf pick the single-band
 * routines by data class. For three interleaved bands, ChooseTripleUnpacker studies the layout and
 * its result goes with that same layout to UnpackTripleLine for each line; PackTripleLine does the
 * reverse and picks its path per pixel. Bands of class Bit pass through the one-byte-per-pixel
 * buffers of BitBandBuffers on the general path and when packing.
 */
#include "xserver/xie/pixels/uncompressed.h"

#include <new>
#include <utility>
#include <vector>

#include "xserver/xie/flo/bit_runs.h"

namespace xserver::xie {
namespace {

// The bits of a group of `width` bits at offset `inByte` of a byte, as a shift from bit 0.
uint32_t GroupShift(uint32_t inByte, uint32_t width, BitOrder fill) {
  // inByte + width must not exceed 8, or the subtraction wraps. For 3 bits at offset 2, LSFirst
  // gives shift 2 (bits 2 to 4) and MSFirst gives 8 - 2 - 3 = 3 (bits 3 to 5).
  return fill == BitOrder::LSFirst ? inByte : 8 - inByte - width;
}

// Each entry is its index with the bits mirrored: 0x0B (00001011) gives 0xD0 (11010000).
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

// Gathers the field in groups that end at byte boundaries: fill says where a group sits in its
// byte, pixel whether the first group is the low or the high end of the value. For 12 bits at bit
// 4 of the bytes 0xAB 0xCD with MSFirst fill, the groups are 0xB and 0xCD; MSFirst pixel order
// gives 0xBCD, LSFirst gives 0xCDB.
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

// The mirror of ReadField. Groups are ORed into the bytes, so the destination bits must be zero
// beforehand; value bits above depth are masked off.
void WriteField(uint8_t* data, uint64_t bit, uint32_t depth, uint32_t value, BitOrder pixel, BitOrder fill) {
  uint32_t done = 0;
  while (done < depth) {
    const auto inByte = static_cast<uint32_t>(bit % 8);
    const uint32_t width = std::min(8 - inByte, depth - done);
    // With MSFirst pixel order the top bits go first: for depth 12 and a first group of 4 bits,
    // from is 12 - 0 - 4 = 8.
    const uint32_t from = pixel == BitOrder::LSFirst ? done : depth - done - width;
    const uint32_t group = (value >> from) & ((1u << width) - 1);
    data[bit / 8] = static_cast<uint8_t>(data[bit / 8] | group << GroupShift(inByte, width, fill));
    done += width;
    bit += width;
  }
}

// Classes without a packed pixel form here give null, so a caller must test the result; PackerOf
// does the same.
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

// The three fields together fit in one byte, as with depths 3, 3 and 2, and the stride keeps every
// pixel at the same offset within its byte.
bool OneByte(const TripleLayout& layout) { return DepthSum(layout) <= kSmallPixelBits && layout.stride % 8 == 0; }

// Three 16-bit fields at byte offsets 0, 2 and 4 of the pixel: least significant byte first when
// the pixel order is MSFirst.
BitOrder PairByteOrder(const TripleLayout& layout) {
  return layout.pixel == BitOrder::MSFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
}

}  // namespace

// The class must be the one the line was stored with; anything other than Bit, Byte or Pair is
// read as Quad.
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

// Only bands of class Bit get a buffer, with at least one byte per pixel; the others are emptied,
// so the object can be reused for another layout. When memory runs out no partial set is kept.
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

namespace {

// A field of fewer bits than a byte, or a whole byte.
template <DataClass kClass>
void UnpackBandField(const uint8_t* source, uint8_t* destination, uint32_t width, const UnpackRecord& record) {
  const uint8_t* at = source + record.byteOffset;
  // Clears the whole line first, 2 bytes for a width of 10, so the spare bits of the last byte
  // start at zero.
  if constexpr (kClass == DataClass::Bit) std::fill_n(destination, (width + 7) / 8, uint8_t{0});
  for (uint32_t i = 0; i < width; ++i, at += record.byteStep) {
    uint32_t value;
    // A shift of 0 makes the first byte the low half and a shift of 8 the high half: the bytes
    // 0x34 0x12 give 0x1234 or 0x3412.
    if constexpr (kClass == DataClass::Pair)
      value = uint32_t{at[0]} << record.shift | uint32_t{at[1]} << (8 - record.shift);
    else
      value = static_cast<uint32_t>(at[0] & record.mask) >> record.shift;
    CanonicalLine<kClass>::Set(destination, i, value);
  }
}

template <bool kPixelMs, bool kFillMs, bool kWide0, bool kWide1, bool kWide2>
void UnpackGeneralTriple(const uint8_t* source, uint64_t startBit, const TripleLayout& layout,
                         const std::array<uint8_t*, 3>& out) {
  constexpr BitOrder kPixel = kPixelMs ? BitOrder::MSFirst : BitOrder::LSFirst;
  constexpr BitOrder kFill = kFillMs ? BitOrder::MSFirst : BitOrder::LSFirst;
  const auto& d = layout.depth;
  // Narrow fields are stored one byte per pixel even for a band of class Bit, so the caller must
  // pass a byte buffer for such a band and pack it afterwards.
  const auto field = [&]<bool kWide>(uint8_t* line, uint32_t i, uint64_t bit, uint32_t depth) {
    const uint32_t value = ReadField(source, bit, depth, kPixel, kFill);
    if constexpr (kWide)
      CanonicalLine<DataClass::Pair>::Set(line, i, value);
    else
      line[i] = static_cast<uint8_t>(value);
  };
  // p is the first bit of pixel i. With depths 5, 6, 5, stride 16 and no padding, pixel 2 has its
  // fields at bits 32, 37 and 43.
  uint64_t p = startBit + layout.leftPad;
  for (uint32_t i = 0; i < layout.width; ++i, p += layout.stride) {
    field.template operator()<kWide0>(out[0], i, p, d[0]);
    field.template operator()<kWide1>(out[1], i, p + d[0], d[1]);
    field.template operator()<kWide2>(out[2], i, p + d[0] + d[1], d[2]);
  }
}

// By (P MSFirst ? 16 : 0) + (F MSFirst ? 8 : 0) + (d0 > 8 ? 4 : 0) + (d1 > 8 ? 2 : 0) + (d2 > 8 ? 1 : 0).
template <size_t... kIndex>
constexpr std::array<GeneralTripleProc, 32> GeneralTripleTable(std::index_sequence<kIndex...>) {
  // The bit tests must match the index built in ChooseTripleUnpacker; change both together.
  return {UnpackGeneralTriple<(kIndex & 16) != 0, (kIndex & 8) != 0, (kIndex & 4) != 0, (kIndex & 2) != 0,
                              (kIndex & 1) != 0>...};
}
constexpr auto kGeneralTriple = GeneralTripleTable(std::make_index_sequence<32>{});

constexpr uint32_t kWideField = 8;
constexpr uint32_t kNibbleDepth = 4;
constexpr uint8_t kNibbleMask = 0xF;

}  // namespace

TripleUnpacker ChooseTripleUnpacker(const TripleLayout& layout) {
  TripleUnpacker unpacker;
  const auto& d = layout.depth;
  const bool pixelMs = layout.pixel == BitOrder::MSFirst, fillMs = layout.fill == BitOrder::MSFirst;
  // MSFirst pixel order, LSFirst fill and depths 10, 8, 8 give 16 + 4 = 20. This routine is set
  // even when the fast kernels will be used.
  unpacker.unpackGeneral = kGeneralTriple[(pixelMs ? 16 : 0) + (fillMs ? 8 : 0) + (d[0] > kWideField ? 4 : 0) +
                                          (d[1] > kWideField ? 2 : 0) + (d[2] > kWideField ? 1 : 0)];
  const bool all = d[0] == d[1] && d[1] == d[2];
  const uint32_t sum = DepthSum(layout);
  // The fast kernels address whole bytes and step by whole bytes, so both the stride and the left
  // pad must be multiples of 8 bits.
  const bool aligned = layout.stride % 8 == 0 && layout.leftPad % 8 == 0;
  const bool fast =
      aligned && ((all && (d[0] == kWholePairDepth || d[0] == 8 || d[0] == kNibbleDepth)) || sum <= kSmallPixelBits);
  const auto base = static_cast<uint8_t>(layout.leftPad / 8);
  uint32_t after = sum;  // bits of the fields after this one
  for (int k = 0; k < 3; ++k) {
    UnpackRecord& record = unpacker.record[k];
    record.leftPad = static_cast<uint8_t>(layout.leftPad);
    record.byteStep = layout.stride / 8;
    record.bandIndex = static_cast<uint8_t>(k);
    record.general = !fast;
    after -= d[k];
    // Without a fast path the record has no kernel to call; UnpackTripleLine sees general and
    // leaves it alone.
    if (!fast) continue;
    if (all && d[0] == kWholePairDepth) {
      record.byteOffset = static_cast<uint8_t>(base + 2 * k);
      record.shift = PairByteOrder(layout) == BitOrder::MSFirst ? 0 : 8;
      record.kernel = UnpackBandField<DataClass::Pair>;
    } else if (all && d[0] == 8) {
      record.byteOffset = static_cast<uint8_t>(base + k);
      record.mask = UINT8_MAX;
      record.kernel = UnpackBandField<DataClass::Byte>;
    } else if (all && d[0] == kNibbleDepth) {
      // Fields 0 and 1 share the first byte and field 2 is in the second. With MSFirst fill the
      // bytes 0xAB 0xC0 give 0xA, 0xB and 0xC; with LSFirst fill fields 0 and 2 come from the low
      // nibbles.
      record.byteOffset = static_cast<uint8_t>(base + (k == 2 ? 1 : 0));
      record.shift = (k == 1) == fillMs ? 0 : 4;
      record.mask = static_cast<uint8_t>(kNibbleMask << record.shift);
      record.kernel = UnpackBandField<DataClass::Byte>;
    } else {
      // One byte holds the pixel as a single value, field 0 in its top bits.
      record.byteOffset = base;
      // Depths 3, 3, 2 give shifts 5, 2, 0 and masks 0xE0, 0x1C, 0x03 under either fill. Depths 2,
      // 2, 2 leave two spare bits: MSFirst fill puts them at the bottom, with shifts 6, 4, 2, and
      // LSFirst at the top, with shifts 4, 2, 0.
      record.shift = static_cast<uint8_t>((fillMs ? kSmallPixelBits - sum : 0) + after);
      record.mask = static_cast<uint8_t>(((1u << d[k]) - 1) << record.shift);
      record.kernel =
          layout.classes[k] == DataClass::Bit ? UnpackBandField<DataClass::Bit> : UnpackBandField<DataClass::Byte>;
    }
  }
  return unpacker;
}

void UnpackTripleLine(const uint8_t* source, uint64_t startBit, const TripleLayout& layout,
                      const TripleUnpacker& unpacker, const std::array<uint8_t*, 3>& lines,
                      const std::array<uint8_t*, 3>& bits) {
  // A fast layout has byte strides and left pad, so every scanline starts on a byte.
  if (!unpacker.record[0].general) {
    // general is the same in all three records, so testing the first is enough. Each band makes
    // its own pass over the source, and byteOffset already includes the left pad.
    for (int k = 0; k < 3; ++k) {
      const UnpackRecord& record = unpacker.record[k];
      record.kernel(source + startBit / 8, lines[k], layout.width, record);
    }
    return;
  }
  std::array<uint8_t*, 3> out{};
  // Bands of class Bit are unpacked to bytes in `bits` and packed into their lines only after the
  // whole line is read.
  for (int k = 0; k < 3; ++k) out[k] = layout.classes[k] == DataClass::Bit ? bits[k] : lines[k];
  unpacker.unpackGeneral(source, startBit, layout, out);
  for (int k = 0; k < 3; ++k)
    if (layout.classes[k] == DataClass::Bit) PackBytesToBits(bits[k], lines[k], layout.width, 1);
}

void PackTripleLine(const std::array<const uint8_t*, 3>& lines, uint8_t* destination, uint64_t startBit,
                    const TripleLayout& layout, const std::array<uint8_t*, 3>& bits) {
  const auto& d = layout.depth;
  for (int k = 0; k < 3; ++k)
    if (layout.classes[k] == DataClass::Bit) ExpandBits(lines[k], bits[k], layout.width, 0, 1);
  for (uint32_t i = 0; i < layout.width; ++i) {
    // startBit is the first bit of the first pixel itself; unlike unpacking, no left pad is added
    // here.
    const uint64_t p = startBit + uint64_t{i} * layout.stride;
    uint32_t values[3];
    for (int k = 0; k < 3; ++k)
      values[k] = layout.classes[k] == DataClass::Bit ? bits[k][i] : PixelOf(layout.classes[k], lines[k], i);
    // A stride of whole bytes alone is not enough: startBit may fall inside a byte, and then the
    // pixels go through WriteField.
    if (p % 8 == 0 && WholePairs(layout)) {
      for (int k = 0; k < 3; ++k) WriteWhole(destination + p / 8 + 2 * k, 2, values[k], PairByteOrder(layout));
    } else if (p % 8 == 0 && OneByte(layout)) {
      // Values 3, 1, 2 at depths 2, 2, 2 make 3 << 4 | 1 << 2 | 2 = 54; MSFirst fill moves that up
      // by 2 to 216. The byte is overwritten, whereas the WriteField path needs a zeroed
      // destination.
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
