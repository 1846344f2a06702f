// What both directions of the JPEG codec know of a stream: its markers, tables and the geometry of its one scan.
#pragma once

#include <array>
#include <optional>

#include "base/byte_reader.h"

namespace xserver::codecs::jpeg {

inline constexpr unsigned kBlockSide = 8;
inline constexpr unsigned kBlockSize = kBlockSide * kBlockSide;
inline constexpr unsigned kPrecision = 8;
inline constexpr int kLevelShift = 128;
inline constexpr unsigned kTableSlots = 4;
inline constexpr unsigned kMaxComponents = 4;
inline constexpr unsigned kLongestCode = 16;
inline constexpr unsigned kSymbolCount = 256;
inline constexpr uint8_t kEndOfBlock = 0x00;
inline constexpr uint8_t kSixteenZeros = 0xF0;
inline constexpr uint8_t kAcTableClass = 0x10;
inline constexpr uint8_t kMarkerPrefix = 0xFF;
inline constexpr std::string_view kJfifIdentifier{"JFIF\0", 5};
inline constexpr uint8_t kJfifMajorVersion = 1;

enum class Marker : uint8_t {
  Tem = 0x01,
  Sof0 = 0xC0,
  Sof1 = 0xC1,
  Dht = 0xC4,
  Dac = 0xCC,
  Sof15 = 0xCF,
  Rst0 = 0xD0,
  Rst7 = 0xD7,
  Soi = 0xD8,
  Eoi = 0xD9,
  Sos = 0xDA,
  Dqt = 0xDB,
  Dri = 0xDD,
  App0 = 0xE0,
};

constexpr bool IsRestart(Marker marker) { return marker >= Marker::Rst0 && marker <= Marker::Rst7; }

constexpr uint8_t HighNibble(uint8_t byte) { return byte >> 4; }
constexpr uint8_t LowNibble(uint8_t byte) { return byte & 0x0F; }
constexpr uint8_t Nibbles(unsigned high, unsigned low) { return static_cast<uint8_t>(high << 4 | low); }

// The row-by-row position of each coefficient in zig-zag order.
inline constexpr uint8_t kZigZag[kBlockSize] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

using Block = std::array<int32_t, kBlockSize>;        // row by row
using QuantTable = std::array<uint16_t, kBlockSize>;  // in zig-zag order

struct HuffmanTable {
  std::array<uint8_t, kLongestCode> counts{};
  base::ByteVector symbols;
};

// Reads the counts and their symbols.
std::optional<HuffmanTable> ReadHuffmanTable(base::ByteReader& in);

constexpr uint32_t DivideUp(uint32_t value, uint32_t divisor) { return (value + divisor - 1) / divisor; }

struct Component {
  uint8_t id = 0;
  uint8_t h = 1;
  uint8_t v = 1;
  uint8_t quantSlot = 0;
  uint8_t dcSlot = 0;
  uint8_t acSlot = 0;
};

struct Frame {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Component> components;
  std::array<std::optional<QuantTable>, kTableSlots> quantTables;
  std::array<std::optional<HuffmanTable>, kTableSlots> dcTables;
  std::array<std::optional<HuffmanTable>, kTableSlots> acTables;

  // Derived by LayOut.
  unsigned hMax = 1;
  unsigned vMax = 1;
  uint32_t mcusPerRow = 0;
  uint32_t mcuRows = 0;

  // False for sampling factors that cannot be coded.
  [[nodiscard]] bool LayOut();
  // Whether an MCU of the scan's components holds at most the 10 blocks that an MCU can have; a scan of one
  // component has one block an MCU.
  bool ScanFits(std::span<const size_t> scan) const;
  // A scan of one component is not interleaved: it is coded block by block, v block rows of it an MCU row.
  bool Interleaved(std::span<const size_t> scan) const { return scan.size() > 1; }
  uint32_t ComponentWidth(const Component& component) const { return DivideUp(width * component.h, hMax); }
  uint32_t ComponentHeight(const Component& component) const { return DivideUp(height * component.v, vMax); }
  // Whether every component's factors divide the maxima, as resampling between the sizes needs.
  bool HasWholeRatios() const;

  size_t Pitch(unsigned h) const { return size_t{mcusPerRow} * h * kBlockSide; }
};

// One MCU row of one component, as wide as its whole MCUs.
struct SampleRows {
  SampleRows() = default;
  SampleRows(size_t pitch, unsigned count) : pitch(pitch), count(count), samples(pitch * count) {}

  uint8_t* Row(size_t index) { return samples.data() + index * pitch; }
  const uint8_t* Row(size_t index) const { return samples.data() + index * pitch; }

  size_t pitch = 0;
  unsigned count = 0;
  base::ByteVector samples;
};

}  // namespace xserver::codecs::jpeg
