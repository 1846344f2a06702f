// Reads fonts in the Glyph Bitmap Distribution Format, version 2.1.
#pragma once

#include <cstdint>
#include <span>

#include "xserver/fonts/record/font.h"

namespace xserver {

// Fills a new font in the glyph format that it names. A file that breaks the format gives AllocError.
FontStatus BdfReadFont(FontRec& font, std::span<const uint8_t> file);
FontStatus BdfReadInfo(FontInfo& info, std::span<const uint8_t> file);

}  // namespace xserver
