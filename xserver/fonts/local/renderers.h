// Turns an entry of a font directory into a font, by the reader that goes with the suffix of its file.
#pragma once

#include "xserver/fonts/directory/font_directory.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

// Reads a bitmap entry's glyphs and information, and makes no use of Windows for drawing it yet.
FontStatus ReadBitmapEntry(FontRec& font, const FontDirectory& directory, const FontEntry& entry);
// The same, ready for drawing.
FontStatus OpenBitmapEntry(FontRec& font, const FontDirectory& directory, const FontEntry& entry);
FontStatus ReadBitmapEntryInfo(FontInfo& info, const FontDirectory& directory, const FontEntry& entry);

// The Windows face that an entry names, in the size that `values` ask for.
FontStatus OpenWinEntry(FontRec& font, const FontEntry& entry, const FontScalableRec* values);

}  // namespace xserver
