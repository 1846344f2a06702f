// The bytes of a font file, unpacked when its name says that it is compressed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xserver {

inline constexpr std::string_view kCompressedSuffix = ".Z";

// The name of the file that a compressed file holds; any other name as it is.
constexpr std::string_view WithoutCompressedSuffix(std::string_view name) {
  if (name.size() > kCompressedSuffix.size() && name.ends_with(kCompressedSuffix))
    name.remove_suffix(kCompressedSuffix.size());
  return name;
}

// None when the file cannot be read, is unreasonably large, or is named ".Z" without being compressed.
std::optional<std::vector<uint8_t>> ReadFontFile(const std::string& path);

}  // namespace xserver
