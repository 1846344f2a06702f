// Text drawn with Windows fonts: straight onto the drawable when it is a plain copy, otherwise into a scratch bitmap
// that then serves as a mask.
#pragma once

#include "xserver/core/records/screen.h"
#include "xserver/gdi/text/text_line.h"

namespace xserver {

// Gives the width of the text.
int gdiDrawWindowsText(DrawableRec& drawable, GCRec& gc, const TextLine& line);

// Draws the same image text at several places, in the drawable's coordinates, rendering it only once. False when the
// text is too large for that.
bool gdiDrawRepeatedText(DrawableRec& drawable, GCRec& gc, std::span<const uint8_t> text,
                         std::span<const Offset> origins);

// Takes the font last used out of every device context, so that it can be deleted.
void gdiDeselectFont();
// The font services make the Windows font when text is first drawn with it, so realising does nothing.
bool gdiRealizeFont(ScreenRec& screen, FontRec& font);
bool gdiUnrealizeFont(ScreenRec& screen, FontRec& font);
// The monochrome bitmap as large as the work area, with its device context, that text is drawn into when it cannot be
// drawn directly. Made when the screen is; false when that fails.
bool gdiMakeTextScratch(ScreenRec& screen);
// When the screen closes.
void gdiFreeTextScratch();

}  // namespace xserver
