// What the font fuzzers share.
#pragma once

#include <algorithm>

#include "base/byte_reader.h"
#include "xserver/fonts/formats/fon_writer.h"
#include "xserver/fonts/record/bitmap_font.h"

namespace xserver {

// Takes the input as changes to a valid file, three bytes each, so that a run reaches the later tables at once.
inline base::ByteVector Patched(base::ByteSpan valid, base::ByteSpan changes) {
  base::ByteVector file(valid.begin(), valid.end());
  for (base::ByteReader in(changes); in.Remaining() >= 3;) {
    const size_t position = in.U16() % file.size();
    file[position] = in.U8();
  }
  return file;
}

// Reads every bitmap of a font that was accepted, as drawing and converting it would.
inline void UseFont(const FontRec& font) {
  constexpr size_t kLargestWorthTheTime = 1 << 20;
  if (font.bitmap.bitmaps.size() > kLargestWorthTheTime) return;
  for (const GlyphRec& glyph : font.bitmap.glyphs) MeasureGlyphInk(font.format, glyph);
  base::ByteVector file;
  ConvertFontToFon(font, "tmp0.fon", file);
}

}  // namespace xserver
