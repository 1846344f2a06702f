#include "terminal/settings/format/color_texts.h"

#include "base/text.h"
#include "terminal/common/text.h"

namespace terminal {
namespace {

constexpr std::uint32_t kColorBits = 0xFFFFFF;
// What may stand before a number.
constexpr std::string_view kBlanks = " \t";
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
  std::vector<std::string_view> fields = base::Split(text, ',');
  for (std::string_view& field : fields) field = base::TrimLeft(field, kBlanks);
  const auto option = [&](size_t index) {
    return index >= fields.size() || fields[index].empty() || ParseSignedDecimal(fields[index]) != 0;
  };
  const int version = fields.empty() || fields[0].empty() ? -1 : ParseSignedDecimal(fields[0]);
  if (version < 0 || version > kOptionsVersion) return {};
  return {option(1), version < 1 || option(2), version == kOptionsVersion && option(3)};
}

std::string RemapColorIndexText(std::string_view text) {
  // Today's number of each older one-digit colour number.
  constexpr std::string_view kToday = "0124563879";
  // The version number comes first and keeps its value.
  constexpr size_t kFirstColor = 2;
  const auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  std::string today(text);
  for (size_t at = kFirstColor; at < text.size(); ++at) {
    // Numbers of two digits, 10 to 15, were the same then.
    if (isDigit(at) && !isDigit(at - 1) && !isDigit(at + 1)) today[at] = kToday[static_cast<size_t>(text[at] - '0')];
  }
  return today;
}

std::optional<ColorScheme> ReadColorScheme(const std::function<std::string(const char* section)>& read,
                                           const StoredPalette& defaultPalette) {
  std::string attributeText = read(kSchemeAttributesSection);
  if (attributeText.empty()) attributeText = RemapColorIndexText(read(kOlderSchemeAttributesSection));
  const auto attributes = ParseAttributeColors(attributeText);
  if (!attributes) return std::nullopt;
  const std::string paletteText = read(kSchemePalettesSection);
  std::optional<StoredPalette> palette;
  if (!paletteText.empty())
    palette = ParsePalette(paletteText);
  else if (!read(kOlderSchemePalettesSection).empty())
    palette = defaultPalette;
  if (!palette) return std::nullopt;
  std::string options = read(kSchemeOptionsSection);
  if (options.empty()) options = kSchemeDefaultOptions;
  return ColorScheme{*attributes, *palette, ParseAttributeOptions(options)};
}

}  // namespace terminal
