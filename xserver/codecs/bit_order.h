// Conversion between the two orders of the bits in a byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace xserver::codecs {

inline constexpr auto kReversedBits = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned value = 1; value < table.size(); ++value)
    table[value] = static_cast<uint8_t>(table[value >> 1] >> 1 | (value & 1) << 7);
  return table;
}();

inline void ReverseBits(std::span<uint8_t> bytes) {
  for (uint8_t& byte : bytes) byte = kReversedBits[byte];
}

}  // namespace xserver::codecs
