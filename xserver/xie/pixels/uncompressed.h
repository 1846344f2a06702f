// Uncompressed photo data: scanlines of pixel fields at any stride, in either fill order and pixel
// order, read into and written from canonical lines. One template serves every data class; lines
// that already have the canonical layout are copied whole, and values on whole strides are stored
// whole.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "xserver/xie/flo/band_format.h"

namespace xserver::xie {

enum class BitOrder : uint8_t { LSFirst = 1, MSFirst = 2 };

// The layout of one band's scanlines.
struct UncompressedLayout {
  BitOrder fill = BitOrder::MSFirst;
  BitOrder pixel = BitOrder::MSFirst;
  uint32_t stride = 0;  // bits from one pixel to the next
  uint32_t depth = 0;   // bits of each pixel's value
  uint32_t leftPad = 0;
  uint32_t width = 0;
};

// A field of `depth` bits at stream bit `bit`, by the placement rule: the pixel order says which end
// of the value comes first, the fill order where the free bits of a byte lie.
uint32_t ReadField(const uint8_t* data, uint64_t bit, uint32_t depth, BitOrder pixel, BitOrder fill);
// ORs the field into bytes that are zero where it goes.
void WriteField(uint8_t* data, uint64_t bit, uint32_t depth, uint32_t value, BitOrder pixel, BitOrder fill);

// Canonical lines by data class: a bit line holds pixel i in bit 7 - (i mod 8) of byte i / 8;
// byte, pair and quad lines are arrays of 8-, 16- and 32-bit values.
template <DataClass kClass>
struct CanonicalLine;

template <>
struct CanonicalLine<DataClass::Bit> {
  static uint32_t Get(const uint8_t* line, uint32_t i) { return (line[i / 8] >> (7 - i % 8)) & 1; }
  static void Set(uint8_t* line, uint32_t i, uint32_t value) {
    const auto bit = static_cast<uint8_t>(0x80 >> (i % 8));
    line[i / 8] = static_cast<uint8_t>(value ? line[i / 8] | bit : line[i / 8] & ~bit);
  }
  static constexpr uint32_t kBytes = 0;  // not whole bytes
};

template <class T>
struct WholeValues {
  static uint32_t Get(const uint8_t* line, uint32_t i) {
    T value;
    std::memcpy(&value, line + size_t{i} * sizeof(T), sizeof(T));
    return value;
  }
  static void Set(uint8_t* line, uint32_t i, uint32_t value) {
    const T narrowed = static_cast<T>(value);
    std::memcpy(line + size_t{i} * sizeof(T), &narrowed, sizeof(T));
  }
  static constexpr uint32_t kBytes = sizeof(T);
};

template <>
struct CanonicalLine<DataClass::Byte> : WholeValues<uint8_t> {};
template <>
struct CanonicalLine<DataClass::Pair> : WholeValues<uint16_t> {};
template <>
struct CanonicalLine<DataClass::Quad> : WholeValues<uint32_t> {};

// Byte, pair and quad values on whole strides of their width are stored whole: a byte as it is
// (a value of fewer bits sits in its low bits, whatever the fill order), pairs and quads least
// significant byte first with fill order MSFirst, most significant first with LSFirst; the pixel
// order is not read.
template <DataClass kClass>
bool StoredWhole(const UncompressedLayout& layout) {
  constexpr uint32_t bits = CanonicalLine<kClass>::kBytes * 8;
  return bits >= 8 && layout.stride % bits == 0 && layout.leftPad % bits == 0;
}

inline uint32_t ReadWhole(const uint8_t* at, uint32_t bytes, BitOrder fill) {
  uint32_t value = 0;
  for (uint32_t k = 0; k < bytes; ++k) {
    const uint32_t byte = at[fill == BitOrder::MSFirst ? bytes - 1 - k : k];
    value = value << 8 | byte;
  }
  return value;
}

inline void WriteWhole(uint8_t* at, uint32_t bytes, uint32_t value, BitOrder fill) {
  for (uint32_t k = 0; k < bytes; ++k) {
    const auto byte = static_cast<uint8_t>(value >> (8 * k));
    at[fill == BitOrder::MSFirst ? k : bytes - 1 - k] = byte;
  }
}

// Each byte with its bit order reversed: bit lines of fill order LSFirst.
extern const std::array<uint8_t, 256> reversedBits;

// Scanlines that start on a byte and have exactly the canonical line's layout, or a bit line's with every byte
// reversed, are copied whole: bits of stride 1, bytes of stride 8, and pairs and quads of their own stride least
// significant byte first (fill order MSFirst) where the machine holds them so.
template <DataClass kClass>
bool CopiedWhole(const UncompressedLayout& layout, uint64_t first) {
  constexpr uint32_t bytes = CanonicalLine<kClass>::kBytes;
  if (first % 8 != 0) return false;
  if constexpr (kClass == DataClass::Bit) return layout.stride == 1;
  if (layout.stride != bytes * 8) return false;
  return bytes == 1 || (layout.fill == BitOrder::MSFirst && std::endian::native == std::endian::little);
}

// The bytes of a bit line with its pixels from `width` on cleared, reversed for fill order LSFirst.
inline void CopyBitBytes(const uint8_t* from, uint8_t* to, uint32_t width, BitOrder fill, bool fromCanonical) {
  const uint32_t bytes = (width + 7) / 8;
  const auto lastMask = static_cast<uint8_t>(width % 8 ? 0xFF << (8 - width % 8) : 0xFF);
  for (uint32_t k = 0; k < bytes; ++k) {
    const uint8_t mask = k + 1 == bytes ? lastMask : 0xFF;
    const uint8_t byte = from[k];
    if (fill == BitOrder::MSFirst)
      to[k] = static_cast<uint8_t>(byte & mask);
    else if (fromCanonical)
      to[k] = reversedBits[byte & mask];
    else
      to[k] = static_cast<uint8_t>(reversedBits[byte] & mask);
  }
}

// Reads the scanline whose first bit is `startBit` bits into `source` into a canonical line.
template <DataClass kClass>
void UnpackUncompressedLine(const uint8_t* source, uint64_t startBit, const UncompressedLayout& layout, uint8_t* line) {
  using Line = CanonicalLine<kClass>;
  const uint64_t first = startBit + layout.leftPad;
  if (CopiedWhole<kClass>(layout, first)) {
    if constexpr (kClass == DataClass::Bit)
      CopyBitBytes(source + first / 8, line, layout.width, layout.fill, false);
    else
      std::memcpy(line, source + first / 8, size_t{layout.width} * Line::kBytes);
    return;
  }
  if (StoredWhole<kClass>(layout) && first % 8 == 0) {
    for (uint32_t i = 0; i < layout.width; ++i)
      Line::Set(line, i, ReadWhole(source + (first + uint64_t{i} * layout.stride) / 8, Line::kBytes, layout.fill));
    return;
  }
  for (uint32_t i = 0; i < layout.width; ++i)
    Line::Set(line, i, ReadField(source, first + uint64_t{i} * layout.stride, layout.depth, layout.pixel, layout.fill));
}

// Writes a canonical line as the scanline that starts `startBit` bits into `destination`, whose
// bytes from there on are zero.
template <DataClass kClass>
void PackUncompressedLine(const uint8_t* line, uint8_t* destination, uint64_t startBit,
                          const UncompressedLayout& layout) {
  using Line = CanonicalLine<kClass>;
  if (CopiedWhole<kClass>(layout, startBit)) {
    if constexpr (kClass == DataClass::Bit)
      CopyBitBytes(line, destination + startBit / 8, layout.width, layout.fill, true);
    else
      std::memcpy(destination + startBit / 8, line, size_t{layout.width} * Line::kBytes);
    return;
  }
  if (StoredWhole<kClass>(layout) && startBit % 8 == 0) {
    for (uint32_t i = 0; i < layout.width; ++i)
      WriteWhole(destination + (startBit + uint64_t{i} * layout.stride) / 8, Line::kBytes, Line::Get(line, i),
                 layout.fill);
    return;
  }
  for (uint32_t i = 0; i < layout.width; ++i)
    WriteField(destination, startBit + uint64_t{i} * layout.stride, layout.depth, Line::Get(line, i), layout.pixel,
               layout.fill);
}

using UnpackProc = void (*)(const uint8_t*, uint64_t, const UncompressedLayout&, uint8_t*);
using PackProc = void (*)(const uint8_t*, uint8_t*, uint64_t, const UncompressedLayout&);

// The kernels of a class; null for a class that is not pixels.
UnpackProc UnpackerOf(DataClass dataClass);
PackProc PackerOf(DataClass dataClass);

}  // namespace xserver::xie

namespace xserver::xie {

// A value of a canonical line of any pixel class.
uint32_t PixelOf(DataClass dataClass, const uint8_t* line, uint32_t i);
void SetPixel(DataClass dataClass, uint8_t* line, uint32_t i, uint32_t value);

// Three bands interleaved by pixel: each pixel's stride holds the three fields in band order.
struct TripleLayout {
  BitOrder fill = BitOrder::MSFirst;
  BitOrder pixel = BitOrder::MSFirst;
  uint32_t stride = 0;
  uint32_t leftPad = 0;
  uint32_t width = 0;
  std::array<uint32_t, 3> depth{};     // in band order
  std::array<DataClass, 3> classes{};  // of the canonical lines, in band order
};

// A band of bits of a triple is read as a byte per pixel into a line of width + 7 bytes and packed into its bit
// line afterwards, and expanded into such a line before it is written. The element makes the lines when it starts
// and frees them when it is reset.
struct BitBandBuffers {
  std::array<std::vector<uint8_t>, 3> bytes;  // in band order, empty for a band that is not of bits

  // False when memory runs out.
  bool Make(const TripleLayout& layout);
  void Free() { bytes = {}; }
  std::array<uint8_t*, 3> Lines() { return {bytes[0].data(), bytes[1].data(), bytes[2].data()}; }
};

// How field k of a triple's pixels is read, chosen once for the layout. The fast cases, on byte
// strides and left pads, read the field at `byteOffset` of every pixel, stepping `byteStep` bytes;
// the others go through the general unpacker.
struct UnpackRecord;
using BandFieldProc = void (*)(const uint8_t* source, uint8_t* destination, uint32_t width, const UnpackRecord& record);
struct UnpackRecord {
  BandFieldProc kernel = nullptr;  // the fast kernel; none when `general` is set
  uint32_t byteStep = 0;           // S / 8
  uint8_t byteOffset = 0;          // of the field from the first pixel's byte, left pad included
  uint8_t mask = 0;                // the field's bits in its byte; for 16-bit fields, unused
  uint8_t shift = 0;               // down to bit 0; for 16-bit fields, that of the first byte
  uint8_t bandIndex = 0;           // the canonical band that the field fills
  uint8_t leftPad = 0;
  uint8_t general = 0;  // the layout has no fast case
};

// Unpacks a scanline bit by bit: each field in order at p, p + d0, p + d0 + d1, then p advances by
// the stride. `out` takes a byte per pixel for a field of at most 8 bits, a 16-bit value otherwise.
using GeneralTripleProc = void (*)(const uint8_t* source, uint64_t startBit, const TripleLayout& layout,
                                   const std::array<uint8_t*, 3>& out);

struct TripleUnpacker {
  std::array<UnpackRecord, 3> record{};  // in field order
  GeneralTripleProc unpackGeneral = nullptr;
};

// The records and the general unpacker for a layout; the element sets each record's band index.
TripleUnpacker ChooseTripleUnpacker(const TripleLayout& layout);

// `lines` are the canonical lines in field order; `bits` are the byte lines of the fields of one bit.
void UnpackTripleLine(const uint8_t* source, uint64_t startBit, const TripleLayout& layout,
                      const TripleUnpacker& unpacker, const std::array<uint8_t*, 3>& lines,
                      const std::array<uint8_t*, 3>& bits);
void PackTripleLine(const std::array<const uint8_t*, 3>& lines, uint8_t* destination, uint64_t startBit,
                    const TripleLayout& layout, const std::array<uint8_t*, 3>& bits);

}  // namespace xserver::xie
