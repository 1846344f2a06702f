// Reads fonts in the Portable Compiled Format.
#pragma once

#include "base/bytes.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

// Fills a new font in the glyph format that it names. A file that breaks the format gives AllocError.
FontStatus PcfReadFont(FontRec& font, base::ByteSpan file);
FontStatus PcfReadInfo(FontInfo& info, base::ByteSpan file);

}  // namespace xserver
