// A converted font of several rows is drawn with one Windows font for each row of 256 characters. They are made on
// first use and kept in the order of their use, so that the least used can be given back.
#pragma once

#include <windows.h>

#include "xserver/fonts/record/font.h"

namespace xserver {

// Null when the row lies outside the font or Windows cannot make its font.
HFONT GetRowWinFont(FontRec& font, unsigned row);

// Credits a row with characters drawn from it.
void CountRowWinFontUse(FontRec& font, unsigned row, size_t characters);

// Frees the least used row fonts until three are left for each open font of several rows. True when it freed any.
// None of them may be selected into a device context.
bool TrimRowFontCache();

}  // namespace xserver
