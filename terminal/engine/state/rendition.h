// The rendition that new characters get, and the attribute word that stands for it in either colour model.
#pragma once

#include <cstdint>

#include "terminal/engine/memory/cell.h"

namespace terminal {

// Colour numbers are in PC order.
inline constexpr uint8_t kAnsiBlack = 0;
inline constexpr uint8_t kAnsiWhite = 7;
inline constexpr uint8_t kBrightColor = 8;

struct ColorPair {
  uint8_t foreground = kAnsiWhite;
  uint8_t background = kAnsiBlack;
  bool operator==(const ColorPair&) const = default;
};

constexpr ColorPair ColorsOf(CellAttributes word) {
  return {static_cast<uint8_t>(word >> attribute::kForegroundShift & 0xF),
          static_cast<uint8_t>(word >> attribute::kBackgroundShift)};
}

constexpr bool HasDefaultColors(CellAttributes word) {
  return (word & (attribute::kColors | attribute::kReverse)) == 0;
}

// Puts colours into an attribute word. A colour that keeps its bright bit takes that bit from the word.
CellAttributes SetColorAttribute(CellAttributes word, int foreground, bool keepForegroundBright, int background,
                                 bool keepBackgroundBright);

struct Rendition {
  CellAttributes flags = 0;  // the video attributes, protected, invisible and dim
  ColorPair colors;

  bool Has(CellAttributes mask) const { return (flags & mask) != 0; }
  void Set(CellAttributes mask, bool on) { flags = static_cast<CellAttributes>(on ? flags | mask : flags & ~mask); }
};

struct ColorModel {
  bool ansi = false;
  ColorPair screen;  // of the cells that have no colours of their own
  ColorPair normal;
  // What reverse video shows in place of the exchanged normal colours.
  ColorPair reverse{kAnsiBlack, kAnsiWhite};

  void Reset(uint8_t screenColor);
  CellAttributes WordOf(const Rendition& rendition) const;
  // Erased cells take on the background colour, but no other attribute.
  CellAttributes EraseWordOf(const Rendition& rendition) const;
  // The cell's word with other video attributes.
  CellAttributes Restyle(CellAttributes word, CellAttributes flags) const;
  // The video attributes and the invisible bit of a cell's word.
  CellAttributes FlagsOf(CellAttributes word) const;
};

}  // namespace terminal
