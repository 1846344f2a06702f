// The lowest set bit of a word, found a byte at a time through a table of the 256 byte values.
#pragma once

#include <array>
#include <cstdint>

namespace xserver {

// By byte value: the 1-based index of its lowest set bit, 0 for 0.
inline constexpr std::array<uint8_t, 256> kLowestBitOfByte = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned value = 1; value < table.size(); ++value) {
    uint8_t index = 1;
    while (!(value & (1u << (index - 1)))) ++index;
    table[value] = index;
  }
  return table;
}();

// The 1-based index of the lowest set bit, 0 for 0.
constexpr int LowestBitIndex(uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (const uint8_t byte = static_cast<uint8_t>(word >> shift)) return shift + kLowestBitOfByte[byte];
  }
  return 0;
}

}  // namespace xserver
