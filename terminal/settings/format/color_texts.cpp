/*
 * Turns a session's colours into comma-separated decimal numbers and back. ParsePaletteValues and
 * ParseAttributePairs keep whatever usable beginning a text has; ParsePalette and
 * ParseAttributeColors build on them and give nothing unless all 16 entries came out.
 * ReadColorScheme uses the lenient pair, so a scheme whose texts break off still shows how far it
 * got. Its older attribute texts pass through RemapColorIndexText before they are parsed.
 */
#include "terminal/settings/format/color_texts.h"

#include <algorithm>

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

std::vector<std::uint32_t> ParsePaletteValues(std::string_view text) {
  std::vector<std::uint32_t> values;
  for (const int number : ParseNumbers(text)) {
    if (values.size() == kStoredColorCount) break;
    // A negative number wraps before it is masked: -1 becomes 0xFFFFFFFF and is kept as 0xFFFFFF.
    values.push_back(static_cast<std::uint32_t>(number) & kColorBits);
  }
  return values;
}

std::vector<StoredColorPair> ParseAttributePairs(std::string_view text) {
  const std::vector<int> numbers = ParseNumbers(text);
  std::vector<StoredColorPair> pairs;
  // Starting at 1 passes over the version, and a background without a foreground is dropped:
  // "2,0,7,4" gives the one pair {0, 7}.
  for (size_t at = 1; at + 1 < numbers.size() && pairs.size() < kStoredColorCount; at += 2) {
    const StoredColorPair pair{numbers[at], numbers[at + 1]};
    // Stops rather than skips, because a pair's place in the list matters and later pairs would
    // move up by one.
    if (!IsColorNumber(pair.background) || !IsColorNumber(pair.foreground)) break;
    pairs.push_back(pair);
  }
  return pairs;
}

std::optional<StoredPalette> ParsePalette(std::string_view text) {
  const std::vector<std::uint32_t> values = ParsePaletteValues(text);
  if (values.size() < kStoredColorCount) return std::nullopt;
  StoredPalette palette;
  // The parser stops at 16 values, so exactly 16 are here and the copy cannot run past the array.
  std::ranges::copy(values, palette.begin());
  return palette;
}

std::optional<StoredAttributeColors> ParseAttributeColors(std::string_view text) {
  const std::vector<StoredColorPair> pairs = ParseAttributePairs(text);
  if (pairs.size() < kStoredColorCount) return std::nullopt;
  StoredAttributeColors colors;
  std::ranges::copy(pairs, colors.begin());
  return colors;
}

StoredAttributeOptions ParseAttributeOptions(std::string_view text) {
  // Splitting at commas alone keeps an empty field in its place: "2,,0" gives blink on, underline
  // off and bold on.
  std::vector<std::string_view> fields = base::Split(text, ',');
  for (std::string_view& field : fields) field = base::TrimLeft(field, kBlanks);
  // A field that is missing or blank counts as on; one whose number is 0 is off.
  const auto option = [&](size_t index) {
    return index >= fields.size() || fields[index].empty() || ParseSignedDecimal(fields[index]) != 0;
  };
  const int version = fields.empty() || fields[0].empty() ? -1 : ParseSignedDecimal(fields[0]);
  if (version < 0 || version > kOptionsVersion) return {};
  // An option that the version did not have yet gets its default: "1,0" gives blink off, underline
  // on and bold off.
  return {option(1), version < 1 || option(2), version == kOptionsVersion && option(3)};
}

std::string RemapColorIndexText(std::string_view text) {
  // Today's number of each older one-digit colour number.
  constexpr std::string_view kToday = "0124563879";
  // The version number comes first and keeps its value.
  constexpr size_t kFirstColor = 2;
  const auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  std::string today(text);
  // One digit replaces another, so both texts keep the same positions: "1,3,12,8" becomes
  // "1,4,12,7". Starting at 2 also keeps `at - 1` inside the text.
  for (size_t at = kFirstColor; at < text.size(); ++at) {
    // Numbers of two digits, 10 to 15, were the same then.
    if (isDigit(at) && !isDigit(at - 1) && !isDigit(at + 1)) today[at] = kToday[static_cast<size_t>(text[at] - '0')];
  }
  return today;
}

ColorScheme ReadColorScheme(const std::function<std::string(const char* section)>& read,
                            const StoredPalette& defaultPalette) {
  ColorScheme scheme;
  std::string attributeText = read(kSchemeAttributesSection);
  if (attributeText.empty()) attributeText = RemapColorIndexText(read(kOlderSchemeAttributesSection));
  scheme.attributes = ParseAttributePairs(attributeText);
  if (scheme.attributes.size() < kStoredColorCount) return scheme;
  // With only an older palette text the default colours stand in; with neither text the palette
  // stays empty and the next check ends the reading.
  const std::string paletteText = read(kSchemePalettesSection);
  if (!paletteText.empty())
    scheme.palette = ParsePaletteValues(paletteText);
  else if (!read(kOlderSchemePalettesSection).empty())
    scheme.palette.assign(defaultPalette.begin(), defaultPalette.end());
  if (scheme.palette.size() < kStoredColorCount) return scheme;
  std::string options = read(kSchemeOptionsSection);
  // Read as version 1, the default text means blink and underline on and bold off.
  if (options.empty()) options = kSchemeDefaultOptions;
  scheme.options = ParseAttributeOptions(options);
  scheme.complete = true;
  return scheme;
}

}  // namespace terminal
