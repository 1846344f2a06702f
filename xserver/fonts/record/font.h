// An open font: its information, its glyphs and what draws it. One record is shared by every client that opens the
// font; whoever keeps a pointer raises `refcnt` and gives it back with CloseFont.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "xserver/fonts/record/font_info.h"
#include "xserver/fonts/record/font_status.h"
#include "xserver/fonts/record/glyph_format.h"

struct HFONT__;  // what HFONT points to; naming it keeps this header free of windows.h

namespace xserver {

class FontPathElement;
class WinFontResources;
struct FontEntry;

struct GlyphRec {
  CharMetrics metrics;
  // BoxHeight() rows of PaddedRowBytes(BoxWidth(), glyphPad) bytes. Null in native Windows fonts; not to be read
  // when the box is empty.
  const uint8_t* bits = nullptr;
};

// The glyphs of a font. The members point into each other, so the record moves but is never copied.
struct BitmapFontPrivate {
  BitmapFontPrivate() = default;
  BitmapFontPrivate(BitmapFontPrivate&&) = default;
  BitmapFontPrivate& operator=(BitmapFontPrivate&&) = default;

  std::vector<GlyphRec> glyphs;
  std::vector<CharMetrics> inkMetrics;    // empty, or one for each glyph
  std::vector<uint8_t> bitmaps;           // the pool that the glyphs point into
  std::vector<const GlyphRec*> encoding;  // by FontInfo::CellIndex; null where there is no glyph
  const GlyphRec* defaultGlyph = nullptr;
};

// How the bytes of a text name characters. The 16-bit forms put the high byte, or the row, first.
enum class FontEncoding { Linear8Bit = 0, TwoD8Bit = 1, Linear16Bit = 2, TwoD16Bit = 3 };

constexpr size_t BytesPerChar(FontEncoding encoding) { return encoding >= FontEncoding::Linear16Bit ? 2 : 1; }

struct FontRec {
  FontRec() = default;
  FontRec(const FontRec&) = delete;
  FontRec& operator=(const FontRec&) = delete;
  virtual ~FontRec() = default;

  // Writes the glyph of each character of `text` to `out`, which has room for one per character, and returns how
  // many it wrote. A missing character gives the default glyph, or nothing when the font has none.
  virtual size_t GetGlyphs(std::span<const uint8_t> text, FontEncoding encoding, const GlyphRec** out);
  // The same for the metrics that clients see: the ink where it is known, all zero for a missing character.
  size_t GetMetrics(std::span<const uint8_t> text, FontEncoding encoding, const CharMetrics** out) const;

  // The glyph of one character, or null. The default glyph is not substituted.
  const GlyphRec* GlyphAt(unsigned row, unsigned column) const {
    const auto cell = info.CellIndex(row, column);
    return cell ? bitmap.encoding[*cell] : nullptr;
  }
  const CharMetrics& InkMetrics(const GlyphRec& glyph) const {
    if (bitmap.inkMetrics.empty()) return glyph.metrics;
    return bitmap.inkMetrics[static_cast<size_t>(&glyph - bitmap.glyphs.data())];
  }
  // The encoding in which this font takes 16-bit text.
  FontEncoding WideEncoding() const { return info.lastRow == 0 ? FontEncoding::Linear16Bit : FontEncoding::TwoD16Bit; }
  // Its 16-bit characters are JIS codes, shown through the Shift-JIS font `winFont`.
  bool IsJis() const { return nativeWinFont && !singleRow; }

  int refcnt = 0;
  FontInfo info;
  GlyphFormat format;
  BitmapFontPrivate bitmap;

  bool drawnFromBitmaps = true;  // no Windows font is installed for it
  bool nativeWinFont = false;    // a face of Windows itself, which has no glyph bitmaps
  bool singleRow = false;
  HFONT__* winFont = nullptr;  // draws a single-row or JIS font; other fonts have one for each row (GetRowWinFont)
  std::shared_ptr<WinFontResources> winResources;  // owns `winFont`, the row fonts and their file
  std::string fileName;                            // for the log; the X name of a native face

  std::shared_ptr<FontPathElement> element;  // where it was opened; none for a scaled font that the cache holds
  FontEntry* entry = nullptr;                // the directory entry that remembers it
};

}  // namespace xserver
