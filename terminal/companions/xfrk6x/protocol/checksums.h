// The cyclic redundancy checks of the transfer protocols. Each takes the value so far.
#pragma once

#include <cstdint>
#include <string_view>

namespace terminal::xfer {

// Polynomial 0x1021, most significant bit first.
std::uint16_t CrcXmodem(std::string_view bytes, std::uint16_t crc = 0);
// The same polynomial, least significant bit first.
std::uint16_t CrcKermit(std::string_view bytes, std::uint16_t crc = 0);
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace terminal::xfer
