/*
 * Maps the bytes of a string to the characters a font has, and measures them. A lookup falls back
 * on the font's default character, and a character is dropped when that is missing too. For
 * single-row fonts gdiLowBytes16 comes first, then gdiSqueezeText8, then gdiTextWidth8;
 * gdiGetGlyphs does lookup and measuring in one pass for text in either size. The metrics handed
 * out are pointers into the font's own glyphs, so they are good only as long as those are.
 */
#include "xserver/gdi/text/text_characters.h"

#include <algorithm>

#include "xserver/gdi/desktop_link.h"

namespace xserver {
namespace {

// A character whose entry gives it neither ink nor an advance is not drawn by the Windows font either.
bool HasGlyph(const CharMetrics& metrics) { return metrics.leftBearing < metrics.rightBearing || metrics.width != 0; }

const CharMetrics* DefaultOfSingleRow(const FontRec& font) {
  const unsigned code = font.info.defaultChar;
  // A default character in another row, such as 0x2121, cannot be used in a single-row font.
  if (code / kCharsPerRow != 0) return nullptr;
  const GlyphRec* const glyph = font.GlyphAt(0, code);
  return glyph && HasGlyph(glyph->metrics) ? &glyph->metrics : nullptr;
}

// Whether the Windows font draws every byte of the text as the X font does, so that nothing need be removed.
bool DrawsEveryByte(const FontInfo& info, std::span<const uint8_t> characters) {
  if (info.firstCol != 0 || !info.constantWidth) return false;
  if (info.ColumnCount() == kCharsPerRow) return true;
  // A font of 128 columns has no entry from 0x80 up, so a single such byte sends the text through
  // the filter.
  return info.ColumnCount() == 128 && std::ranges::none_of(characters, [](uint8_t c) { return c > 0x7F; });
}

}  // namespace

// Accepts more than HasGlyph does: an entry with bits, or with any metric other than zero, exists
// here even if it has neither ink width nor advance.
const CharMetrics* gdiExistingCharacter(const FontRec& font, unsigned row, unsigned column) {
  const GlyphRec* const glyph = font.GlyphAt(row, column);
  return glyph && (glyph->bits || !glyph->metrics.AllZero()) ? &glyph->metrics : nullptr;
}

// The bearing tests are the reverse of gdiNeedsCharacterPlacement, so a font that needs placement
// never passes. Keep the two in step.
bool gdiTextFastPath(const FontRec& font, const DrawableRec& drawable, const GCRec& gc) {
  const FontInfo& info = font.info;
  return !font.drawnFromBitmaps && info.minBounds.leftBearing >= 0 && info.inkInside &&
         (!info.constantWidth || info.maxBounds.rightBearing <= info.maxBounds.width) &&
         (drawable.IsWindow() || !gc.HasClientClip());
}

bool gdiNeedsCharacterPlacement(const FontInfo& info) {
  return info.minBounds.leftBearing < 0 || (info.constantWidth && info.maxBounds.width < info.maxBounds.rightBearing);
}

size_t gdiSqueezeText8(const FontRec& font, std::span<uint8_t> characters) {
  const FontInfo& info = font.info;
  if (DrawsEveryByte(info, characters)) return characters.size();
  const bool hasDefault = DefaultOfSingleRow(font) != nullptr;
  size_t kept = 0;
  // `kept` never runs ahead of the character being read, so writing in place is sound. For A, a
  // missing character and B, the result is A, default, B (3), or A, B (2) without a default.
  for (const uint8_t character : characters) {
    const GlyphRec* const glyph = font.GlyphAt(0, character);
    if (glyph && HasGlyph(glyph->metrics)) {
      characters[kept++] = character;
    } else if (hasDefault) {
      characters[kept++] = static_cast<uint8_t>(info.defaultChar);
    }
  }
  return kept;
}

int gdiTextWidth8(const FontRec& font, std::span<const uint8_t> characters) {
  const FontInfo& info = font.info;
  // With every character present and of one width no lookup is needed: 5 characters of width 8
  // give 40.
  if (info.allExist && info.constantWidth) return info.maxBounds.width * static_cast<int>(characters.size());
  const CharMetrics* const fallback = DefaultOfSingleRow(font);
  int width = 0;
  for (const uint8_t character : characters) {
    const GlyphRec* const glyph = font.GlyphAt(0, character);
    if (glyph && HasGlyph(glyph->metrics)) {
      width += glyph->metrics.width;
    } else if (fallback) {
      width += fallback->width;
    }
  }
  return width;
}

int gdiGetGlyphs(const FontRec& font, std::span<const uint8_t> text, FontEncoding encoding, TextGlyphs& out) {
  // `out` may be reused: whatever it held is cleared first.
  out.characters.clear();
  out.metrics.clear();
  out.width = 0;
  const unsigned fallbackCode = font.info.defaultChar;
  const CharMetrics* const fallback =
      gdiExistingCharacter(font, fallbackCode / kCharsPerRow, fallbackCode % kCharsPerRow);
  const auto add = [&](unsigned code) {
    const CharMetrics* metrics = gdiExistingCharacter(font, code / kCharsPerRow, code % kCharsPerRow);
    // The code is replaced along with the metrics, so that entries at the same index in the two
    // vectors describe the same character.
    if (!metrics && fallback) {
      metrics = fallback;
      code = fallbackCode;
    }
    if (!metrics) return;
    out.characters.push_back(static_cast<uint16_t>(code));
    out.metrics.push_back(metrics);
    out.width += metrics->width;
  };

  const size_t size = BytesPerChar(encoding);
  out.characters.reserve(text.size() / size);
  out.metrics.reserve(text.size() / size);
  // A linear 16-bit code counts along the first row, which is the only one of the fonts that take it: so the high byte
  // serves as the row in both encodings.
  for (size_t i = 0; i + size <= text.size(); i += size) {
    // The bytes 0x21 0x30 become 0x2130, which `add` splits into row 0x21 and column 0x30. An odd
    // byte at the end of 16-bit text is ignored.
    add(size == 1 ? text[i] : text[i] * unsigned{kCharsPerRow} + text[i + 1]);
  }
  return out.width;
}

std::vector<uint8_t> gdiLowBytes16(const FontRec& font, std::span<const Char2B> text) {
  const unsigned fallback = font.info.defaultChar;
  std::vector<uint8_t> columns;
  columns.reserve(text.size());
  for (const Char2B& character : text) {
    // Columns of row 0 are taken unchecked; gdiSqueezeText8 deals with those that have no glyph.
    // With default 0x20, the pairs (0, 0x41) and (0x21, 0x30) give 0x41, 0x20.
    if (character.row == 0) {
      columns.push_back(character.column);
    } else if (fallback < kCharsPerRow) {
      columns.push_back(static_cast<uint8_t>(fallback));
    }
  }
  return columns;
}

std::string gdiJisToSjisText(std::span<const uint16_t> characters) {
  std::string bytes;
  bytes.reserve(2 * characters.size());
  for (const uint16_t character : characters) {
    const uint32_t sjis = gdiHooks.JisToSjis(character);
    // The high byte goes first: 0x8140 gives 0x81, then 0x40. Two bytes are written even if one is
    // zero, so character i starts at byte 2 * i, and the length must come from the string's size,
    // not from a terminator.
    bytes.push_back(static_cast<char>(sjis / kCharsPerRow));
    bytes.push_back(static_cast<char>(sjis % kCharsPerRow));
  }
  return bytes;
}

}  // namespace xserver
