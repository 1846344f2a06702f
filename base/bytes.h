// The names for raw bytes and their order, and the views between bytes and text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace base {

using ByteSpan = std::span<const uint8_t>;
using ByteVector = std::vector<uint8_t>;

enum class ByteOrder : uint8_t { Little, Big };

// Every machine that the suite runs on is little-endian, so big-endian data is what needs swapping.
static_assert(std::endian::native == std::endian::little);

constexpr uint8_t SwapBytes(uint8_t value) { return value; }
constexpr uint16_t SwapBytes(uint16_t value) { return __builtin_bswap16(value); }
constexpr uint32_t SwapBytes(uint32_t value) { return __builtin_bswap32(value); }
constexpr uint64_t SwapBytes(uint64_t value) { return __builtin_bswap64(value); }

inline ByteSpan AsBytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }
inline std::string_view AsText(ByteSpan bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

}  // namespace base
