// Opens a font that is installed in Windows as an X font. It has metrics but no bitmaps: GDI draws it.
#pragma once

#include <windows.h>

#include "xserver/fonts/record/font.h"

namespace xserver {

// Fills a new font. BadFontName when Windows cannot make the face, or its size does not fit X's metrics.
FontStatus WinFontReadFont(FontRec& font, const LOGFONTA& face);

}  // namespace xserver
