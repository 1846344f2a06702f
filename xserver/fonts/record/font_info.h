// What a client can ask about a font without drawing it: character range, bounds and properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xserver {

// The box and advance of one character, relative to its origin on the baseline.
struct CharMetrics {
  int16_t leftBearing = 0;
  int16_t rightBearing = 0;
  int16_t width = 0;
  int16_t ascent = 0;
  int16_t descent = 0;
  uint16_t attributes = 0;

  int BoxWidth() const { return rightBearing - leftBearing; }
  int BoxHeight() const { return ascent + descent; }
  // The protocol's mark of a character that does not exist.
  bool AllZero() const { return (leftBearing | rightBearing | width | ascent | descent) == 0; }
  // False for a box that is inside out, which only a corrupt font has.
  bool HasValidBox() const { return BoxWidth() >= 0 && BoxHeight() >= 0; }
  // Covers no pixel and does not advance.
  bool Empty() const { return BoxWidth() == 0 && BoxHeight() == 0 && width == 0; }

  bool operator==(const CharMetrics&) const = default;
};

// Names and texts become atoms only when a font reaches a client, so that reading needs no server.
struct FontProperty {
  std::string name;
  int32_t value = 0;
  std::optional<std::string> text;  // set for a string property, which has no `value`

  static FontProperty Integer(std::string_view name, int32_t value) { return {std::string(name), value, {}}; }
  static FontProperty String(std::string_view name, std::string_view text) {
    return {std::string(name), 0, std::string(text)};
  }

  bool operator==(const FontProperty&) const = default;
};

enum class DrawDirection : uint8_t { LeftToRight = 0, RightToLeft = 1 };

inline constexpr int kCharsPerRow = 256;
// In a file each property may point at the same long text, so that without a limit a small file could fill memory.
inline constexpr size_t kMaxFontProperties = 1024;

struct FontInfo {
  uint16_t firstCol = 0;
  uint16_t lastCol = 0;
  uint16_t firstRow = 0;
  uint16_t lastRow = 0;
  uint16_t defaultChar = 0;  // row in the high byte

  bool noOverlap = false;
  bool terminalFont = false;  // every glyph fills the same character cell exactly
  bool constantMetrics = false;
  bool constantWidth = false;
  bool inkInside = false;
  bool inkMetrics = false;  // the inked boxes differ from the bitmap boxes
  bool allExist = false;
  bool cachable = false;
  bool anamorphic = false;
  DrawDirection drawDirection = DrawDirection::LeftToRight;
  int16_t maxOverlap = 0;

  CharMetrics maxBounds;  // of the bitmap boxes: what drawing uses
  CharMetrics minBounds;
  CharMetrics inkMaxBounds;  // of the ink: what clients are told
  CharMetrics inkMinBounds;
  int16_t fontAscent = 0;
  int16_t fontDescent = 0;
  std::vector<FontProperty> properties;

  unsigned ColumnCount() const { return lastCol - firstCol + 1u; }
  unsigned RowCount() const { return lastRow - firstRow + 1u; }
  size_t CellCount() const { return size_t{ColumnCount()} * RowCount(); }
  bool HasValidRange() const {
    return firstCol <= lastCol && lastCol < kCharsPerRow && firstRow <= lastRow && lastRow < kCharsPerRow;
  }
  // The place of a character in tables that run row by row; none outside the font's range.
  std::optional<size_t> CellIndex(unsigned row, unsigned column) const {
    if (row - firstRow >= RowCount() || column - firstCol >= ColumnCount()) return std::nullopt;
    return size_t{row - firstRow} * ColumnCount() + (column - firstCol);
  }

  const FontProperty* FindProperty(std::string_view name) const;
  std::optional<std::string_view> StringProperty(std::string_view name) const;

  bool operator==(const FontInfo&) const = default;
};

// Derives the flags that let drawing take short cuts from the bounds and the maximum overlap.
void ComputeFontAccelerators(FontInfo& info);

// True when padding every glyph to the character cell would turn the font into a terminal font.
bool FontCouldBeTerminal(const FontInfo& info);

}  // namespace xserver
