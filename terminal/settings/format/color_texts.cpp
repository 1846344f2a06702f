#include "terminal/settings/format/color_texts.h"

#include "base/text.h"
#include "terminal/common/text.h"

namespace terminal {
namespace {

constexpr std::uint32_t kColorBits = 0xFFFFFF;
// Version 0 had only the blink option, version 1 added underline and version 2 bold.
constexpr int kOptionsVersion = 2;

std::vector<int> ParseNumbers(std::string_view text) {
  std::vector<int> numbers;
  for (const std::string_view field : base::SplitWords(text, ", \t")) numbers.push_back(ParseSignedDecimal(field));
  return numbers;
}

bool IsColorNumber(int number) { return number >= 0 && number < static_cast<int>(kStoredColorCount); }

}  // namespace

std::string PaletteText(const StoredPalette& palette) {
  std::string text;
  for (const std::uint32_t color : palette) text += (text.empty() ? "" : ",") + std::to_string(color & kColorBits);
  return text;
}

std::string AttributeColorsText(const StoredAttributeColors& colors, int version) {
  std::string text = std::to_string(version);
  for (const StoredColorPair& pair : colors) text += base::Format(",%d,%d", pair.background, pair.foreground);
  return text;
}

std::string AttributeOptionsText(const StoredAttributeOptions& options) {
  return base::Format("%d,%d,%d,%d", kOptionsVersion, options.blink, options.underline, options.bold);
}

std::optional<StoredPalette> ParsePalette(std::string_view text) {
  const std::vector<int> numbers = ParseNumbers(text);
  if (numbers.size() < kStoredColorCount) return std::nullopt;
  StoredPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint32_t>(numbers[i]) & kColorBits;
  return palette;
}

std::optional<StoredAttributeColors> ParseAttributeColors(std::string_view text) {
  const std::vector<int> numbers = ParseNumbers(text);
  if (numbers.size() < 1 + 2 * kStoredColorCount) return std::nullopt;
  StoredAttributeColors colors;
  for (size_t i = 0; i < colors.size(); ++i) {
    colors[i] = {numbers[1 + 2 * i], numbers[2 + 2 * i]};
    if (!IsColorNumber(colors[i].background) || !IsColorNumber(colors[i].foreground)) return std::nullopt;
  }
  return colors;
}

StoredAttributeOptions ParseAttributeOptions(std::string_view text) {
  const std::vector<std::string_view> fields = base::Split(text, ',');
  const auto option = [&](size_t index) {
    return index >= fields.size() || fields[index].empty() || ParseSignedDecimal(fields[index]) != 0;
  };
  const int version = fields.empty() || fields[0].empty() ? -1 : ParseSignedDecimal(fields[0]);
  if (version < 0 || version > kOptionsVersion) return {};
  return {option(1), version < 1 || option(2), version == kOptionsVersion && option(3)};
}

}  // namespace terminal
