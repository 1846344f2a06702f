// The room that a text takes, as the QueryTextExtents request defines it.
#pragma once

#include <cstdint>
#include <span>

#include "xserver/fonts/record/font.h"

namespace xserver {

struct TextExtents {
  DrawDirection drawDirection = DrawDirection::LeftToRight;
  int16_t fontAscent = 0;
  int16_t fontDescent = 0;
  int16_t overallAscent = 0;
  int16_t overallDescent = 0;
  int32_t overallWidth = 0;
  int32_t overallLeft = 0;
  int32_t overallRight = 0;
};

// The extents of the bitmap boxes of glyphs that were already looked up.
TextExtents QueryGlyphExtents(const FontRec& font, std::span<const GlyphRec* const> glyphs);

// The ink extents of 16-bit text (row byte first). A missing character counts as the default character.
TextExtents QueryTextExtents(const FontRec& font, std::span<const uint8_t> text);

}  // namespace xserver
