// The colours of a session as three texts of comma-separated numbers, the form in which colour sections, colour schemes
// and the session's own settings keep them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

inline constexpr size_t kStoredColorCount = 16;

using StoredPalette = std::array<std::uint32_t, kStoredColorCount>;  // 0x00BBGGRR

struct StoredColorPair {
  int background;
  int foreground;
  bool operator==(const StoredColorPair&) const = default;
};
using StoredAttributeColors = std::array<StoredColorPair, kStoredColorCount>;

struct StoredAttributeOptions {
  bool blink = true;
  bool underline = true;
  bool bold = false;
  bool operator==(const StoredAttributeOptions&) const = default;
};

std::string PaletteText(const StoredPalette& palette);
// The version comes first: 1 in documents, 2 in settings.
std::string AttributeColorsText(const StoredAttributeColors& colors, int version);
std::string AttributeOptionsText(const StoredAttributeOptions& options);

std::optional<StoredPalette> ParsePalette(std::string_view text);
std::optional<StoredAttributeColors> ParseAttributeColors(std::string_view text);
StoredAttributeOptions ParseAttributeOptions(std::string_view text);

}  // namespace terminal
