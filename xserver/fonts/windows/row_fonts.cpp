/*
 * Passes requests for row fonts to the font's WinFontResources; without them the handle is null
 * and counted use is ignored.
 */
#include "xserver/fonts/windows/row_fonts.h"

#include "xserver/fonts/windows/win_font_resources.h"

namespace xserver {

HFONT GetRowWinFont(FontRec& font, unsigned row) {
  return font.winResources ? font.winResources->RowFont(row) : nullptr;
}

void CountRowWinFontUse(FontRec& font, unsigned row, size_t characters) {
  if (font.winResources) font.winResources->CountRowUse(row, characters);
}

bool TrimRowFontCache() { return WinFontResources::TrimRowFonts(); }

}  // namespace xserver
