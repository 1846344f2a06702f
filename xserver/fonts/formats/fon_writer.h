// Converts an X bitmap font into a font file that Windows can load.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

// The face of each row is named after the file: "fnt00012.fon" holds "fnt00012_0". The font has the default glyph
// format. FileTooLarge when the file would pass 1 MiB; BadFontName when its name is too long for a face.
FontStatus ConvertFontToFon(const FontRec& font, std::string_view fileName, base::ByteVector& file);

}  // namespace xserver
