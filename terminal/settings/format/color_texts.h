// The colours of a session as three texts of comma-separated numbers, the form in which colour sections, colour schemes
// and the session's own settings keep them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// As many values as the text holds, up to 16; the pairs stop before one that names no colour.
std::vector<std::uint32_t> ParsePaletteValues(std::string_view text);
std::vector<StoredColorPair> ParseAttributePairs(std::string_view text);
StoredAttributeOptions ParseAttributeOptions(std::string_view text);

// Attribute texts of the older colour schemes numbered the colours 3 to 8 otherwise: 3 is today's 4, 4 is 5, 5 is 6,
// 6 is 3, 7 is 8 and 8 is 7. Gives the text in today's numbering.
std::string RemapColorIndexText(std::string_view text);

// A colour scheme of the profile: each of its texts is one key in several sections.
inline constexpr char kSchemePalettesSection[] = "COLOR_PALETTES_50";
inline constexpr char kSchemeAttributesSection[] = "COLOR_ATTRIBUTES_50";
inline constexpr char kOlderSchemePalettesSection[] = "COLOR_PALETTES";
inline constexpr char kOlderSchemeAttributesSection[] = "COLOR_ATTRIBUTES";
inline constexpr char kSchemeOptionsSection[] = "COLOR_SETTINGS";
// What a scheme without options has.
inline constexpr char kSchemeDefaultOptions[] = "1,1,1";

struct ColorScheme {
  // As far as the texts hold them: the palette is read only once the 16 attribute pairs are complete, the options
  // only once the 16 palette values are.
  std::vector<StoredColorPair> attributes;
  std::vector<std::uint32_t> palette;
  StoredAttributeOptions options;
  bool complete = false;
};
// `read` gives the scheme's text of a section, empty when it has none. An older scheme's palette is not used: it has
// `defaultPalette` instead.
ColorScheme ReadColorScheme(const std::function<std::string(const char* section)>& read,
                            const StoredPalette& defaultPalette);

}  // namespace terminal
