// Reads a file that ConvertFontToFon wrote back as an X font. Font files from other sources give BadFontFormat.
#pragma once

#include "base/bytes.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

// Fills a new font, with glyph bitmaps in the default format.
FontStatus FonReadFont(FontRec& font, base::ByteSpan file);
FontStatus FonReadInfo(FontInfo& info, base::ByteSpan file);

}  // namespace xserver
