// One cell of the display: a character byte and the attribute word that says how to read and show it.
#pragma once

#include <cstdint>

namespace terminal {

using CellAttributes = uint16_t;

namespace attribute {
inline constexpr CellAttributes kBlink = 0x01;
inline constexpr CellAttributes kReverse = 0x02;
inline constexpr CellAttributes kUnderline = 0x04;
inline constexpr CellAttributes kBold = 0x08;
inline constexpr CellAttributes kVideo = kBlink | kReverse | kUnderline | kBold;
inline constexpr CellAttributes kProtected = 0x10;
inline constexpr CellAttributes kClass = 0xE0;

// The upper byte in the attribute colour model.
inline constexpr CellAttributes kInvisible = 0x100;
inline constexpr CellAttributes kDim = 0x200;

// The upper byte in the ANSI colour model, with reverse video already applied. A cell with neither
// colours nor the reverse bit has the screen's default colours.
inline constexpr CellAttributes kColors = 0xFF00;
inline constexpr int kForegroundShift = 8;
inline constexpr int kBackgroundShift = 12;
}  // namespace attribute

// How the character byte of a cell is read.
enum class CellClass : CellAttributes {
  Host = 0x00,         // in the host character set
  Latin1 = 0x20,       // in Windows Latin 1: national and supplemental characters
  Graphics = 0x40,     // below 0x20 special graphics, to 0x7E technical, from 0xA0 the soft font
  Katakana = 0x60,     // in the local code page
  Control = 0x80,      // the picture of a control character
  FieldMarker = 0xA0,  // a blank that starts an attribute field
  LeadHalf = 0xC0,     // the two bytes of a double-byte character in the local code page
  TrailHalf = 0xE0,
};

// The special graphics characters are stored less this code.
inline constexpr uint8_t kFirstSpecialGraphic = 0x5F;
inline constexpr uint8_t kFirstSoftGlyph = 0xA0;

struct Cell {
  uint8_t character = 0;  // 0 where nothing has been written since the cell was erased
  CellAttributes attributes = 0;

  CellClass Class() const { return static_cast<CellClass>(attributes & attribute::kClass); }
  bool IsProtected() const { return (attributes & attribute::kProtected) != 0; }
  bool IsSoftGlyph() const { return Class() == CellClass::Graphics && character >= kFirstSoftGlyph; }
  bool operator==(const Cell&) const = default;
};

constexpr Cell MakeCell(int character, CellClass cellClass, int rendition = 0) {
  return {static_cast<uint8_t>(character), static_cast<CellAttributes>(static_cast<int>(cellClass) | rendition)};
}

enum class LineSize : uint8_t { Single = 0, DoubleTop = 0x08, DoubleBottom = 0x10, DoubleWidth = 0x20 };

constexpr int HalveIfDoubleWidth(LineSize size, int column) { return size == LineSize::Single ? column : column / 2; }

}  // namespace terminal
