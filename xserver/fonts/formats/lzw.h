// The decoder for files packed by the UNIX compress program (".Z").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace xserver {

// None when the header is not that of a packed file. A corrupt stream, or `maxSize` bytes of output, ends the data.
std::optional<std::vector<uint8_t>> DecompressLzw(std::span<const uint8_t> packed, size_t maxSize);

}  // namespace xserver
