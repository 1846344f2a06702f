// The characters that the terminal draws itself, so that they fill their cell and join at any size:
// boxes, scan lines, blocks, shades and the soft font.
#pragma once

#include <windows.h>

#include <string_view>

#include "terminal/engine/state/soft_font.h"

namespace terminal {

bool IsDrawnGlyph(char16_t character);
// The two letters that stand, in a slant, for the picture of a control character; empty for any other character.
std::wstring_view ControlPictureName(char16_t character);
// Both draw over a background that has been filled already.
void DrawGlyph(HDC dc, const RECT& cell, char16_t character, COLORREF color, COLORREF background);
void DrawSoftGlyph(HDC dc, const RECT& cell, const SoftGlyph& glyph, COLORREF color);

void FillSolid(HDC dc, const RECT& area, COLORREF color);

}  // namespace terminal
