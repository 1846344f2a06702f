// The characters of a string in a font drawn through Windows fonts: which of them exist, how far they advance, and
// the bytes that the Windows fonts take for them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "xserver/core/protocol/types.h"
#include "xserver/core/records/gc.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

// The characters that a string shows, each with its metrics: the output of `gdiGetGlyphs`.
struct TextGlyphs {
  std::vector<uint16_t> characters;  // the row in the high byte
  std::vector<const CharMetrics*> metrics;
  int width = 0;

  size_t Count() const { return characters.size(); }
};

// The metrics entry of a character that exists, or null.
const CharMetrics* gdiExistingCharacter(const FontRec& font, unsigned row, unsigned column);

// Every glyph starts at its own origin and keeps inside its cell, so that a Windows font made from the font advances
// and draws each character as the X font does; and the drawable needs no mask for the client clip.
bool gdiTextFastPath(const FontRec& font, const DrawableRec& drawable, const GCRec& gc);

// The glyphs reach left of their origins or beyond their cells, so each is placed by its own left bearing.
bool gdiNeedsCharacterPlacement(const FontInfo& info);

// Removes the characters without a glyph, in place and keeping the order, from the text of a single-row font, and
// gives how many are left. A missing character is replaced by the default character where that exists.
size_t gdiSqueezeText8(const FontRec& font, std::span<uint8_t> characters);

// The width of 8-bit text in a single-row font; a missing character counts as the default character.
int gdiTextWidth8(const FontRec& font, std::span<const uint8_t> characters);

// Looks up the characters of the text in the given encoding: a missing one becomes the default character when that
// exists, and is dropped otherwise. Gives the total width.
int gdiGetGlyphs(const FontRec& font, std::span<const uint8_t> text, FontEncoding encoding, TextGlyphs& out);

// The columns of 16-bit text for a font of a single row. A character of another row does not exist in it, and is
// given the default character, or dropped when the font has none.
std::vector<uint8_t> gdiLowBytes16(const FontRec& font, std::span<const Char2B> text);

// The Shift-JIS bytes, two for each character, of JIS characters.
std::string gdiJisToSjisText(std::span<const uint16_t> characters);

}  // namespace xserver
